/*
 * Wraps a platform drawing context: it is opened on an image, then fills, text and image draws
 * each pass the context handle together with their arguments' native handles. Setting the class
 * handle forwards to SetSubclassHandle, a hook that does nothing here. The destructor deletes the
 * context.
 */
#include "graphics.h"

#include "conversions.h"
#include "font.h"
#include "gdiplus_binding.h"
#include "image.h"
#include "solid_brush.h"
#include "string_format.h"

namespace quillory {

Graphics::~Graphics()
{
    Delete();
}

void Graphics::SetClassHandle(Handle handle)
{
    ClassHandle = handle;
    // Forwarding the new handle lets a derived class keep its own copy in step; SetNativeHandle
    // reaches here through the virtual SetClassHandle.
    SetSubclassHandle(ClassHandle);
}

void Graphics::SetSubclassHandle(Handle)
{
}

bool Graphics::Delete()
{
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteGraphics);
}

bool Graphics::GetImageContext(const Image& image)
{
    return CreateInto(*this, ClassHandle, Flat().GdipGetImageGraphicsContext, image.GetNativeHandle());
}

bool Graphics::FillRectangle(const ImagingObject& brush, float x, float y, float width, float height)
{
    return Act(Flat().GdipFillRectangle, ClassHandle, brush.GetNativeHandle(), x, y, width, height);
}

bool Graphics::DrawString(
    const std::string& text, const Font& font, const SolidBrush& brush, const RectF& layout, const StringFormat* format)
{
    // The converted text lives only for the call.
    const Bytes wide = AnsiToWide(text);
    return Act(Flat().GdipDrawString, ClassHandle, WideText(wide), WideLength(wide), font.GetNativeHandle(), &layout,
        format ? format->GetNativeHandle() : nullptr, brush.GetNativeHandle());
}

bool Graphics::DrawImageRect(const Image& image, float x, float y, float width, float height, GpUnit sourceUnit)
{
    // A failure to read the size is not reported by itself: the source
    // rectangle is then empty and the draw call's status decides.
    const std::uint32_t imageWidth = image.GetWidth();
    const std::uint32_t imageHeight = image.GetHeight();
    // The source rectangle is the whole image from 0,0 in `sourceUnit` (pixels by default), e.g. a
    // 640 x 480 image drawn into a 320 x 240 rectangle is halved.
    return Act(Flat().GdipDrawImageRectRect, ClassHandle, image.GetNativeHandle(), x, y, width, height, 0, 0,
        static_cast<REAL>(imageWidth), static_cast<REAL>(imageHeight), sourceUnit, nullptr, nullptr, nullptr);
}

} // namespace quillory
