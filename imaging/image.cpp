/*
 * Wraps a platform image: loading it from a file or from bytes held in a memory stream, saving it
 * through an encoder found by format text, and reading or writing its palette, properties and
 * frames. Each operation passes ClassHandle to one platform routine through Act, Get or StatusOf.
 * Answers of variable size are read in two steps, a size query and then a fill into a buffer of
 * that size. They are then copied into the library's own records, and the buffer goes when the
 * method returns.
 */
#include "image.h"

#include "conversions.h"
#include "gdiplus_binding.h"
#include "platform_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillory {
namespace {

// The class id of the encoder for `format`; the all-zero GUID when none
// writes it, which the platform refuses with its own status.
GUID EncoderClassId(const std::string& format)
{
    // The encoder's id travels as text, then as 16 bytes, then as the platform's GUID record.
    return GuidFromBytes(TextToGuid(FindEncoderClsid(format)));
}

// Builds the platform's list for `set` into `list` (left empty without a
// set). False, with InvalidParameter stored, when the set is refused.
bool BuildList(const EncoderParameterSet* set, std::optional<NativeEncoderParameters>& list)
{
    if (!set)
        return true;
    list.emplace(*set);
    // The list is built in place inside the caller's optional, so the native parameters stay alive
    // until the caller's save call has returned.
    return list->Valid() || RefuseArgument();
}

const EncoderParameters* ListOf(const std::optional<NativeEncoderParameters>& list)
{
    // Without a set the platform receives null, meaning no encoder parameters.
    return list ? list->Get() : nullptr;
}

// The platform's allocator refused a buffer a routine was to fill.
bool RefuseForMemory()
{
    StoreStatus(OutOfMemory);
    return false;
}

} // namespace

Image::~Image()
{
    // During destruction this call resolves to Image::Dispose, not to a derived override;
    // LoadStream's own destructor then closes the stream if it is still open.
    Dispose();
}

void Image::SetClassHandle(Handle handle)
{
    ClassHandle = handle;
    // SetNativeHandle reaches here through the virtual SetClassHandle, so a derived copy of the
    // handle is updated on every change.
    SetSubclassHandle(ClassHandle);
}

void Image::SetSubclassHandle(Handle)
{
}

bool Image::Dispose()
{
    // An empty image returns before LoadStream is touched, so a stream left by a failed load stays
    // open until the next LoadFromBytes closes it or the object is destroyed.
    if (!ClassHandle)
        return false;
    LoadStream.Close();
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDisposeImage);
}

bool Image::LoadFromFile(const std::string& name, bool useIcm)
{
    const Bytes wide = AnsiToWide(name);
    // Both loaders take the same arguments, so the flag only chooses which routine is passed on.
    const auto load = useIcm ? Flat().GdipLoadImageFromFileICM : Flat().GdipLoadImageFromFile;
    return CreateInto(*this, ClassHandle, load, WideText(wide));
}

bool Image::LoadFromFileWide(const Bytes& name, bool useIcm)
{
    if (!name.empty() && !HoldsWideTerminator(name))
        return RefuseArgument();
    const auto load = useIcm ? Flat().GdipLoadImageFromFileICM : Flat().GdipLoadImageFromFile;
    return CreateInto(*this, ClassHandle, load, WideText(name));
}

bool Image::LoadFromBytes(const Bytes& data, bool useIcm)
{
    // The bytes are copied into the stream's own block, which the platform
    // goes on reading while the image lives.
    LoadStream.CreateFromBytes(data);
    const auto load = useIcm ? Flat().GdipLoadImageFromStreamICM : Flat().GdipLoadImageFromStream;
    // CreateFromBytes closes any earlier stream first; if it makes no stream, GetStream is null
    // and the platform's refusal becomes the answer.
    return CreateInto(*this, ClassHandle, load, LoadStream.GetStream());
}

bool Image::Clone(ImagingObject& target) const
{
    return CreateInto(target, nullptr, Flat().GdipCloneImage, ClassHandle);
}

