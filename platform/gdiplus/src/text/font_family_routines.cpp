// Font families at the boundary: the "find family" stage's entry points and
// the family's design metrics.

#include "core/boundary.h"
#include "text/font_family.h"
#include "text/utf16.h"

#include <gdiplus/flat_api.h>

#include <algorithm>

using engine::FontFamily;
using engine::refuse;
using engine::text::DesignMetrics;

namespace {

// Shared by the three generic getters; the lambda fills `made` through FontFamily::generic, which
// leaves it empty when fontconfig has no default family.
GpStatus handOutGeneric(INT which, GpFontFamily** fontFamily)
{
    return engine::createChecked<FontFamily>(
        fontFamily, [&](std::unique_ptr<FontFamily>& made) { return FontFamily::generic(which, made); });
}

// A design metric of the face that draws `style` in the family, in design
// units.
GpStatus readMetric(const GpFontFamily* fontFamily, INT style, UINT16* out, int DesignMetrics::*metric)
{
    // The out pointer is checked inside the callback, after the family handle has been resolved.
    return engine::withObject<FontFamily>(fontFamily, [&](const FontFamily& family) -> GpStatus {
        if (!out)
            return refuse();
        std::shared_ptr<engine::text::FontFace> face;
        // A style the family lacks, or a face that fails to load, returns here with *out
        // unwritten. On success the metric is clamped to 0..65535 before it is narrowed, so -5
        // reads as 0 and 70000 as 65535 rather than wrapping.
        ENGINE_PROPAGATE(family.face(style, face));
        *out = static_cast<UINT16>(std::clamp(face->metrics().*metric, 0, 0xFFFF));
        return Ok;
    });
}

} // namespace

// The name is read as a NUL-terminated string (length -1); an unreadable name is refused before
// any lookup.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* fontCollection, GpFontFamily** fontFamily)
{
    return engine::createChecked<FontFamily>(fontFamily, [&](std::unique_ptr<FontFamily>& made) -> GpStatus {
        std::u16string wanted;
        // No routine creates collections here, so a non-null collection
        // cannot be one; only the installed fonts (null) are searched.
        if (!engine::text::readString(name, -1, wanted) || fontCollection)
            return refuse();
        // The lookup ignores case and also takes the generic names such as "Monospace"; with no
        // match the status is FontFamilyNotFound.
        return FontFamily::find(wanted, made);
    });
}

// Only this handle goes away; fonts made from it keep their shared family record.
GpStatus GdipDeleteFontFamily(GpFontFamily* fontFamily)
{
    return engine::deleteObject<FontFamily>(fontFamily);
}

GpStatus GdipCloneFontFamily(GpFontFamily* fontFamily, GpFontFamily** clonedFontFamily)
{
    return engine::cloneObject<FontFamily>(fontFamily, clonedFontFamily);
}

GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** fontFamily)
{
    return handOutGeneric(GenericFontFamilySansSerif, fontFamily);
}

GpStatus GdipGetGenericFontFamilySerif(GpFontFamily** fontFamily)
{
    return handOutGeneric(GenericFontFamilySerif, fontFamily);
}

GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily** fontFamily)
{
    return handOutGeneric(GenericFontFamilyMonospace, fontFamily);
}

// The LANGID is ignored: the name is the record's single UTF-16 name. `name` must hold LF_FACESIZE
// units.
GpStatus GdipGetFamilyName(const GpFontFamily* fontFamily, WCHAR* name, LANGID)
{
    return engine::withObject<FontFamily>(fontFamily, [&](const FontFamily& family) -> GpStatus {
        if (!name)
            return refuse();
        family.copyName(name);
        return Ok;
    });
}

// The style bits are not checked here; they go straight to the record's faceFor.
GpStatus GdipIsStyleAvailable(const GpFontFamily* fontFamily, INT style, BOOL* isStyleAvailable)
{
    return engine::getProperty<FontFamily>(
        fontFamily, isStyleAvailable, [&](const FontFamily& family) { return family.hasStyle(style); });
}

// Each metric getter reads the face for the given style, so two styles of one family may report
// different values.
GpStatus GdipGetEmHeight(const GpFontFamily* fontFamily, INT style, UINT16* emHeight)
{
    // For a face with 2048 units per em this reports 2048.
    return readMetric(fontFamily, style, emHeight, &DesignMetrics::unitsPerEm);
}

GpStatus GdipGetCellAscent(const GpFontFamily* fontFamily, INT style, UINT16* cellAscent)
{
    return readMetric(fontFamily, style, cellAscent, &DesignMetrics::cellAscent);
}

GpStatus GdipGetCellDescent(const GpFontFamily* fontFamily, INT style, UINT16* cellDescent)
{
    return readMetric(fontFamily, style, cellDescent, &DesignMetrics::cellDescent);
}

GpStatus GdipGetLineSpacing(const GpFontFamily* fontFamily, INT style, UINT16* lineSpacing)
{
    return readMetric(fontFamily, style, lineSpacing, &DesignMetrics::lineSpacing);
}
