#include "renderer.h"

#include "bitmap.h"
#include "font.h"
#include "graphics.h"
#include "image.h"
#include "solid_brush.h"
#include "status_kit.h"
#include "string_format.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace quillory {
namespace {

// The reference width: at 1080 pixels the text is 70 points.
constexpr double ReferenceWidth = 1080.0;
constexpr double ReferenceEmSize = 70.0;

// The picture drawn at the centre of the background, scaled with the text.
// The program ships none: decoding nothing fails, so nothing is drawn and the
// picture stays exactly the two columns and their texts.
Bytes CenterDecoration()
{
    return {};
}

void DrawCenterDecoration(Graphics& context, int half, int height, float scale)
{
    Image decoration;
    decoration.LoadFromBytes(CenterDecoration());
    auto width = static_cast<std::int32_t>(decoration.GetWidth() * scale);
    auto tall = static_cast<std::int32_t>(decoration.GetHeight() * scale);
    context.DrawImageRect(decoration, static_cast<float>(half - width / 2.0),
        static_cast<float>(0.4 * height - tall / 2.0), static_cast<float>(width), static_cast<float>(tall), UnitPixel);
    decoration.Dispose();
}

} // namespace

std::uint32_t ColorRefToArgb(ColorRef color, int alpha)
{
    std::uint32_t red = color & 0xFF;
    std::uint32_t green = (color >> 8) & 0xFF;
    std::uint32_t blue = (color >> 16) & 0xFF;
    return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | (red << 16) | (green << 8) | blue;
}

