// The effects that map each channel through a lookup table: brightness and
// contrast, levels, colour balance, colour curves and the caller's own
// tables. Their tables are what a caller asking for auxiliary data receives.

#include "core/enumerations.h"
#include "effects/channel_curve.h"
#include "effects/effect_catalog.h"
#include "effects/record_effect.h"

#include <cmath>

namespace engine {

namespace {

bool within(INT value, INT lowest, INT highest)
{
    return value >= lowest && value <= highest;
}

class BrightnessContrastEffect final : public TableEffect<BrightnessContrastParams> {
public:
    BrightnessContrastEffect() : TableEffect({0, 0}) { }

private:
    bool accepts(const BrightnessContrastParams& record) const override
    {
        return within(record.brightnessLevel, -255, 255) && within(record.contrastLevel, -100, 100);
    }

    // Brightness shifts every colour channel, then contrast stretches it
    // about the middle; alpha stays.
    ColorLUTParams tables() const override
    {
        ColorLUTParams result = identityTables();
        const auto curve = [&](double value) {
            return contrasted(value + record().brightnessLevel, record().contrastLevel);
        };
        fillTable(result.lutB, curve);
        fillTable(result.lutG, curve);
        fillTable(result.lutR, curve);
        return result;
    }
};

class LevelsEffect final : public TableEffect<LevelsParams> {
public:
    LevelsEffect() : TableEffect({100, 0, 0}) { }

private:
    bool accepts(const LevelsParams& record) const override
    {
        return within(record.highlight, 0, 100) && within(record.midtone, -100, 100) && within(record.shadow, 0, 100);
    }

    // Values at or above `highlight` percent become white and values at or
    // below `shadow` percent black, the rest stretched between; the midtone
    // then bends the middle (100 lightens as a gamma of 1/2, -100 darkens
    // as a gamma of 2). A highlight at or under the shadow leaves a
    // threshold at the shadow.
    ColorLUTParams tables() const override
    {
        const double white = record().highlight * 255.0 / 100.0;
        const double black = record().shadow * 255.0 / 100.0;
        const double exponent = std::exp2(-record().midtone / 100.0);
        const auto curve = [&](double value) {
            if (white <= black)
                return value >= black ? 255.0 : 0.0;
            return gammaCurve(std::clamp((value - black) / (white - black), 0.0, 1.0) * 255.0, exponent);
        };
        ColorLUTParams result = identityTables();
        fillTable(result.lutB, curve);
        fillTable(result.lutG, curve);
        fillTable(result.lutR, curve);
        return result;
    }
};

// Moves a channel toward full intensity by `level` percent of what it lacks,
// or toward zero by -`level` percent of what it has.
double balanced(double value, int level)
{
    return level >= 0 ? value + (255.0 - value) * level / 100.0 : value + value * level / 100.0;
}

class ColorBalanceEffect final : public TableEffect<ColorBalanceParams> {
public:
    ColorBalanceEffect() : TableEffect({0, 0, 0}) { }

private:
    bool accepts(const ColorBalanceParams& record) const override
    {
        return within(record.cyanRed, -100, 100) && within(record.magentaGreen, -100, 100) &&
            within(record.yellowBlue, -100, 100);
    }

    // Each pair of opposites acts on one channel: more red is less cyan,
    // more green less magenta, more blue less yellow.
    ColorLUTParams tables() const override
    {
        ColorLUTParams result = identityTables();
        fillTable(result.lutR, [&](double value) { return balanced(value, record().cyanRed); });
        fillTable(result.lutG, [&](double value) { return balanced(value, record().magentaGreen); });
        fillTable(result.lutB, [&](double value) { return balanced(value, record().yellowBlue); });
        return result;
    }
};

class ColorCurveEffect final : public TableEffect<ColorCurveParams> {
public:
    ColorCurveEffect() : TableEffect({AdjustExposure, CurveChannelAll, 0}) { }

private:
    bool accepts(const ColorCurveParams& record) const override
    {
        if (!isMember<enumeration::CurveAdjustments>(record.adjustment) ||
            !isMember<enumeration::CurveChannel>(record.channel))
            return false;
        switch (record.adjustment) {
        case AdjustExposure:
        case AdjustDensity:
            return within(record.adjustValue, -255, 255);
        case AdjustWhiteSaturation:
        case AdjustBlackSaturation:
            return within(record.adjustValue, 0, 255);
        default:
            return within(record.adjustValue, -100, 100);
        }
    }

    // The value of `value` on the curve the adjustment describes.
    double curve(double value) const
    {
        const int level = record().adjustValue;
        switch (record().adjustment) {
        case AdjustExposure:
            // An exposure of 85 doubles the light, as one photographic stop.
            return value * std::exp2(level / 85.0);
        case AdjustDensity:
            // Denser film gives a lighter print: 255 is a gamma of 1/4.
            return gammaCurve(value, std::exp2(-level / 127.5));
        case AdjustContrast:
            return contrasted(value, level);
        case AdjustHighlight: {
            if (value <= 128.0)
                return value;
            const double weight = (value - 128.0) / 127.0;
            return value + weight * (level >= 0 ? 255.0 - value : value - 128.0) * level / 100.0;
        }
        case AdjustShadow: {
            if (value >= 128.0)
                return value;
            const double weight = (128.0 - value) / 128.0;
            return value + weight * (level >= 0 ? 128.0 - value : value) * level / 100.0;
        }
        case AdjustMidtone:
            return gammaCurve(value, std::exp2(-level / 100.0));
        case AdjustWhiteSaturation:
            // Values up to the white point spread over the whole range.
            return level == 0 ? (value > 0 ? 255.0 : 0.0) : value * 255.0 / level;
        case AdjustBlackSaturation:
            // Values from the black point up spread over the whole range.
            return level == 255 ? (value >= 255 ? 255.0 : 0.0) : (value - level) * 255.0 / (255.0 - level);
        default:
            return value;
        }
    }

    ColorLUTParams tables() const override
    {
        ColorLUTParams result = identityTables();
        const auto adjusted = [&](double value) { return curve(value); };
        const CurveChannel channel = record().channel;
        if (channel == CurveChannelAll || channel == CurveChannelRed)
            fillTable(result.lutR, adjusted);
        if (channel == CurveChannelAll || channel == CurveChannelGreen)
            fillTable(result.lutG, adjusted);
        if (channel == CurveChannelAll || channel == CurveChannelBlue)
            fillTable(result.lutB, adjusted);
        return result;
    }
};

class ColorLUTEffect final : public TableEffect<ColorLUTParams> {
public:
    ColorLUTEffect() : TableEffect(identityTables()) { }

private:
    // Every byte is a table entry.
    bool accepts(const ColorLUTParams&) const override { return true; }

    ColorLUTParams tables() const override { return record(); }
};

} // namespace

template <> std::unique_ptr<Effect> makeEffectFor<BrightnessContrastParams>()
{
    return std::make_unique<BrightnessContrastEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<LevelsParams>()
{
    return std::make_unique<LevelsEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<ColorBalanceParams>()
{
    return std::make_unique<ColorBalanceEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<ColorCurveParams>()
{
    return std::make_unique<ColorCurveEffect>();
}

template <> std::unique_ptr<Effect> makeEffectFor<ColorLUTParams>()
{
    return std::make_unique<ColorLUTEffect>();
}

} // namespace engine
