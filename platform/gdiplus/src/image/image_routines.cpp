// The flat routines of images: loading, saving and what an image reports.
// Shells over Image and codecs/image_files.h.

#include "codecs/encoder_parameters.h"
#include "codecs/image_files.h"
#include "core/boundary.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::cloneObject;
using engine::ColourHandling;
using engine::createChecked;
using engine::deleteObject;
using engine::encoderParameterList;
using engine::getProperty;
using engine::Image;
using engine::loadImage;
using engine::ParameterDescription;
using engine::parameterListBytes;
using engine::refuse;
using engine::saveAdd;
using engine::saveImage;
using engine::withObject;
using engine::withObjects;
using engine::writeParameterList;

GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image)
{
    return createChecked<Bitmap>(image, [&](std::unique_ptr<Bitmap>& made) { return loadImage(filename, made); });
}

// Passes ColourHandling::ToSrgb to loadImage; the plain routine above takes loadImage's default
// handling.
GpStatus GdipLoadImageFromFileICM(const WCHAR* filename, GpImage** image)
{
    return createChecked<Bitmap>(image, [&](std::unique_ptr<Bitmap>& made) {
        return loadImage(filename, made, ColourHandling::ToSrgb);
    });
}

// Reads from the caller's stream through the same loadImage overload set as the file routines.
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image)
{
    return createChecked<Bitmap>(image, [&](std::unique_ptr<Bitmap>& made) { return loadImage(stream, made); });
}

GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage** image)
{
    return createChecked<Bitmap>(
        image, [&](std::unique_ptr<Bitmap>& made) { return loadImage(stream, made, ColourHandling::ToSrgb); });
}

// Goes through cloneObject with the Image base, so any image type the handle holds can be cloned.
GpStatus GdipCloneImage(GpImage* image, GpImage** cloneImage)
{
    return cloneObject<Image>(image, cloneImage);
}

// Disposes through the Image base whatever concrete type the handle holds.
GpStatus GdipDisposeImage(GpImage* image)
{
    return deleteObject<Image>(image);
}

// An encoder that lists no parameters ignores any given.
GpStatus GdipSaveImageToFile(
    GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    return withObject<Image>(
        image, [&](Image& found) { return saveImage(found, filename, clsidEncoder, encoderParams); });
}

GpStatus GdipSaveImageToStream(
    GpImage* image, IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams)
{
    return withObject<Image>(
        image, [&](Image& found) { return saveImage(found, stream, clsidEncoder, encoderParams); });
}

// Without an image of its own the next frame is the image itself, its
// selected frame, as when copying frames of one file into another.
GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* encoderParams)
{
    // The same image is both the save in progress and the frame it adds.
    return withObject<Image>(image, [&](Image& found) { return saveAdd(found, found, encoderParams); });
}

GpStatus GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters* encoderParams)
{
    // Both handles must resolve to images before saveAdd runs; the first owns the save, the second
    // supplies the frame.
    return withObjects<Image, Image>(
        image, newImage, [&](Image& found, Image& frame) { return saveAdd(found, frame, encoderParams); });
}

GpStatus GdipGetImageBounds(GpImage* image, GpRectF* sourceRect, GpUnit* sourceUnit)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        // Both out-pointers are required; with either missing, nothing is written.
        if (!sourceRect || !sourceUnit)
            return refuse();
        *sourceRect = GpRectF{0, 0, static_cast<REAL>(found.width()), static_cast<REAL>(found.height())};
        *sourceUnit = UnitPixel; // the unit of every raster image
        return Ok;
    });
}

GpStatus GdipGetImageDimension(GpImage* image, REAL* width, REAL* height)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        // Both out-pointers are required here too.
        if (!width || !height)
            return refuse();
        *width = static_cast<REAL>(found.width());
        *height = static_cast<REAL>(found.height());
        return Ok;
    });
}

GpStatus GdipGetImageType(GpImage* image, GpImageType* type)
{
    // Each getter below reads the value through a pointer to an Image member.
    return getProperty<Image>(image, type, &Image::type);
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width)
{
    // width() returns an int while the out-parameter is a UINT.
    return getProperty<Image>(image, width, &Image::width);
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height)
{
    return getProperty<Image>(image, height, &Image::height);
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution)
{
    return getProperty<Image>(image, resolution, &Image::horizontalResolution);
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution)
{
    return getProperty<Image>(image, resolution, &Image::verticalResolution);
}

GpStatus GdipGetImageFlags(GpImage* image, UINT* flags)
{
    return getProperty<Image>(image, flags, &Image::flags);
}

GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format)
{
    return getProperty<Image>(image, format, &Image::rawFormat);
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    return getProperty<Image>(image, format, &Image::pixelFormat);
}

// The list depends on the encoder alone; the image only has to be one.
GpStatus GdipGetEncoderParameterListSize(GpImage* image, const CLSID* clsidEncoder, UINT* size)
{
    return withObject<Image>(image, [&](Image&) -> GpStatus {
        if (!size)
            return refuse();
        std::span<const ParameterDescription> list;
        // The list comes from the encoder CLSID alone; an encoderParameterList failure is returned
        // as it stands.
        ENGINE_PROPAGATE(encoderParameterList(clsidEncoder, list));
        *size = static_cast<UINT>(parameterListBytes(list));
        return Ok;
    });
}

// A block larger than the list needs is fine: the list fills its start.
GpStatus GdipGetEncoderParameterList(GpImage* image, const CLSID* clsidEncoder, UINT size, EncoderParameters* buffer)
{
    return withObject<Image>(image, [&](Image&) -> GpStatus {
        if (!buffer)
            return refuse();
        std::span<const ParameterDescription> list;
        ENGINE_PROPAGATE(encoderParameterList(clsidEncoder, list));
        // A short block is InsufficientBuffer rather than a refusal, and nothing is written into
        // it.
        if (size < parameterListBytes(list))
            return engine::fail(InsufficientBuffer);
        writeParameterList(list, buffer);
        return Ok;
    });
}