namespace {

// Draws the background into `picture`, made here at width x height. False
// when the bitmap could not be made, so that there is no picture at all.
bool DrawBackground(Bitmap& picture, int width, int height, const std::string& leftFontName,
    const std::string& rightFontName, const std::string& leftText, const std::string& rightText, ColorRef leftTextColor,
    ColorRef rightTextColor, ColorRef leftBackgroundColor, ColorRef rightBackgroundColor)
{
    const auto half = static_cast<int>(width / 2.0);
    const auto scale = static_cast<float>(width / ReferenceWidth);
    const auto emSize = static_cast<float>(scale * ReferenceEmSize);
    const auto columnWidth = static_cast<float>(half);
    const auto pictureHeight = static_cast<float>(height);
    const auto textTop = static_cast<float>(height * 0.1);

    // Every step runs whatever the one before it answered: a failed step
    // leaves its part of the picture plain, and only the encoded bytes count.
    const bool created = picture.Create(width, height, PixelFormat32bppARGB);
    Graphics context;
    context.GetImageContext(picture);

    SolidBrush brush;
    brush.Create(ColorRefToArgb(leftBackgroundColor));
    context.FillRectangle(brush, 0, 0, columnWidth, pictureHeight);
    brush.SetColor(ColorRefToArgb(rightBackgroundColor));
    context.FillRectangle(brush, columnWidth, 0, columnWidth, pictureHeight);

    Font leftFont;
    leftFont.CreateFromFamilyName(leftFontName, emSize, FontStyleRegular, UnitPoint);
    Font rightFont;
    rightFont.CreateFromFamilyName(rightFontName, emSize, FontStyleRegular, UnitPoint);

    StringFormat format;
    format.Create(StringFormatFlagsMeasureTrailingSpaces, 0);
    format.SetAlign(StringAlignmentCenter);
    format.SetLineAlign(StringAlignmentNear);

    brush.SetColor(ColorRefToArgb(leftTextColor));
    context.DrawString(leftText, leftFont, brush, RectF{0, textTop, columnWidth, pictureHeight}, &format);
    brush.SetColor(ColorRefToArgb(rightTextColor));
    context.DrawString(rightText, rightFont, brush, RectF{columnWidth, textTop, columnWidth, pictureHeight}, &format);

    format.Delete();
    leftFont.Delete();
    rightFont.Delete();
    brush.Delete();

    DrawCenterDecoration(context, half, height, scale);

    context.Delete();
    return created;
}

// The category of the encoder parameter that sets JPEG quality.
constexpr const char* QualityParameter = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";

// The quality parameter as the JPEG encoder takes it: one Long value.
EncoderParameterSet QualityParameters(std::uint32_t quality)
{
    EncoderParameterItem item;
    item.Guid = QualityParameter;
    item.NumberOfValues = 1;
    item.Type = EncoderParameterValueTypeLong;
    item.Value.resize(sizeof(std::uint32_t));
    std::memcpy(item.Value.data(), &quality, sizeof quality);
    EncoderParameterSet set;
    set.Count = 1;
    set.Parameters.push_back(std::move(item));
    return set;
}

// Whether `bytes` begin as a file of `format` does.
bool StartsAsFormat(const Bytes& bytes, PictureFormat format)
{
    auto startsWith = [&bytes](std::string_view signature) {
        return bytes.size() >= signature.size() &&
            std::equal(signature.begin(), signature.end(), bytes.begin(),
                [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
    };
    using namespace std::string_view_literals;
    switch (format) {
    case PictureFormat::Bmp:
        return startsWith("BM"sv);
    case PictureFormat::Png:
        return startsWith("\x89PNG\r\n\x1A\n"sv);
    case PictureFormat::Jpeg:
        return startsWith("\xFF\xD8\xFF"sv);
    case PictureFormat::Gif:
        return startsWith("GIF87a"sv) || startsWith("GIF89a"sv);
    case PictureFormat::Tiff:
        return startsWith("II*\0"sv) || startsWith("MM\0*"sv);
    }
    return false;
}

// The name of a status the imaging engine answered, with its number.
std::string DescribeStatus(std::int32_t status)
{
    switch (status) {
#define QUILLORY_STATUS(value, name)                                                                                   \
    case value:                                                                                                        \
        return #name " (" #value ")";
#include <gdiplus/status_codes.def>
#undef QUILLORY_STATUS
    }
    return "status " + std::to_string(status);
}

// Encodes `picture` in `format`. Empty, with `failure` saying why, when the
// engine has no encoder for it, the encoder failed, or what it wrote is not a
// file of that format.
Bytes EncodePicture(Image& picture, PictureFormat format, std::string& failure)
{
    const std::string name = FormatName(format);
    const std::string identifier = FormatIdentifier(format);
    std::optional<EncoderParameterSet> parameters;
    if (format == PictureFormat::Jpeg) {
        parameters = QualityParameters(kJpegExportQuality);
    }
    Bytes encoded = picture.SaveToBytes(identifier, parameters ? &*parameters : nullptr);
    if (encoded.empty()) {
        const std::int32_t status = LastStatus;
        // Asked only now, so that a working export enumerates the encoders once.
        if (status == Ok) {
            failure = "the " + name + " encoder wrote nothing";
        } else if (FindEncoderClsid(identifier).empty()) {
            failure = "the imaging engine has no " + name + " encoder";
        } else {
            failure = "the " + name + " encoder answered " + DescribeStatus(status);
        }
        return {};
    }
    if (!StartsAsFormat(encoded, format)) {
        failure = "the " + name + " encoder wrote no " + name + " file";
        return {};
    }
    return encoded;
}

} // namespace

Bytes RenderBackground(int width, int height, const std::string& leftFontName, const std::string& rightFontName,
    const std::string& leftText, const std::string& rightText, ColorRef leftTextColor, ColorRef rightTextColor,
    ColorRef leftBackgroundColor, ColorRef rightBackgroundColor)
{
    Bitmap picture;
    DrawBackground(picture, width, height, leftFontName, rightFontName, leftText, rightText, leftTextColor,
        rightTextColor, leftBackgroundColor, rightBackgroundColor);
    Bytes encoded = picture.SaveToBytes(BmpFormatText);
    picture.Dispose();
    return encoded;
}

EncodedPicture RenderBackgroundAs(PictureFormat format, int width, int height, const std::string& leftFontName,
    const std::string& rightFontName, const std::string& leftText, const std::string& rightText, ColorRef leftTextColor,
    ColorRef rightTextColor, ColorRef leftBackgroundColor, ColorRef rightBackgroundColor)
{
    EncodedPicture result;
    Bitmap picture;
    result.drawn = DrawBackground(picture, width, height, leftFontName, rightFontName, leftText, rightText,
        leftTextColor, rightTextColor, leftBackgroundColor, rightBackgroundColor);
    if (result.drawn) {
        result.bytes = EncodePicture(picture, format, result.failure);
    }
    picture.Dispose();
    return result;
}

} // namespace quillory
