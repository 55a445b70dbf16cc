/*
 * Turns a class id into a new effect by comparing its bytes with each id the shared table lists,
 * in order; an unknown id gives null.
 */
#include "effects/effect_catalog.h"

#include "effects/effect_ids.h"

#include <cstring>

namespace engine {

std::unique_ptr<Effect> makeEffect(const GUID& id)
{
#define QUILLORY_EFFECT(name, record, ...)                                                                             \
    if (std::memcmp(&id, &effect_id::name, sizeof(GUID)) == 0)                                                         \
        return makeEffectFor<record>();
#include <gdiplus/effect_guids.def>
#undef QUILLORY_EFFECT
    return nullptr;
}

} // namespace engine
