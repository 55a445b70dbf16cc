#pragma once

// A platform image loaded from a file or from encoded bytes (or handed over by
// another operation), and the base of Bitmap.

#include "codecs.h"
#include "image_metadata.h"
#include "imaging_object.h"
#include "memory_stream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillory {

// Owns its platform image and, when loaded from bytes, the stream those bytes
// live in, which the platform reads for as long as the image lives.
// Operations pass ClassHandle and store their status in LastStatus. The
// virtual operations are declared in the order callers index them.
class Image : public ImagingObject {
public:
    Image() = default;
    // Disposes of the image, then the stream goes.
    ~Image() override;

    void SetClassHandle(Handle handle) override;
    // Nothing here; Bitmap keeps its own copy of the handle.
    virtual void SetSubclassHandle(Handle handle);

    // Closes the load stream and releases the image; the object is empty
    // afterwards whatever the platform answered. False without any call on
    // an empty object (LastStatus untouched).
    virtual bool Dispose();

    // Decodes the file `name` (UTF-8); `useIcm` selects colour management.
    // The handle the platform wrote, if any, is taken whatever the status. An
    // image already held is not released: Dispose first.
    virtual bool LoadFromFile(const std::string& name, bool useIcm = false);

    // As LoadFromFile, the name given as UTF-16LE with a zero unit after it.
    // A non-empty name without a zero unit is refused (InvalidParameter)
    // before any call, since the platform would read past the buffer; the
    // object is left as it was. Empty Bytes reach the platform as null.
    virtual bool LoadFromFileWide(const Bytes& name, bool useIcm = false);

    // Decodes `data` (copied into the load stream first, so the caller may
    // drop it at once); `useIcm` selects colour management. The handle the
    // platform wrote, if any, is taken whatever the status. An image already
    // held is not released: Dispose first.
    virtual bool LoadFromBytes(const Bytes& data, bool useIcm = false);

    // Copies the image into `target` (an Image or a Bitmap holding nothing):
    // the copy's handle, or null after a failure, goes to its SetNativeHandle.
    virtual bool Clone(ImagingObject& target) const;

    // Saving. Each finds the encoder for the format text anew; without one
    // the class id passed is the all-zero GUID and the platform refuses. A
    // set whose Count differs from its items, or whose item holds fewer value
    // bytes than its NumberOfValues need, is refused (InvalidParameter)
    // before any call, since the platform would read past a buffer.

    // Replaces `set` by the parameters the encoder for `format` accepts for
    // this image. A failed query leaves `set` as it was; afterwards Count
    // equals the number of items.
    virtual bool GetEncoderParameterList(const std::string& format, EncoderParameterSet& set);

    // Writes the image to the file `name` (UTF-8) in `format` (the BMP
    // format when left out), with the encoder parameters of `set` if given.
    virtual bool SaveToFile(
        const std::string& name, const std::string& format = BmpFormatText, const EncoderParameterSet* set = nullptr);

    // As SaveToFile, the name given as UTF-16LE with a zero unit after it. A
    // non-empty name without a zero unit is refused (InvalidParameter) before
    // any call; empty Bytes reach the platform as null.
    virtual bool SaveToFileWide(
        const Bytes& name, const std::string& format = BmpFormatText, const EncoderParameterSet* set = nullptr);

    // Encodes the image with the encoder for `format` (GUID text; left out,
    // the image's own raw format) and returns the file's bytes. Empty when
    // the save failed, when no encoder writes that format, or when `set` is
    // inconsistent (refused with InvalidParameter before any call).
    virtual Bytes SaveToBytes(
        std::optional<std::string> format = std::nullopt, const EncoderParameterSet* set = nullptr);

    // Continue a multi-frame file this image began with a save: SaveAdd
    // passes the set alone (a new frame of this image, or the final flush),
    // SaveAddImage adds `other` as the next frame.
    virtual bool SaveAdd(const EncoderParameterSet& set);
    virtual bool SaveAddImage(const ImagingObject& other, const EncoderParameterSet& set);

    // ImageTypeBitmap or ImageTypeMetafile; 0 (ImageTypeUnknown) on failure.
    virtual GpImageType GetType() const;

    // Width and height in the image's own unit (pixels for a bitmap); both 0
    // on failure.
    virtual SizeF GetDimension() const;

    // Fills `bounds` and `unit` as the platform answers and returns the
    // platform's status itself: Ok (0) means success here.
    virtual GpStatus GetBounds(RectF& bounds, GpUnit& unit) const;

    // Size in pixels; 0 on failure.
    virtual std::uint32_t GetWidth() const;
    virtual std::uint32_t GetHeight() const;

    // Dots per inch; 0 on failure.
    virtual float GetHorizontalResolution() const;
    virtual float GetVerticalResolution() const;

    // ImageFlags bits; 0 on failure.
    virtual std::uint32_t GetFlags() const;

    // The image's file format as GUID text; the all-zero GUID's text on failure.
    virtual std::string GetRawFormat() const;

    // A PixelFormat code; 0 (PixelFormatUndefined) on failure.
    virtual PixelFormat GetPixelFormat() const;

    // Metadata. Where a size query comes first, its failure leaves the
    // caller's output as it was; a later failure leaves the output zeroed.

    // Replaces `palette` by the image's palette (Count equals Entries' size).
    virtual bool GetPalette(ImagePalette& palette);

    // Gives the image the first Count entries of `palette`. Fewer entries
    // than Count are refused (InvalidParameter) before any call.
    virtual bool SetPalette(const ImagePalette& palette);

    // A width x height thumbnail into `target` (holding nothing): its handle,
    // or null after a failure, goes to the target's SetNativeHandle.
    virtual bool GetThumbnail(std::uint32_t width, std::uint32_t height, ImagingObject& target);

    // Frames along the frame dimension `dimension` (GUID text); 0 on failure.
    virtual std::uint32_t GetFrameCount(const std::string& dimension) const;

    // Replaces `dimensions` by the image's frame dimensions as GUID texts and
    // returns their number; 0 on failure, `dimensions` as it was.
    virtual std::uint32_t GetFrameDimensionsList(std::vector<std::string>& dimensions) const;

    // Makes frame `index` along `dimension` (GUID text) the active one.
    virtual bool SelectActiveFrame(const std::string& dimension, std::uint32_t index);

    // Rotates and flips the image in place by a RotateFlipType code.
    virtual bool RotateFlip(RotateFlipType code);

    // Replaces `delays` by the frame delays (hundredths of a second) of the
    // frame-delay property. False, `delays` as it was, when it cannot be read.
    virtual bool GetFrameDelays(std::vector<std::uint32_t>& delays);

    // Replaces `item` by the property `id`. The value is read from the bytes
    // after the platform's record, never past the bytes the platform sized,
    // so Length equals Value's size. A failed size query leaves `item`.
    virtual bool GetPropertyItem(std::uint32_t id, ImagePropertyItem& item);

    // Sets the property `item`. A Length beyond Value, or a Type beyond the
    // platform's 16-bit code, is refused (InvalidParameter) before any call.
    virtual bool SetPropertyItem(const ImagePropertyItem& item);

    virtual bool RemovePropertyItem(std::uint32_t id);

    // Replaces `ids` by the tags of the image's properties and returns their
    // number; 0 on failure of the count, `ids` as it was.
    virtual std::uint32_t GetPropertyIdList(std::vector<std::uint32_t>& ids) const;

protected:
    // The encoded bytes the image was loaded from; closed otherwise.
    MemoryStream LoadStream;
};

} // namespace quillory
