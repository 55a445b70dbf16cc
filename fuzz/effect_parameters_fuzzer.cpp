// Effect parameters from arbitrary bytes. One input: a byte choosing the
// effect (every class id, and one that is no effect's), a byte of flags, a
// region as four signed bytes, then the parameter bytes, of any length.
// They are set, read back, and the effect is applied to a small bitmap
// within the region.
//
// Red-eye correction's record holds a pointer, which raw bytes cannot
// supply: for it the bytes give the areas and the record is made around
// them, so the count always matches the array.

#include "fuzz_support.h"

#include <vector>

namespace {

using quillory::fuzz::Expect;

const GUID effectIds[] = {
#define QUILLORY_EFFECT(name, record, data1, data2, data3, b0, b1, b2, b3, b4, b5, b6, b7)                             \
    GUID{data1, data2, data3, {b0, b1, b2, b3, b4, b5, b6, b7}},
#include <gdiplus/effect_guids.def>
#undef QUILLORY_EFFECT
};
// Number of known effects. Choices 0 to effectCount-1 pick one of them and effectCount picks the
// fixed unknown id; if the table held 11 effects, a first byte of 11 or 23 would give the unknown
// id.
constexpr std::size_t effectCount = sizeof effectIds / sizeof effectIds[0];
constexpr GUID redEyeId{0x74D29D05, 0x69A4, 0x4266, {0x95, 0x49, 0x3C, 0xC5, 0x28, 0x36, 0xB6, 0x32}};

struct EffectDeletion {
    void operator()(CGpEffect* effect) const { GdipDeleteEffect(effect); }
};

// True when the status is either accepted answer; the setter and ApplyEffect may accept or refuse,
// but any other answer aborts the target.
bool isStatus(GpStatus status, GpStatus one, GpStatus other)
{
    return status == one || status == other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillory::fuzz::StartEngineOnce();
    // The header is six bytes: the choice, the flags and four region bytes, so shorter inputs are
    // skipped.
    if (size < 6)
        return 0;
    const std::size_t choice = data[0] % (effectCount + 1);
    const std::uint8_t flags = data[1];
    // Each region byte is read as signed, so x, y, width and height run from -128 to 127 and may
    // be negative or reach past the 7x5 bitmap.
    GpRect region{static_cast<std::int8_t>(data[2]), static_cast<std::int8_t>(data[3]),
        static_cast<std::int8_t>(data[4]), static_cast<std::int8_t>(data[5])};
    const std::uint8_t* parameters = data + 6;
    const std::size_t parameterBytes = size - 6;

    const GUID id =
        choice < effectCount ? effectIds[choice] : GUID{0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}};
    CGpEffect* made = nullptr;
    const GpStatus created = GdipCreateEffect(id, &made);
    // The unknown id must be refused with InvalidParameter and leave the out pointer null; nothing
    // else is tried with it.
    if (choice == effectCount) {
        Expect(created == InvalidParameter && !made, "an unknown class id made an effect");
        return 0;
    }
    Expect(created == Ok && made, "a known class id made no effect");
    std::unique_ptr<CGpEffect, EffectDeletion> effect(made);

    const bool redEye = std::memcmp(&id, &redEyeId, sizeof id) == 0;
    std::vector<std::uint8_t> given(parameters, parameters + parameterBytes);
    std::vector<RECT> areas;
    if (redEye) {
        // Only whole RECTs are taken and trailing bytes are dropped; with a 16-byte RECT, 20
        // parameter bytes give one area.
        areas.resize(parameterBytes / sizeof(RECT));
        if (!areas.empty())
            std::memcpy(areas.data(), parameters, areas.size() * sizeof(RECT));
        // The record points into areas, which lives until the function returns, so the pointer
        // stays valid for every call below.
        const RedEyeCorrectionParams record{static_cast<UINT>(areas.size()), areas.empty() ? nullptr : areas.data()};
        given.assign(reinterpret_cast<const std::uint8_t*>(&record),
            reinterpret_cast<const std::uint8_t*>(&record) + sizeof record);
    }
    const GpStatus set = GdipSetEffectParameters(effect.get(), given.data(), static_cast<UINT>(given.size()));
    Expect(isStatus(set, Ok, InvalidParameter), "SetEffectParameters answered " + std::to_string(set));

    UINT parameterSize = 0;
    Expect(GdipGetEffectParameterSize(effect.get(), &parameterSize) == Ok, "GetEffectParameterSize failed");
    // One spare byte keeps read.data() valid even when the size answered is zero.
    std::vector<std::uint8_t> read(parameterSize + 1);
    UINT readSize = parameterSize;
    Expect(GdipGetEffectParameters(effect.get(), &readSize, read.data()) == Ok && readSize == parameterSize,
        "GetEffectParameters failed with a buffer of the size answered");
    if (parameterSize > 0) {
        // A buffer one byte short of the answered size must be refused with InsufficientBuffer.
        readSize = parameterSize - 1;
        Expect(GdipGetEffectParameters(effect.get(), &readSize, read.data()) == InsufficientBuffer,
            "a short buffer was not refused");
    }
    // For every effect but red-eye, the bytes read back must equal the bytes set, byte for byte.
    if (set == Ok && !redEye) {
        Expect(parameterSize == given.size() && std::memcmp(read.data(), given.data(), given.size()) == 0,
            "the parameters read back differ from those set");
    }
    if (set == Ok && redEye) {
        RedEyeCorrectionParams record;
        // The read-back holds the record followed by the areas inline, so its size is the record
        // plus the count times a RECT.
        std::memcpy(&record, read.data(), sizeof record);
        Expect(record.numberOfAreas == areas.size() && parameterSize == sizeof record + areas.size() * sizeof(RECT),
            "the red-eye areas read back are not those set");
        Expect(
            areas.empty() || std::memcmp(read.data() + sizeof record, areas.data(), areas.size() * sizeof(RECT)) == 0,
            "the red-eye areas read back differ");
    }

    GpBitmap* bitmap = nullptr;
    // Flag bit 2 picks 24bppRGB over 32bppARGB, bit 1 applies within the region, and bit 4 asks
    // for aux data.
    const PixelFormat format = (flags & 2) ? PixelFormat24bppRGB : PixelFormat32bppARGB;
    Expect(GdipCreateBitmapFromScan0(7, 5, 0, format, nullptr, &bitmap) == Ok, "the bitmap could not be made");
    quillory::fuzz::ImageOwner owner(bitmap);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            GdipBitmapSetPixel(bitmap, x, y, 0x80000000u | static_cast<ARGB>(x * 0x250000 + y * 0x3100 + flags));
    }
    void* auxData = nullptr;
    // Preset to -1, so a size left unset fails the checks below.
    INT auxSize = -1;
    const GpStatus applied = GdipBitmapApplyEffect(
        bitmap, effect.get(), (flags & 1) ? &region : nullptr, (flags & 4) ? TRUE : FALSE, &auxData, &auxSize);
    Expect(isStatus(applied, Ok, InvalidParameter), "ApplyEffect answered " + std::to_string(applied));
    if (applied == Ok) {
        Expect((auxData == nullptr) == (auxSize == 0), "aux data and its size disagree");
        Expect(auxSize == 0 || auxSize == static_cast<INT>(sizeof(ColorLUTParams)), "aux data of an unknown size");
        if (auxData) {
            // Reading the last byte lets the sanitizer check that the aux buffer really spans
            // auxSize bytes.
            volatile std::uint8_t last = static_cast<const std::uint8_t*>(auxData)[auxSize - 1];
            (void)last;
        }
        GdipFree(auxData);
    }
    return 0;
}
