// Fonts at the boundary.

#include "core/boundary.h"
#include "core/units.h"
#include "graphics/graphics.h"
#include "text/font.h"
#include "text/font_family.h"

#include <gdiplus/flat_api.h>

#include <cmath>

using engine::Font;
using engine::FontFamily;
using engine::refuse;

GpStatus GdipCreateFont(const GpFontFamily* fontFamily, REAL emSize, INT style, INT unit, GpFont** font)
{
    return engine::createChecked<Font>(font, [&](std::unique_ptr<Font>& made) -> GpStatus {
        const auto* family = engine::lookup<FontFamily>(fontFamily);
        // Any failed check refuses the call and no font is made. The family handle must resolve.
        // The em size must be finite and above zero, which rejects NaN, infinities, 0 and
        // negatives. The unit must be a font unit, and the style may hold only documented
        // FontStyle bits.
        if (!family || !std::isfinite(emSize) || emSize <= 0 || !engine::isFontUnit(unit) ||
            !engine::hasOnlyDocumentedBits<engine::enumeration::FontStyle>(style))
            return refuse();
        return Font::create(*family, emSize, style, unit, made);
    });
}

GpStatus GdipDeleteFont(GpFont* font)
{
    return engine::deleteObject<Font>(font);
}

GpStatus GdipCloneFont(GpFont* font, GpFont** cloneFont)
{
    return engine::cloneObject<Font>(font, cloneFont);
}

// The family object is new; it shares the font's family record.
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** fontFamily)
{
    return engine::withObject<Font>(font, [&](const Font& source) -> GpStatus {
        if (!fontFamily)
            return refuse();
        // The caller's handle takes ownership of the new family object. Deleting it later does not
        // touch the font, because the two share only the record.
        return engine::handOut(std::make_unique<FontFamily>(source.family()), fontFamily);
    });
}

GpStatus GdipGetFontStyle(GpFont* font, INT* style)
{
    return engine::getProperty<Font>(font, style, &Font::style);
}

GpStatus GdipGetFontSize(GpFont* font, REAL* size)
{
    return engine::getProperty<Font>(font, size, &Font::emSize);
}

GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit)
{
    return engine::getProperty<Font>(font, unit, &Font::unit);
}

// With a context, in its page units (at its vertical resolution); without
// one, in the font's own unit.
GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, REAL* height)
{
    return engine::withObject<Font>(font, [&](const Font& source) -> GpStatus {
        if (!height)
            return refuse();
        // Without a context the height is taken at the em size in the font's own unit.
        float emSize = source.emSize();
        if (graphics) {
            const auto* context = engine::lookup<engine::Graphics>(graphics);
            // A graphics handle that does not resolve is refused, not treated as absent.
            if (!context)
                return refuse();
            // Converts the em size into the context's page units at its vertical resolution, so
            // the line spacing below comes out in those units.
            emSize = source.emSizeOn(*context);
        }
        *height = source.lineSpacingAt(emSize);
        return Ok;
    });
}

GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height)
{
    return engine::withObject<Font>(font, [&](const Font& source) -> GpStatus {
        // The dpi must be finite and above zero. The em size is converted to pixels at that dpi,
        // so a 12-point font at 96 dpi is taken at 12 × 96 / 72 = 16 pixels.
        if (!height || !std::isfinite(dpi) || dpi <= 0)
            return refuse();
        *height = source.lineSpacingAt(source.emSize() * engine::pixelsPerUnit(source.unit(), dpi));
        return Ok;
    });
}
