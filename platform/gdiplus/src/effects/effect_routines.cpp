// The flat routines of bitmap effects: making an effect from its class id,
// its parameter record, and applying it to a bitmap's pixels.

#include "core/boundary.h"
#include "effects/effect.h"
#include "effects/effect_application.h"
#include "effects/effect_catalog.h"
#include "image/bitmap.h"

#include <gdiplus/flat_api.h>

#include <cstring>
#include <memory>

using engine::Bitmap;
using engine::Effect;
using engine::refuse;

GpStatus GdipCreateEffect(const GUID guid, CGpEffect** effect)
{
    // A class id that is no effect's is an argument the routine cannot use.
    return engine::createChecked<Effect>(effect, [&](std::unique_ptr<Effect>& made) -> GpStatus {
        made = engine::makeEffect(guid);
        return made ? Ok : refuse();
    });
}

GpStatus GdipDeleteEffect(CGpEffect* effect)
{
    return engine::deleteObject<Effect>(effect);
}

GpStatus GdipGetEffectParameterSize(CGpEffect* effect, UINT* size)
{
    return engine::getProperty<Effect>(effect, size, &Effect::parameterSize);
}

GpStatus GdipSetEffectParameters(CGpEffect* effect, const void* params, const UINT size)
{
    return engine::withObject<Effect>(
        effect, [&](Effect& found) { return params ? found.setParameters(params, size) : refuse(); });
}

// `*size` says how many bytes the caller's buffer holds; fewer than the
// parameters take is InsufficientBuffer and nothing is written. On success
// `*size` is the bytes written.
GpStatus GdipGetEffectParameters(CGpEffect* effect, UINT* size, void* params)
{
    return engine::withObject<Effect>(effect, [&](Effect& found) -> GpStatus {
        if (!size || !params)
            return refuse();
        const UINT needed = found.parameterSize();
        if (*size < needed)
            return engine::fail(InsufficientBuffer);
        found.writeParameters(params);
        *size = needed;
        return Ok;
    });
}

// With useAuxData, an effect that maps channels through tables hands them
// back as a ColorLUTParams record (blue, green, red, alpha) in memory from
// GdipAlloc, which the caller releases with GdipFree; any other effect, or a
// call without useAuxData, answers no data and size 0. Failures leave the
// bitmap and the outputs as they were.
GpStatus GdipBitmapApplyEffect(
    GpBitmap* bitmap, CGpEffect* effect, GpRect* regionOfInterest, BOOL useAuxData, void** auxData, INT* auxDataSize)
{
    return engine::withObjects<Bitmap, Effect>(bitmap, effect, [&](Bitmap& target, Effect& found) -> GpStatus {
        if (useAuxData && (!auxData || !auxDataSize))
            return refuse();
        // A caller holds the locked pixels; they change only through its
        // buffer until it unlocks them.
        if (target.locked())
            return engine::fail(WrongState);
        std::optional<ColorLUTParams> tables;
        if (useAuxData)
            tables = found.lookupTables();
        // Owned until it is handed out, so a failure on the way frees it.
        std::unique_ptr<void, void (*)(void*)> data(nullptr, &GdipFree);
        if (tables) {
            data.reset(GdipAlloc(sizeof(ColorLUTParams)));
            if (!data)
                return engine::fail(OutOfMemory);
            std::memcpy(data.get(), &*tables, sizeof(ColorLUTParams));
        }
        ENGINE_PROPAGATE(engine::applyEffect(target, found, regionOfInterest));
        if (auxDataSize)
            *auxDataSize = data ? static_cast<INT>(sizeof(ColorLUTParams)) : 0;
        if (auxData)
            *auxData = data.release();
        return Ok;
    });
}
