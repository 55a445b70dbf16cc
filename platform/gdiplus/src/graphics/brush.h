#pragma once

#include "core/object.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// A brush. The raster area owns this file and adds the other brush kinds.
class Brush : public Object {
public:
    Brush() { }

    // The kind of brush, a BrushType value.
    virtual GpBrushType type() const = 0;

    // A brush of the same kind and settings; OutOfMemory when it cannot be
    // made, `copy` left alone.
    virtual GpStatus clone(std::unique_ptr<Brush>& copy) const = 0;
};

class SolidBrush final : public Brush {
public:
    explicit SolidBrush(ARGB color) : color_(color) { }
    ARGB color() const { return color_; }
    void setColor(ARGB color) { color_ = color; }

    GpBrushType type() const override { return BrushTypeSolidColor; }
    GpStatus clone(std::unique_ptr<Brush>& copy) const override;

private:
    ARGB color_;
};

} // namespace engine
