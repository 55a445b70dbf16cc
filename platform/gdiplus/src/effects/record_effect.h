#pragma once

#include "core/failure.h"
#include "effects/effect.h"

#include <cstring>

namespace engine {

// An effect whose parameters are one fixed-size record: a set of another
// size or with a value the effect does not accept is refused and changes
// nothing.
template <typename Record> class RecordEffect : public Effect {
public:
    explicit RecordEffect(const Record& initial) : record_(initial) { }

    UINT parameterSize() const override { return sizeof(Record); }

    GpStatus setParameters(const void* parameters, UINT size) override
    {
        if (size != sizeof(Record))
            return fail(InvalidParameter);
        Record candidate;
        std::memcpy(&candidate, parameters, sizeof candidate);
        if (!accepts(candidate))
            return fail(InvalidParameter);
        record_ = candidate;
        return Ok;
    }

    void writeParameters(void* parameters) const override { std::memcpy(parameters, &record_, sizeof record_); }

protected:
    // Whether every value of `record` is inside its documented range.
    virtual bool accepts(const Record& record) const = 0;

    const Record& record() const { return record_; }

private:
    Record record_;
};

// An effect that maps each channel of every pixel through a table made from
// its record; the tables are its auxiliary data.
template <typename Record> class TableEffect : public RecordEffect<Record> {
public:
    using RecordEffect<Record>::RecordEffect;

    void apply(ArgbPixels& pixels) const override { mapThroughTables(pixels, tables()); }

    std::optional<ColorLUTParams> lookupTables() const override { return tables(); }

    // Maps every pixel's channels through `tables`.
    static void mapThroughTables(ArgbPixels& pixels, const ColorLUTParams& tables)
    {
        for (ARGB& pixel : pixels.pixels) {
            pixel = static_cast<ARGB>(tables.lutA[pixel >> 24]) << 24 |
                static_cast<ARGB>(tables.lutR[(pixel >> 16) & 0xFF]) << 16 |
                static_cast<ARGB>(tables.lutG[(pixel >> 8) & 0xFF]) << 8 | tables.lutB[pixel & 0xFF];
        }
    }

protected:
    virtual ColorLUTParams tables() const = 0;
};

} // namespace engine
