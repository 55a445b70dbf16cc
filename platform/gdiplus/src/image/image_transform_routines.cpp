// The flat routines that turn images and make their thumbnails. Shells over
// image/rotate_flip.h and image/thumbnail.h.

#include "core/boundary.h"
#include "image/bitmap.h"
#include "image/rotate_flip.h"
#include "image/thumbnail.h"

#include <gdiplus/flat_api.h>

using engine::Bitmap;
using engine::Image;
using engine::withObject;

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
        std::unique_ptr<Bitmap> thumbnail;
        ENGINE_PROPAGATE(engine::makeThumbnail(*bitmap, thumbWidth, thumbHeight, callback, callbackData, thumbnail));
        return engine::handOut(std::move(thumbnail), thumbImage);
    });
}