bool Image::GetEncoderParameterList(const std::string& format, EncoderParameterSet& set)
{
    const GUID clsid = EncoderClassId(format);
    UINT size = 0;
    if (!Act(Flat().GdipGetEncoderParameterListSize, ClassHandle, &clsid, &size))
        return false;
    // The record's header size is passed along with the queried size so that the fixed part of the
    // list fits whatever size the platform reports.
    const PlatformBuffer buffer(*this, size, offsetof(EncoderParameters, Parameter));
    if (!buffer.Allocated())
        return RefuseForMemory();
    if (!Act(Flat().GdipGetEncoderParameterList, ClassHandle, &clsid, size,
            static_cast<EncoderParameters*>(buffer.Get())))
        return false;
    // `set` is replaced only after both queries succeed; ReadEncoderParameters is given the size
    // so that it reads inside the buffer.
    set = ReadEncoderParameters(buffer.Get(), size);
    return true;
}

bool Image::SaveToFile(const std::string& name, const std::string& format, const EncoderParameterSet* set)
{
    std::optional<NativeEncoderParameters> list;
    // The set is checked first, so a refused set costs neither an encoder lookup nor a name
    // conversion.
    if (!BuildList(set, list))
        return false;
    const GUID clsid = EncoderClassId(format);
    const Bytes wide = AnsiToWide(name);
    return Act(Flat().GdipSaveImageToFile, ClassHandle, WideText(wide), &clsid, ListOf(list));
}

bool Image::SaveToFileWide(const Bytes& name, const std::string& format, const EncoderParameterSet* set)
{
    if (!name.empty() && !HoldsWideTerminator(name))
        return RefuseArgument();
    std::optional<NativeEncoderParameters> list;
    if (!BuildList(set, list))
        return false;
    const GUID clsid = EncoderClassId(format);
    return Act(Flat().GdipSaveImageToFile, ClassHandle, WideText(name), &clsid, ListOf(list));
}

Bytes Image::SaveToBytes(std::optional<std::string> format, const EncoderParameterSet* set)
{
    std::optional<NativeEncoderParameters> list;
    if (!BuildList(set, list))
        return {};

    MemoryStream encoded;
    // Without a format the image's own raw format is used, e.g. an image decoded from PNG is
    // encoded as PNG again when an encoder for it exists.
    if (!format)
        format = GetRawFormat();
    const GUID clsid = EncoderClassId(*format);
    // An empty stream over a block of zero bytes, which the platform's writes grow; if no stream
    // is made, the save is refused with a null stream.
    encoded.CreateFromBytes();
    // Whatever a failed save left in the stream is not a picture.
    if (!Act(Flat().GdipSaveImageToStream, ClassHandle, encoded.GetStream(), &clsid, ListOf(list)))
        return {};
    // The bytes are copied out; the stream and its block are freed when `encoded` goes out of
    // scope.
    return encoded.ToBytes();
}

bool Image::SaveAdd(const EncoderParameterSet& set)
{
    std::optional<NativeEncoderParameters> list;
    if (!BuildList(&set, list))
        return false;
    return Act(Flat().GdipSaveAdd, ClassHandle, ListOf(list));
}

bool Image::SaveAddImage(const ImagingObject& other, const EncoderParameterSet& set)
{
    std::optional<NativeEncoderParameters> list;
    if (!BuildList(&set, list))
        return false;
    return Act(Flat().GdipSaveAddImage, ClassHandle, other.GetNativeHandle(), ListOf(list));
}

GpImageType Image::GetType() const
{
    return Get(Flat().GdipGetImageType, ClassHandle);
}

SizeF Image::GetDimension() const
{
    SizeF dimension{};
    // A failed call returns a zeroed size rather than whatever the platform may have written into
    // the record.
    if (!Act(Flat().GdipGetImageDimension, ClassHandle, &dimension.Width, &dimension.Height))
        return {};
    return dimension;
}

GpStatus Image::GetBounds(RectF& bounds, GpUnit& unit) const
{
    // Unlike the other getters, the platform's status itself is the result, not a bool or a value
    // that falls to 0.
    return StatusOf(Flat().GdipGetImageBounds, ClassHandle, &bounds, &unit);
}

std::uint32_t Image::GetWidth() const
{
    return Get(Flat().GdipGetImageWidth, ClassHandle);
}

std::uint32_t Image::GetHeight() const
{
    return Get(Flat().GdipGetImageHeight, ClassHandle);
}

