/*
 * Lays text out for one face and em size in four steps. It scales line metrics from the face's
 * design units and shapes the text through the font cache. It then breaks the shaped clusters into
 * lines that fit the layout's room and places those lines in the layout rectangle.
 */
#include "text/text_layout.h"

#include "text/line_breaker.h"

namespace engine::text {

LineMetrics lineMetricsOf(const FontFace& face, float emSize)
{
    const DesignMetrics& design = face.metrics();
    // With 2048 units per em and an em of 16, perUnit is 0.0078125, so a cell ascent of 1854
    // becomes about 14.48.
    float perUnit = emSize / static_cast<float>(design.unitsPerEm);
    return LineMetrics{
        emSize, static_cast<float>(design.cellAscent) * perUnit, static_cast<float>(design.lineSpacing) * perUnit};
}

TextLayout layOutText(FontCache& cache, const std::shared_ptr<FontFace>& face, float emSize, std::u16string_view text,
    const GpRectF& layout, const LayoutFormat& format)
{
    TextLayout result;
    result.metrics = lineMetricsOf(*face, emSize);
    // Font fallback is asked of the cache unless the format has NoFontFallback set.
    result.shaped = cache.shaped(text, face, !format.has(StringFormatFlagsNoFontFallback));
    std::vector<BrokenLine> lines = breakLines(result.shaped->clusters, lineRoom(layout, format, emSize));
    result.placement = placeLines(lines, result.shaped->clusters, result.metrics, layout, format);
    return result;
}

} // namespace engine::text
