#pragma once

#include "core/failure.h"
#include "core/object.h"
#include "core/units.h"
#include "graphics/graphics.h"
#include "text/family_record.h"
#include "text/font_face.h"
#include "text/font_family.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// A font: a family's face at a size, in a style and a unit. It holds its
// family's record and its face itself, so it outlives the family object it
// was made from.
class Font : public Object {
public:
    Font(std::shared_ptr<const text::FamilyRecord> family, std::shared_ptr<text::FontFace> face, REAL emSize, INT style,
        GpUnit unit)
        : family_(std::move(family)),
          face_(std::move(face)),
          emSize_(emSize),
          style_(style),
          unit_(unit)
    {
    }

    Font(const Font& other) : Font(other.family_, other.face_, other.emSize_, other.style_, other.unit_) { }

    // A font of `family`'s face for `style` (FontStyle bits); the size and
    // unit are taken as given. FontStyleNotFound when the family has no such
    // face, leaving `made` alone.
    static GpStatus create(const FontFamily& family, REAL emSize, INT style, GpUnit unit, std::unique_ptr<Font>& made)
    {
        std::shared_ptr<text::FontFace> face;
        ENGINE_PROPAGATE(family.face(style, face));
        made = std::make_unique<Font>(family.record(), std::move(face), emSize, style, unit);
        return Ok;
    }

    GpStatus clone(std::unique_ptr<Font>& copy) const
    {
        copy = std::make_unique<Font>(*this);
        return Ok;
    }

    const std::shared_ptr<const text::FamilyRecord>& family() const { return family_; }
    const std::shared_ptr<text::FontFace>& face() const { return face_; }
    REAL emSize() const { return emSize_; } // in unit()
    INT style() const { return style_; }
    GpUnit unit() const { return unit_; }

    // The em in `graphics`' page units, the world units text is laid out in
    // before the world transform: the font's size is physical, so whatever
    // the page unit only the world transform scales text.
    float emSizeOn(const Graphics& graphics) const
    {
        const float pixels = emSize_ * pixelsPerUnit(unit_, graphics.dpiY());
        const float perWorldUnit = graphics.pixelsPerPageUnitY();
        return perWorldUnit > 0 ? pixels / perWorldUnit : pixels;
    }

    // The line spacing in units of which one em is `emSize`.
    float lineSpacingAt(float emSize) const
    {
        const text::DesignMetrics& design = face_->metrics();
        return static_cast<float>(design.lineSpacing) * emSize / static_cast<float>(design.unitsPerEm);
    }

private:
    std::shared_ptr<const text::FamilyRecord> family_;
    std::shared_ptr<text::FontFace> face_;
    REAL emSize_;
    INT style_;
    GpUnit unit_;
};

} // namespace engine