float Image::GetHorizontalResolution() const
{
    return Get(Flat().GdipGetImageHorizontalResolution, ClassHandle);
}

float Image::GetVerticalResolution() const
{
    return Get(Flat().GdipGetImageVerticalResolution, ClassHandle);
}

std::uint32_t Image::GetFlags() const
{
    return Get(Flat().GdipGetImageFlags, ClassHandle);
}

std::string Image::GetRawFormat() const
{
    // The platform's GUID record is turned into 16 bytes, then into GUID text, the same form
    // GetFrameCount and SelectActiveFrame accept.
    return GuidToText(GuidBytes(Get(Flat().GdipGetImageRawFormat, ClassHandle)));
}

PixelFormat Image::GetPixelFormat() const
{
    return Get(Flat().GdipGetImagePixelFormat, ClassHandle);
}

bool Image::GetPalette(ImagePalette& palette)
{
    INT size = 0;
    if (!Act(Flat().GdipGetImagePaletteSize, ClassHandle, &size))
        return false;
    const std::size_t header = offsetof(ColorPalette, Entries);
    // A negative size from the platform is taken as 0 bytes, so only the header is asked for.
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
    const PlatformBuffer buffer(*this, bytes, header);
    if (!buffer.Allocated())
        return RefuseForMemory();
    if (!Act(Flat().GdipGetImagePalette, ClassHandle, static_cast<ColorPalette*>(buffer.Get()), size))
        return false;

    UINT flags = 0;
    UINT count = 0;
    // Flags and Count are copied byte by byte from their offsets in the record rather than read
    // through a ColorPalette pointer.
    std::memcpy(&flags, buffer.Bytes() + offsetof(ColorPalette, Flags), sizeof(flags));
    std::memcpy(&count, buffer.Bytes() + offsetof(ColorPalette, Count), sizeof(count));
    // A count beyond the bytes the platform sized is not read past them.
    const std::size_t held = std::min<std::size_t>(count, (std::max(bytes, header) - header) / sizeof(ARGB));
    palette.Flags = flags;
    palette.Count = static_cast<std::uint32_t>(held);
    palette.Entries.assign(held, 0);
    if (held)
        std::memcpy(palette.Entries.data(), buffer.Bytes() + header, held * sizeof(ARGB));
    return true;
}

bool Image::SetPalette(const ImagePalette& palette)
{
    // The platform reads Count colours whatever the vector holds.
    if (palette.Count > palette.Entries.size())
        return RefuseArgument();
    const std::size_t header = offsetof(ColorPalette, Entries);
    const std::size_t colours = std::size_t{palette.Count} * sizeof(ARGB);
    // calloc zeroes the block, and at least a whole ColorPalette is allocated so that a palette
    // with Count 0 still has a full record; the unique_ptr hands it to FreeMemory on every return.
    const std::unique_ptr<void, FreeMemory> memory(std::calloc(1, std::max(sizeof(ColorPalette), header + colours)));
    if (!memory)
        return RefuseForMemory();
    auto* native = static_cast<ColorPalette*>(memory.get());
    native->Flags = palette.Flags;
    native->Count = palette.Count;
    if (colours)
        std::memcpy(static_cast<std::byte*>(memory.get()) + header, palette.Entries.data(), colours);
    return Act(Flat().GdipSetImagePalette, ClassHandle, native);
}

bool Image::GetThumbnail(std::uint32_t width, std::uint32_t height, ImagingObject& target)
{
    // The output starts at null, so a refused call empties the target's
    // handle copies rather than leaving a stale one in them.
    GpImage* thumbnail = nullptr;
    const bool made = Act(Flat().GdipGetImageThumbnail, ClassHandle, width, height, &thumbnail, nullptr, nullptr);
    target.SetNativeHandle(thumbnail);
    return made;
}

std::uint32_t Image::GetFrameCount(const std::string& dimension) const
{
    // The text is parsed into 16 bytes, then into the platform's GUID record, whose address the
    // platform reads.
    const GUID guid = GuidFromBytes(TextToGuid(dimension));
    return Get(Flat().GdipImageGetFrameCount, ClassHandle, &guid);
}

