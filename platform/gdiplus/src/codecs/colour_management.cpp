#include "codecs/colour_management.h"

#include "core/failure.h"
#include "image/bitmap.h"

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

// Little CMS's objects, each released with its own function. Every call
// runs in a context of its own, so nothing is shared between threads and
// the library's messages go nowhere.
struct ContextRelease {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextRelease>;

struct ProfileRelease {
    void operator()(cmsHPROFILE profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileRelease>;

struct TransformRelease {
    void operator()(cmsHTRANSFORM transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformRelease>;

void silence(cmsContext, cmsUInt32Number, const char*)
{
}

// Straight ARGB words lie in memory as B, G, R, A.
constexpr cmsUInt32Number ArgbWords = TYPE_BGRA_8;

// How the pixels of one bitmap change: for an RGB profile a transform,
// run on the stored rows when the format is one Little CMS reads and on
// straight ARGB words otherwise; for a grey profile the sRGB colour of
// each of the 256 grey levels.
struct Conversion {
    Transform rowTransform;                                    // the format's own rows; null when none fits
    Transform wordTransform;                                   // straight ARGB words
    std::array<std::array<std::uint8_t, 3>, 256> greyLevels{}; // R, G, B
    bool grey = false;

    void convertWords(ARGB* words, std::size_t count) const
    {
        if (!grey) {
            cmsDoTransform(wordTransform.get(), words, words, static_cast<cmsUInt32Number>(count));
            return;
        }
        // A grey picture's channels are equal; each takes its own
        // channel's part of the level's colour.
        for (std::size_t index = 0; index < count; ++index) {
            const ARGB word = words[index];
            const auto& red = greyLevels[(word >> 16) & 0xFF];
            const auto& green = greyLevels[(word >> 8) & 0xFF];
            const auto& blue = greyLevels[word & 0xFF];
            words[index] = (word & 0xFF000000u) | ARGB{red[0]} << 16 | ARGB{green[1]} << 8 | blue[2];
        }
    }
};

// The Little CMS layout of a format's own rows, alpha copied as it is; 0
// for formats converted through ARGB words.
cmsUInt32Number rowLayout(PixelFormat format)
{
    switch (format) {
    case PixelFormat24bppRGB:
        return TYPE_BGR_8;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
        return TYPE_BGRA_8;
    case PixelFormat48bppRGB:
        return TYPE_BGR_16;
    case PixelFormat64bppARGB:
        return TYPE_BGRA_16;
    default:
        return 0;
    }
}

// Builds the conversion from `source` to sRGB for `format`; false when
// Little CMS cannot make one.
bool prepare(cmsContext context, cmsHPROFILE source, PixelFormat format, Conversion& conversion)
{
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb)
        return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(source);
    if (space == cmsSigGrayData) {
        const Transform levels(cmsCreateTransformTHR(
            context, source, TYPE_GRAY_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
        if (!levels)
            return false;
        std::array<std::uint8_t, 256> grey{};
        for (unsigned level = 0; level < grey.size(); ++level)
            grey[level] = static_cast<std::uint8_t>(level);
        cmsDoTransform(levels.get(), grey.data(), conversion.greyLevels.data(), grey.size());
        conversion.grey = true;
        return true;
    }
    if (space != cmsSigRgbData)
        return false;
    constexpr cmsUInt32Number Flags = cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE;
    conversion.wordTransform.reset(
        cmsCreateTransformTHR(context, source, ArgbWords, srgb.get(), ArgbWords, INTENT_PERCEPTUAL, Flags));
    if (!conversion.wordTransform)
        return false;
    if (const cmsUInt32Number layout = rowLayout(format)) {
        conversion.rowTransform.reset(
            cmsCreateTransformTHR(context, source, layout, srgb.get(), layout, INTENT_PERCEPTUAL, Flags));
        if (!conversion.rowTransform)
            return false;
    }
    return true;
}

void convertPixels(Bitmap& bitmap, const Conversion& conversion)
{
    PixelSurface& surface = bitmap.surface();
    const int width = surface.width();
    if (surface.format().indexed()) {
        Palette palette = surface.palette();
        conversion.convertWords(palette.entries.data(), palette.entries.size());
        surface.setPalette(std::move(palette));
        return;
    }
    if (conversion.rowTransform) {
        for (int y = 0; y < surface.height(); ++y) {
            std::uint8_t* row = surface.writableRow(y).data();
            cmsDoTransform(conversion.rowTransform.get(), row, row, static_cast<cmsUInt32Number>(width));
        }
        return;
    }
    std::vector<ARGB> words(static_cast<std::size_t>(width));
    for (int y = 0; y < surface.height(); ++y) {
        surface.readPixels(y, 0, width, words.data());
        conversion.convertWords(words.data(), words.size());
        surface.writePixels(y, 0, width, words.data());
    }
}

} // namespace

GpStatus convertToSrgb(Bitmap& bitmap)
{
    if (bitmap.locked())
        return fail(WrongState);
    const StoredProperty* embedded = bitmap.propertyItems().find(IccProfileTag);
    if (!embedded || embedded->value.empty() || embedded->value.size() > UINT32_MAX)
        return Ok;
    const Context context(cmsCreateContext(nullptr, nullptr));
    if (!context)
        return fail(OutOfMemory);
    cmsSetLogErrorHandlerTHR(context.get(), silence);
    const Profile source(cmsOpenProfileFromMemTHR(
        context.get(), embedded->value.data(), static_cast<cmsUInt32Number>(embedded->value.size())));
    if (!source)
        return Ok;
    Conversion conversion;
    if (!prepare(context.get(), source.get(), bitmap.pixelFormat(), conversion))
        return Ok;
    convertPixels(bitmap, conversion);
    for (const PROPID tag : {IccProfileTag, IccProfileDescriptorTag}) {
        if (bitmap.propertyItems().find(tag))
            bitmap.propertyItems().remove(tag);
    }
    return Ok;
}

} // namespace engine
