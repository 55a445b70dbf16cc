#pragma once

// Image files in and out: the work behind the loading and saving routines,
// from reading the encoded bytes to handing a decoded bitmap back, and from
// choosing an encoder to the last byte written.

#include "image/bitmap.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// What loading does with the colours of a picture that carries an ICC
// profile: keep the samples as the file stores them, or convert them to sRGB
// as the profile says (the colour-managed loads).
enum class ColourHandling { AsStored, ToSrgb };

// Decodes the bytes of `stream` from its current position to its end. The
// bitmap is decoded at once, so it never reads the stream again; it holds a
// reference to the stream all the same (AddRef now, Release when it is
// deleted), as the platform keeps a stream an image came from.
// InvalidParameter for a null stream; OutOfMemory for data no decoder
// recognises (empty data included), the interface's status for data it
// cannot make an image from; NotImplemented for a format whose decoder is
// not written yet; otherwise the reader's or decoder's failure. On failure
// `result` is left as it was.
GpStatus loadImage(
    IStream* stream, std::unique_ptr<Bitmap>& result, ColourHandling colours = ColourHandling::AsStored);

// The same for the file named `filename` (NUL-terminated UTF-16):
// InvalidParameter for a null name or one that is not valid UTF-16,
// FileNotFound, AccessDenied, as the file system answers.
GpStatus loadImage(
    const WCHAR* filename, std::unique_ptr<Bitmap>& result, ColourHandling colours = ColourHandling::AsStored);

// Encodes `image` with the encoder whose class id is `encoder`, from the
// stream's current position, following the caller's encoder `parameters`
// (null: the encoder's defaults; an encoder that takes none ignores them). InvalidParameter for a null stream or class
// id or a class id no encoder has; NotImplemented for an encoder or an image kind not written yet; otherwise the
// encoder's or stream's failure.
//
// With the SaveFlag MultiFrame and an encoder of a format of several frames
// (TIFF, GIF), the save of several frames begins instead: `image` is
// encoded as the first frame and keeps the save (Image::multiFrameSave),
// ending any it had before; the bytes reach the destination when the save
// ends (see MultiFrameSave). Other encoders ignore the flag.
GpStatus saveImage(Image& image, IStream* stream, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

// The same into a new file named `filename`, replacing one of that name.
GpStatus saveImage(
    Image& image, const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

// The next step of the save of several frames `image` began, as the SaveFlag
// among `parameters` says: FrameDimensionPage for a TIFF save,
// FrameDimensionTime for a GIF save (or no flag) adds `frame` as the next
// frame, with the encoder's other parameters; LastFrame adds it and ends
// the save; Flush ends the save without adding, and only then are the
// file's bytes written. InvalidParameter for null parameters, a flag that
// is not one Long or is another value; Win32Error when `image` has no save
// in progress (none begun, or ended); NotImplemented for a frame that is
// not a bitmap; otherwise the encoder's or destination's failure. A refused
// frame leaves the save as it was; an encoder's failure abandons it without
// writing anything.
GpStatus saveAdd(Image& image, Image& frame, const EncoderParameters* parameters);

} // namespace engine