std::uint32_t Image::GetFrameDimensionsList(std::vector<std::string>& dimensions) const
{
    UINT count = 0;
    if (!Act(Flat().GdipImageGetFrameDimensionsCount, ClassHandle, &count))
        return 0;
    std::vector<GUID> guids(count);
    StatusOf(Flat().GdipImageGetFrameDimensionsList, ClassHandle, guids.data(), count);
    dimensions.clear();
    for (const GUID& guid : guids)
        dimensions.push_back(GuidToText(GuidBytes(guid)));
    return count;
}

bool Image::SelectActiveFrame(const std::string& dimension, std::uint32_t index)
{
    const GUID guid = GuidFromBytes(TextToGuid(dimension));
    return Act(Flat().GdipImageSelectActiveFrame, ClassHandle, &guid, index);
}

bool Image::RotateFlip(RotateFlipType code)
{
    return Act(Flat().GdipImageRotateFlip, ClassHandle, code);
}

bool Image::GetFrameDelays(std::vector<std::uint32_t>& delays)
{
    ImagePropertyItem item;
    if (!GetPropertyItem(FrameDelayPropertyId, item))
        return false;
    // A partial value at the end is dropped, e.g. 10 value bytes give 2 delays.
    std::vector<std::uint32_t> read(item.Value.size() / sizeof(std::uint32_t));
    if (!read.empty())
        std::memcpy(read.data(), item.Value.data(), read.size() * sizeof(std::uint32_t));
    delays = std::move(read);
    return true;
}

bool Image::GetPropertyItem(std::uint32_t id, ImagePropertyItem& item)
{
    UINT size = 0;
    if (!Act(Flat().GdipGetPropertyItemSize, ClassHandle, id, &size))
        return false;
    // The buffer is at least one PropertyItem long, so the copy of the record below stays inside
    // it even when the platform reports a smaller size.
    const PlatformBuffer buffer(*this, size, sizeof(PropertyItem));
    if (!buffer.Allocated())
        return RefuseForMemory();
    // The read's result is kept rather than returned early: the record and its value are copied
    // out either way, and `read` becomes the answer.
    const bool read = Act(Flat().GdipGetPropertyItem, ClassHandle, id, size, static_cast<PropertyItem*>(buffer.Get()));

    PropertyItem record;
    std::memcpy(&record, buffer.Get(), sizeof(record));
    // The value follows the record in the same buffer; its address field is
    // not followed, and no more is copied than the bytes the platform sized.
    const std::size_t following = size > sizeof(PropertyItem) ? size - sizeof(PropertyItem) : 0;
    // E.g. with a size of sizeof(PropertyItem) + 12 and a record length of 40, only 12 bytes are
    // copied and Length is set to 12.
    const std::size_t copied = std::min<std::size_t>(record.length, following);
    item.Id = record.id;
    item.Length = static_cast<std::uint32_t>(copied);
    item.Type = record.type;
    item.Value.assign(buffer.Bytes() + sizeof(PropertyItem), buffer.Bytes() + sizeof(PropertyItem) + copied);
    return read;
}

bool Image::SetPropertyItem(const ImagePropertyItem& item)
{
    // The platform reads Length bytes at the value's address and keeps the
    // type in 16 bits.
    if (item.Length > item.Value.size() || item.Type > 0xFFFF)
        return RefuseArgument();
    PropertyItem native{};
    native.id = item.Id;
    native.length = item.Length;
    native.type = static_cast<WORD>(item.Type);
    // The platform only reads the value, through the record's non-const pointer.
    native.value = item.Value.empty() ? nullptr : const_cast<std::uint8_t*>(item.Value.data());
    return Act(Flat().GdipSetPropertyItem, ClassHandle, &native);
}

bool Image::RemovePropertyItem(std::uint32_t id)
{
    return Act(Flat().GdipRemovePropertyItem, ClassHandle, id);
}

std::uint32_t Image::GetPropertyIdList(std::vector<std::uint32_t>& ids) const
{
    UINT count = 0;
    if (!Act(Flat().GdipGetPropertyCount, ClassHandle, &count))
        return 0;
    // `ids` is sized to the count first, so the platform writes the tags straight into it.
    ids.assign(count, 0);
    StatusOf(Flat().GdipGetPropertyIdList, ClassHandle, count, ids.data());
    return count;
}

} // namespace quillory
