#pragma once

// An effect object: one of the interface's bitmap effects with its current
// parameter record. Made from a class id by `makeEffect` (effect_catalog.h).

#include "core/object.h"
#include "effects/argb_pixels.h"

#include <gdiplus/flat_types.h>

#include <optional>

namespace engine {

class Effect : public Object {
public:
    // Bytes GetEffectParameters writes: the record, and for red-eye
    // correction its areas after it.
    virtual UINT parameterSize() const = 0;

    // Takes `size` bytes at `parameters` (not null). InvalidParameter for a
    // size other than the record's or a value outside its documented range,
    // leaving the effect as it was.
    virtual GpStatus setParameters(const void* parameters, UINT size) = 0;

    // Writes parameterSize() bytes at `parameters`.
    virtual void writeParameters(void* parameters) const = 0;

    // Changes the pixels of the rectangle in place.
    virtual void apply(ArgbPixels& pixels) const = 0;

    // The per-channel tables the effect maps every pixel through, for the
    // effects that are such a mapping; handed to a caller who asks for the
    // auxiliary data.
    virtual std::optional<ColorLUTParams> lookupTables() const { return std::nullopt; }
};

} // namespace engine
