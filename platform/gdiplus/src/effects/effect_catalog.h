#pragma once

#include "effects/effect.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// A new effect of the class `id` with parameters that leave a picture
// unchanged (the identity table and matrix, no blur, levels at 100, 0, 0),
// or null for an id that is no effect's.
std::unique_ptr<Effect> makeEffect(const GUID& id);

// The effect whose parameter record is `Record`; each family's file defines
// the ones it holds.
template <typename Record> std::unique_ptr<Effect> makeEffectFor();
#define QUILLORY_EFFECT(name, record, ...) template <> std::unique_ptr<Effect> makeEffectFor<record>();
#include <gdiplus/effect_guids.def>
#undef QUILLORY_EFFECT

} // namespace engine
