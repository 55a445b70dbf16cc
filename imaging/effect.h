#pragma once

// What Bitmap::ApplyEffect reads from and writes back into an effect: the
// library does not make, configure or delete effects, so this record holds
// only those four things.

#include "imaging_types.h"

#include <cstdint>

namespace quillory {

// An effect as ApplyEffect sees it. EffectHandle is the platform effect
// (made and deleted by whoever owns it; this record never releases it).
// AuxData is platform memory that ApplyEffect stores here (null, or what the
// platform handed back, with its size in bytes in AuxDataSize); the record
// owns it: the next ApplyEffect frees it before applying again, and the
// record frees it when it goes. Not copyable: two records would free one
// block.
struct Effect {
    Effect() = default;
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    Handle EffectHandle = nullptr;
    // Asks the platform to hand back auxiliary data (a histogram, a lookup
    // table) from the next application.
    bool UseAuxData = false;
    void* AuxData = nullptr;
    std::int32_t AuxDataSize = 0;
};

} // namespace quillory
