// Drawing and measuring strings at the boundary. Both lay the text out the
// same way, so a measured box is where the drawn text lands.

#include "core/boundary.h"
#include "graphics/brush.h"
#include "graphics/graphics.h"
#include "text/font.h"
#include "text/string_format.h"
#include "text/text_layout.h"
#include "text/text_renderer.h"
#include "text/utf16.h"

#include <gdiplus/flat_api.h>

#include <cmath>

using engine::fail;
using engine::Font;
using engine::Graphics;
using engine::refuse;
using engine::text::FontCache;
using engine::text::LayoutFormat;

namespace {

// What drawing and measuring both take: the text, its font, where and how
// to lay it out, and the em in the context's world units.
struct TextRequest {
    std::u16string text;
    const Font* font = nullptr;
    GpRectF layout{};
    LayoutFormat format; // a null format means the generic default
    float emSize = 0;
};

bool isFiniteRect(const GpRectF& rect)
{
    return std::isfinite(rect.X) && std::isfinite(rect.Y) && std::isfinite(rect.Width) && std::isfinite(rect.Height);
}

// Reads the arguments the two routines share; InvalidParameter for any the
// routines refuse.
GpStatus readRequest(const WCHAR* string, INT length, const GpFont* font, const GpRectF* layoutRect,
    const GpStringFormat* stringFormat, TextRequest& request)
{
    request.font = engine::lookup<Font>(font);
    if (!request.font || !layoutRect || !isFiniteRect(*layoutRect) ||
        !engine::text::readString(string, length, request.text))
        return refuse();
    request.layout = *layoutRect;
    if (stringFormat) {
        const auto* format = engine::lookup<engine::StringFormat>(stringFormat);
        if (!format)
            return refuse();
        request.format = format->layout();
    }
    return Ok;
}

// Right-to-left and vertical layouts are not built.
bool isSupported(const LayoutFormat& format)
{
    return !format.has(StringFormatFlagsDirectionRightToLeft) && !format.has(StringFormatFlagsDirectionVertical);
}

// The em in the context's world units; ValueOverflow when it is past the
// float range, as a size in points may be once it is in pixels.
GpStatus findEmSize(const Graphics& context, TextRequest& request)
{
    request.emSize = request.font->emSizeOn(context);
    if (!std::isfinite(request.emSize))
        return fail(ValueOverflow);
    return Ok;
}

engine::text::TextLayout layOut(const TextRequest& request)
{
    return engine::text::layOutText(
        FontCache::instance(), request.font->face(), request.emSize, request.text, request.layout, request.format);
}

} // namespace

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
    const GpRectF* layoutRect, const GpStringFormat* stringFormat, const GpBrush* brush)
{
    return engine::withObjects<Graphics, engine::Brush>(
        graphics, brush, [&](Graphics& context, const engine::Brush& fill) -> GpStatus {
            TextRequest request;
            ENGINE_PROPAGATE(readRequest(string, length, font, layoutRect, stringFormat, request));
            const auto* solid = dynamic_cast<const engine::SolidBrush*>(&fill);
            if (!solid || !isSupported(request.format))
                return fail(NotImplemented);
            if (request.text.empty())
                return Ok;
            ENGINE_PROPAGATE(findEmSize(context, request));
            return engine::text::drawTextLayout(context, layOut(request), request.layout, request.format,
                request.font->style(), solid->color(), FontCache::instance().glyphs());
        });
}

GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
    const GpRectF* layoutRect, const GpStringFormat* stringFormat, GpRectF* boundingBox, INT* codepointsFitted,
    INT* linesFilled)
{
    return engine::withObject<Graphics>(graphics, [&](const Graphics& context) -> GpStatus {
        TextRequest request;
        ENGINE_PROPAGATE(readRequest(string, length, font, layoutRect, stringFormat, request));
        if (!boundingBox)
            return refuse();
        if (!isSupported(request.format))
            return fail(NotImplemented);
        ENGINE_PROPAGATE(findEmSize(context, request));
        engine::text::Placement placement;
        placement.bounds = GpRectF{request.layout.X, request.layout.Y, 0, 0};
        if (!request.text.empty())
            placement = layOut(request).placement;
        *boundingBox = placement.bounds;
        if (codepointsFitted)
            *codepointsFitted = placement.unitsFitted;
        if (linesFilled)
            *linesFilled = placement.linesFilled;
        return Ok;
    });
}
