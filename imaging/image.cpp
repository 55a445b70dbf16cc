#include "image.h"

#include "conversions.h"
#include "gdiplus_binding.h"

namespace quillory {

Image::~Image()
{
    Dispose();
}

void Image::SetClassHandle(Handle handle)
{
    ClassHandle = handle;
    SetSubclassHandle(ClassHandle);
}

void Image::SetSubclassHandle(Handle)
{
}

bool Image::Dispose()
{
    if (!ClassHandle)
        return false;
    LoadStream.Close();
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDisposeImage);
}

bool Image::LoadFromFile(const std::string& name, bool useIcm)
{
    const Bytes wide = AnsiToWide(name);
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
    return CreateInto(*this, ClassHandle, load, LoadStream.GetStream());
}

bool Image::Clone(ImagingObject& target) const
{
    return CreateInto(target, nullptr, Flat().GdipCloneImage, ClassHandle);
}

Bytes Image::SaveToBytes(std::optional<std::string> format, const EncoderParameterSet* set)
{
    std::optional<NativeEncoderParameters> parameters;
    if (set) {
        parameters.emplace(*set);
        if (!parameters->Valid()) {
            RefuseArgument();
            return {};
        }
    }

    MemoryStream encoded;
    if (!format)
        format = GetRawFormat();
    const GUID clsid = GuidFromBytes(TextToGuid(FindEncoderClsid(*format)));
    encoded.CreateFromBytes();
    // Whatever a failed save left in the stream is not a picture.
    if (!Act(Flat().GdipSaveImageToStream, ClassHandle, encoded.GetStream(), &clsid,
            parameters ? parameters->Get() : nullptr))
        return {};
    return encoded.ToBytes();
}

GpImageType Image::GetType() const
{
    return Get(Flat().GdipGetImageType, ClassHandle);
}

SizeF Image::GetDimension() const
{
    SizeF dimension{};
    if (!Act(Flat().GdipGetImageDimension, ClassHandle, &dimension.Width, &dimension.Height))
        return {};
    return dimension;
}

GpStatus Image::GetBounds(RectF& bounds, GpUnit& unit) const
{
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
    return GuidToText(GuidBytes(Get(Flat().GdipGetImageRawFormat, ClassHandle)));
}

PixelFormat Image::GetPixelFormat() const
{
    return Get(Flat().GdipGetImagePixelFormat, ClassHandle);
}

} // namespace quillory
