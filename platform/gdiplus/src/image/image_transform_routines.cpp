// The flat routines that turn images and make their thumbnails. Shells over
// image/rotate_flip.h and image/thumbnail.h.

#include "codecs/codec_table.h"
#include "core/boundary.h"
#include "image/bitmap.h"
#include "image/rotate_flip.h"
#include "image/thumbnail.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::Image;
using engine::withObject;

namespace {

// The id of the item holding the thumbnail a file carries, as a file of its
// own (the Exif reader keeps a JPEG file's there).
constexpr PROPID ThumbnailDataId = 0x501B;

// The thumbnail `image` carries, decoded; null when it carries none or its
// bytes decode as no picture, in which case the picture itself is scaled.
std::unique_ptr<Bitmap> embeddedThumbnail(const Image& image)
{
    const engine::StoredProperty* data = image.propertyItems().find(ThumbnailDataId);
    if (!data || data->value.empty())
        return nullptr;
    const engine::Codec* decoder = engine::findDecoder(data->value);
    std::unique_ptr<Bitmap> decoded;
    if (!decoder || !decoder->decode || decoder->decode(data->value, decoded) != Ok)
        return nullptr;
    return decoded;
}

} // namespace

GpStatus GdipImageRotateFlip(GpImage* image, RotateFlipType rotateFlipType)
{
    return withObject<Image>(image, [&](Image& found) -> GpStatus {
        auto* bitmap = dynamic_cast<Bitmap*>(&found);
        if (!bitmap)
            return engine::fail(NotImplemented);
        return engine::rotateFlip(*bitmap, rotateFlipType);
    });
}

GpStatus GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight, GpImage** thumbImage,
    GetThumbnailImageAbort callback, void* callbackData)
{
    return engine::guarded([&]() -> GpStatus {
        Image* found = engine::lookup<Image>(image);
        if (!found || !thumbImage)
            return engine::refuse();
        auto* bitmap = dynamic_cast<Bitmap*>(found);
        if (!bitmap)
            return engine::fail(NotImplemented);
        // A thumbnail the file carries is the picture to scale; asked for
        // no size, it is given at the size it was stored at.
        std::unique_ptr<Bitmap> embedded = embeddedThumbnail(*bitmap);
        Bitmap& source = embedded ? *embedded : *bitmap;
        if (embedded && thumbWidth == 0 && thumbHeight == 0) {
            thumbWidth = static_cast<UINT>(embedded->width());
            thumbHeight = static_cast<UINT>(embedded->height());
        }
        std::unique_ptr<Bitmap> thumbnail;
        ENGINE_PROPAGATE(engine::makeThumbnail(source, thumbWidth, thumbHeight, callback, callbackData, thumbnail));
        return engine::handOut(std::move(thumbnail), thumbImage);
    });
}
