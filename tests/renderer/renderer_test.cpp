// The renderer's steps against the recording fake: what it asks the platform
// for, in which order, with which numbers.

#include "renderer.h"

#include "recording_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace quillory {
namespace {

using testing::RecordingFake;

// One ColorRefToArgb row: a value laid out as red in the low byte, then green, then blue, an
// alpha, and the ARGB number expected.
struct ColorCase {
    const char* why;
    ColorRef color;
    int alpha;
    std::uint32_t expected;
};

TEST(ColorRefToArgb, SwapsRedAndBlueAndSetsAlpha)
{
    // Example: 0x7D7DFF has red FF, green 7D and blue 7D, so with alpha 255 it becomes 0xFFFF7D7D;
    // in 0xAB123456 the top byte AB is dropped and alpha is put in its place, giving 0xFF563412.
    const ColorCase cases[] = {
        {"left background", 0x7D7DFF, 255, 0xFFFF7D7D},
        {"right background", 0x9BFFB7, 255, 0xFFB7FF9B},
        {"black becomes opaque black", 0x000000, 255, 0xFF000000},
        {"a set top byte is replaced", 0xAB123456, 255, 0xFF563412},
        {"alpha given", 0x0000FF, 0x80, 0x80FF0000},
        {"alpha zero", 0xFFFFFF, 0, 0x00FFFFFF},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ColorRefToArgb(row.color, row.alpha), row.expected) << row.why;
    EXPECT_EQ(ColorRefToArgb(0x7D7DFF), 0xFFFF7D7Du) << "alpha left out is 255";
}

// Fonts, texts and colours stay fixed and only the size changes: black text on the left, 0x0000FF
// (red) text on the right, and backgrounds 0x7D7DFF on the left and 0x9BFFB7 on the right.
Bytes RenderUnderFake(int width, int height)
{
    return RenderBackground(
        width, height, "Left Font", "Right Font", "左", "right", 0x000000, 0x0000FF, 0x7D7DFF, 0x9BFFB7);
}

TEST(RenderBackground, CallsThePlatformInTheRendererOrder)
{
    RecordingFake fake;
    RenderUnderFake(230, 320);
    // Only creations, deletions, fills, draws, setters and four named routines are kept, so
    // queries such as the image size calls do not take part in the order check.
    std::vector<std::string> drawing;
    for (const auto& name : fake.RoutinesCalled()) {
        if (name.starts_with("GdipCreate") || name.starts_with("GdipDelete") || name.starts_with("GdipFill") ||
            name.starts_with("GdipDraw") || name.starts_with("GdipSet") || name == "GdipGetImageGraphicsContext" ||
            name == "GdipSaveImageToStream" || name == "GdipDisposeImage")
            drawing.push_back(name);
    }
    // One brush is created with the left colour and then recoloured for the right half and for
    // each text; each font family is deleted as soon as its font is made; the format, fonts and
    // brush go before the graphics, and the bitmap is saved before it is disposed.
    const std::vector<std::string> expected = {
        "GdipCreateBitmapFromScan0",
        "GdipGetImageGraphicsContext",
        "GdipCreateSolidFill",
        "GdipFillRectangle",
        "GdipSetSolidFillColor",
        "GdipFillRectangle",
        "GdipCreateFontFamilyFromName",
        "GdipCreateFont",
        "GdipDeleteFontFamily",
        "GdipCreateFontFamilyFromName",
        "GdipCreateFont",
        "GdipDeleteFontFamily",
        "GdipCreateStringFormat",
        "GdipSetStringFormatAlign",
        "GdipSetStringFormatLineAlign",
        "GdipSetSolidFillColor",
        "GdipDrawString",
        "GdipSetSolidFillColor",
        "GdipDrawString",
        "GdipDeleteStringFormat",
        "GdipDeleteFont",
        "GdipDeleteFont",
        "GdipDeleteBrush",
        "GdipDisposeImage", // the decoration, which the fake let load
        "GdipDeleteGraphics",
        "GdipSaveImageToStream",
        "GdipDisposeImage",
    };
    // The decoration's draw sits between the brush's deletion and its dispose.
    auto withoutDecorationDraw = drawing;
    // The decoration's draw passes the filter because it starts with GdipDraw, so it is taken out
    // before the lists are compared.
    std::erase(withoutDecorationDraw, std::string("GdipDrawImageRectRect"));
    EXPECT_EQ(withoutDecorationDraw, expected);
}

TEST(RenderBackground, FillsHalvesAndPlacesTextsOneTenthDown)
{
    RecordingFake fake;
    RenderUnderFake(231, 500);

    // Argument 2 of a fill is its x, 4 its width and 5 its height: a width of 231 halves to 115 in
    // integers, so the halves cover columns 0 to 229.
    auto fills = fake.CallsTo("GdipFillRectangle");
    ASSERT_EQ(fills.size(), 2u);
    // An odd width leaves the last column to the bitmap's transparent black.
    EXPECT_EQ(fills[0].arguments[2].real, 0);
    EXPECT_EQ(fills[0].arguments[4].real, 115);
    EXPECT_EQ(fills[0].arguments[5].real, 500);
    EXPECT_EQ(fills[1].arguments[2].real, 115);
    EXPECT_EQ(fills[1].arguments[4].real, 115);

    // The brush starts with the left background; the three recolourings are the right background,
    // then the left text's black, then the right text's red.
    auto colors = fake.CallsTo("GdipSetSolidFillColor");
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(fake.CallsTo("GdipCreateSolidFill")[0].arguments[0].integer, 0xFFFF7D7D);
    EXPECT_EQ(colors[0].arguments[1].integer, 0xFFB7FF9B);
    EXPECT_EQ(colors[1].arguments[1].integer, 0xFF000000);
    EXPECT_EQ(colors[2].arguments[1].integer, 0xFFFF0000);

    auto texts = fake.CallsTo("GdipDrawString");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].arguments[1].text, u"左");
    EXPECT_EQ(texts[1].arguments[1].text, u"right");
    // 500 * 0.1 is worked out in double and then cast to float, so it matches the float the
    // renderer passes exactly.
    const float top = static_cast<float>(500 * 0.1);
    // Argument 4 of GdipDrawString is the layout rectangle, read as one GpRectF.
    auto left = texts[0].arguments[4].As<GpRectF>().at(0);
    auto right = texts[1].arguments[4].As<GpRectF>().at(0);
    EXPECT_EQ(left.X, 0);
    EXPECT_EQ(left.Y, top);
    EXPECT_EQ(left.Width, 115);
    EXPECT_EQ(left.Height, 500) << "the rectangle reaches past the bottom edge";
    EXPECT_EQ(right.X, 115);
    EXPECT_EQ(right.Y, top);

    // The format is created with trailing spaces measured, then centred across and aligned to the
    // top.
    auto format = fake.CallsTo("GdipCreateStringFormat").at(0);
    EXPECT_EQ(format.arguments[0].integer, StringFormatFlagsMeasureTrailingSpaces);
    EXPECT_EQ(fake.CallsTo("GdipSetStringFormatAlign").at(0).arguments[1].integer, StringAlignmentCenter);
    EXPECT_EQ(fake.CallsTo("GdipSetStringFormatLineAlign").at(0).arguments[1].integer, StringAlignmentNear);

    auto bitmap = fake.CallsTo("GdipCreateBitmapFromScan0").at(0);
    EXPECT_EQ(bitmap.arguments[0].integer, 231);
    EXPECT_EQ(bitmap.arguments[1].integer, 500);
    // The bitmap is made with the width and height as given, as 32-bit ARGB.
    EXPECT_EQ(bitmap.arguments[3].integer, PixelFormat32bppARGB);
}

TEST(RenderBackground, TextSizeScalesWithTheWidthInPoints)
{
    struct SizeCase {
        int width;
        double points;
    };
    // The three rows fit points = width × 70 / 1080: 230 gives 16100 / 1080 ≈ 14.907 and 1440
    // gives 93.333.
    for (const SizeCase row : {SizeCase{1080, 70.0}, SizeCase{230, 14.907}, SizeCase{1440, 93.333}}) {
        RecordingFake fake;
        // The height is kept at 100 to show that only the width sets the size.
        RenderUnderFake(row.width, 100);
        auto fonts = fake.CallsTo("GdipCreateFont");
        ASSERT_EQ(fonts.size(), 2u);
        for (const auto& font : fonts) {
            EXPECT_NEAR(font.arguments[1].real, row.points, 0.001) << "width " << row.width;
            EXPECT_EQ(font.arguments[2].integer, FontStyleRegular) << "regular";
            EXPECT_EQ(font.arguments[3].integer, UnitPoint) << "points";
        }
    }
}

TEST(RenderBackground, DecorationOfNoBytesDrawsAnEmptyRectangle)
{
    RecordingFake fake;
    // What the engine answers for a stream without bytes.
    fake.SetStatus("GdipLoadImageFromStream", OutOfMemory);
    fake.SetStatus("GdipGetImageWidth", InvalidParameter);
    fake.SetStatus("GdipGetImageHeight", InvalidParameter);
    RenderUnderFake(1080, 1920);
    auto draws = fake.CallsTo("GdipDrawImageRectRect");
    ASSERT_EQ(draws.size(), 1u);
    // Argument 1 is the image, and arguments 4 and 5 are the destination width and height; both
    // sizes are 0 because the size queries failed.
    EXPECT_EQ(draws[0].arguments[1].pointer, nullptr) << "no image was loaded";
    EXPECT_EQ(draws[0].arguments[4].real, 0);
    EXPECT_EQ(draws[0].arguments[5].real, 0);
}

TEST(RenderBackground, ReturnsWhatTheBmpEncoderWroteIntoTheStream)
{
    RecordingFake fake;
    const GUID bmpFormat = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const CLSID bmpEncoder = {0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    // The fake lists one encoder with a single record's worth of space, and the renderer must pass
    // that record's class id to the save.
    fake.on.GdipGetImageEncodersSize = [](UINT* count, UINT* size) {
        *count = 1;
        *size = sizeof(ImageCodecInfo);
        return GpStatus{Ok};
    };
    fake.on.GdipGetImageEncoders = [&](UINT, UINT, ImageCodecInfo* encoders) {
        encoders[0].Clsid = bmpEncoder;
        encoders[0].FormatID = bmpFormat;
        return GpStatus{Ok};
    };
    CLSID usedEncoder{};
    fake.on.GdipSaveImageToStream = [&](GpImage*, IStream* stream, const CLSID* encoder,
                                        const EncoderParameters* parameters) {
        usedEncoder = *encoder;
        // RenderBackground hands the encoder no parameter list.
        EXPECT_EQ(parameters, nullptr);
        const char file[] = "BM-file";
        // Seven bytes are written, without the string's terminating NUL, so the result must be
        // exactly "BM-file".
        stream->lpVtbl->Write(stream, file, 7, nullptr);
        return GpStatus{Ok};
    };
    Bytes bytes = RenderUnderFake(10, 10);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM-file");
    EXPECT_EQ(std::memcmp(&usedEncoder, &bmpEncoder, sizeof(CLSID)), 0);
}

// The built-in encoders as the platform lists them: each format's GUID
// differs from BMP's in Data1 only, and so does each encoder's class id.
GUID FormatGuid(std::uint32_t data1)
{
    return GUID{data1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}
CLSID EncoderClassId(std::uint32_t data1)
{
    return CLSID{data1, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

struct ListedEncoder {
    GUID format;
    CLSID encoder;
};

const ListedEncoder kEncoders[] = {
    {FormatGuid(0xB96B3CAB), EncoderClassId(0x557CF400)}, // BMP
    {FormatGuid(0xB96B3CAE), EncoderClassId(0x557CF401)}, // JPEG
    {FormatGuid(0xB96B3CB0), EncoderClassId(0x557CF402)}, // GIF
    {FormatGuid(0xB96B3CB1), EncoderClassId(0x557CF405)}, // TIFF
    {FormatGuid(0xB96B3CAF), EncoderClassId(0x557CF406)}, // PNG
};

// Lists `encoders` to whoever asks the fake.
void ListEncoders(RecordingFake& fake, std::vector<ListedEncoder> encoders)
{
    // The size reported is exactly `count` records, with no extra room after them.
    const auto count = static_cast<UINT>(encoders.size());
    fake.on.GdipGetImageEncodersSize = [count](UINT* listed, UINT* size) {
        *listed = count;
        *size = count * sizeof(ImageCodecInfo);
        return GpStatus{Ok};
    };
    // `encoders` is captured by copy, so the list outlives this call; each record is zeroed before
    // Clsid and FormatID are set, so its other fields stay empty.
    fake.on.GdipGetImageEncoders = [encoders](UINT, UINT, ImageCodecInfo* records) {
        for (std::size_t index = 0; index < encoders.size(); ++index) {
            records[index] = ImageCodecInfo{};
            records[index].Clsid = encoders[index].encoder;
            records[index].FormatID = encoders[index].format;
        }
        return GpStatus{Ok};
    };
}

// One quality entry as the renderer hands it over, copied at the call.
struct SeenParameter {
    GUID category{};
    ULONG numberOfValues = 0;
    ULONG type = 0;
    // Only the first four bytes of the entry's value are copied; an entry with no values or a null
    // value keeps 0 here.
    std::uint32_t firstValue = 0;
};

// `calls` counts the saves, and `hadParameters` records whether any list was passed at all.
struct SeenSave {
    int calls = 0;
    CLSID encoder{};
    bool hadParameters = false;
    std::vector<SeenParameter> parameters;
};

// Records what GdipSaveImageToStream was given and has it write `file`.
void SaveWrites(RecordingFake& fake, SeenSave& seen, std::string file, GpStatus status = Ok)
{
    // `seen` is captured by reference and must outlive every render that uses this fake; `file`
    // and `status` are captured by copy.
    fake.on.GdipSaveImageToStream = [&seen, file, status](GpImage*, IStream* stream, const CLSID* encoder,
                                        const EncoderParameters* list) {
        ++seen.calls;
        seen.encoder = *encoder;
        seen.hadParameters = list != nullptr;
        // A null list skips the loop, so `parameters` stays empty.
        for (UINT index = 0; list && index < list->Count; ++index) {
            const EncoderParameter& entry = list->Parameter[index];
            SeenParameter parameter{entry.Guid, entry.NumberOfValues, entry.Type, 0};
            if (entry.NumberOfValues > 0 && entry.Value)
                std::memcpy(&parameter.firstValue, entry.Value, sizeof parameter.firstValue);
            seen.parameters.push_back(parameter);
        }
        // The bytes are written even when `status` reports a failure, so the failure tests can
        // check that the renderer throws them away.
        stream->lpVtbl->Write(stream, file.data(), static_cast<ULONG>(file.size()), nullptr);
        return status;
    };
}

EncodedPicture RenderAsUnderFake(PictureFormat format)
{
    return RenderBackgroundAs(
        format, 10, 10, "Left Font", "Right Font", "左", "right", 0x000000, 0x0000FF, 0x7D7DFF, 0x9BFFB7);
}

bool SameGuid(const GUID& left, const GUID& right)
{
    // The GUIDs are compared byte for byte over the whole struct.
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

TEST(RenderBackgroundAs, EachFormatGoesToItsOwnEncoderAndOnlyJpegGetsAQuality)
{
    // The category the single JPEG entry must carry.
    const GUID quality = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
    struct Case {
        PictureFormat format;
        CLSID encoder;
        std::string file; // what the fake encoder writes, its signature first
    };
    const Case cases[] = {
        {PictureFormat::Bmp, EncoderClassId(0x557CF400), "BM-file"},
        {PictureFormat::Png, EncoderClassId(0x557CF406), std::string("\x89PNG\r\n\x1A\n-file", 13)},
        {PictureFormat::Jpeg, EncoderClassId(0x557CF401), "\xFF\xD8\xFF\xE0-file"},
        {PictureFormat::Gif, EncoderClassId(0x557CF402), "GIF89a-file"},
        {PictureFormat::Tiff, EncoderClassId(0x557CF405), std::string("II*\0-file", 9)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(FormatName(row.format));
        RecordingFake fake;
        ListEncoders(fake, {std::begin(kEncoders), std::end(kEncoders)});
        SeenSave seen;
        SaveWrites(fake, seen, row.file);
        const EncodedPicture picture = RenderAsUnderFake(row.format);
        EXPECT_TRUE(picture.drawn);
        EXPECT_EQ(picture.failure, "");
        EXPECT_EQ(std::string(picture.bytes.begin(), picture.bytes.end()), row.file);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_TRUE(SameGuid(seen.encoder, row.encoder));
        // Every format but JPEG is saved with a null parameter list.
        if (row.format != PictureFormat::Jpeg) {
            EXPECT_FALSE(seen.hadParameters) << "the encoder's own defaults";
            continue;
        }
        ASSERT_EQ(seen.parameters.size(), 1u);
        EXPECT_TRUE(SameGuid(seen.parameters[0].category, quality));
        EXPECT_EQ(seen.parameters[0].numberOfValues, 1u);
        EXPECT_EQ(seen.parameters[0].type, static_cast<ULONG>(EncoderParameterValueTypeLong));
        // JPEG gets one entry with one LONG value: a quality of 95.
        EXPECT_EQ(seen.parameters[0].firstValue, 95u);
    }
}

TEST(RenderBackgroundAs, BmpMakesTheCallsRenderBackgroundMakes)
{
    // A null format takes the RenderBackground path, so both paths run with the same fake set-up
    // and their routine lists can be compared in full.
    auto drawingAndSaving = [](PictureFormat* format) {
        RecordingFake fake;
        ListEncoders(fake, {std::begin(kEncoders), std::end(kEncoders)});
        SeenSave seen;
        SaveWrites(fake, seen, "BM-file");
        Bytes bytes;
        if (format) {
            bytes = RenderAsUnderFake(*format).bytes;
        } else {
            bytes = RenderBackground(
                10, 10, "Left Font", "Right Font", "左", "right", 0x000000, 0x0000FF, 0x7D7DFF, 0x9BFFB7);
        }
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BM-file");
        EXPECT_FALSE(seen.hadParameters);
        return fake.RoutinesCalled();
    };
    PictureFormat bmp = PictureFormat::Bmp;
    EXPECT_EQ(drawingAndSaving(&bmp), drawingAndSaving(nullptr));
}

TEST(RenderBackgroundAs, AFailedEncodingGivesNoBytesAndSaysWhy)
{
    struct Case {
        const char* why;
        PictureFormat format;
        bool tiffListed;
        GpStatus status;
        std::string file;
        const char* failure;
    };
    // Each failure names the format and, for a status, its name and number in brackets; the PNG
    // row writes bytes and still fails, and the JPEG row succeeds but writes BMP bytes, so both
    // must end with no bytes.
    const Case cases[] = {
        {"the encoder refuses", PictureFormat::Tiff, true, NotImplemented, "",
            "the TIFF encoder answered NotImplemented (6)"},
        {"no encoder is listed", PictureFormat::Tiff, false, InvalidParameter, "",
            "the imaging engine has no TIFF encoder"},
        {"a failed save leaves bytes behind", PictureFormat::Png, true, Win32Error, "\x89PNG",
            "the PNG encoder answered Win32Error (7)"},
        {"the encoder writes nothing", PictureFormat::Gif, true, Ok, "", "the GIF encoder wrote nothing"},
        {"the encoder writes another format", PictureFormat::Jpeg, true, Ok, "BM-file",
            "the JPEG encoder wrote no JPEG file"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        RecordingFake fake;
        std::vector<ListedEncoder> listed(std::begin(kEncoders), std::end(kEncoders));
        if (!row.tiffListed)
            std::erase_if(listed, [](const ListedEncoder& entry) { return entry.format.Data1 == 0xB96B3CB1; });
        ListEncoders(fake, listed);
        SeenSave seen;
        SaveWrites(fake, seen, row.file, row.status);
        const EncodedPicture picture = RenderAsUnderFake(row.format);
        EXPECT_TRUE(picture.drawn);
        EXPECT_TRUE(picture.bytes.empty());
        EXPECT_EQ(picture.failure, row.failure);
        // The decoration and the picture are both disposed on every failure path.
        EXPECT_EQ(fake.CallsTo("GdipDisposeImage").size(), 2u) << "the decoration and the picture are released";
    }
}

TEST(RenderBackgroundAs, NoBitmapMeansNoPictureAndNoEncoding)
{
    RecordingFake fake;
    ListEncoders(fake, {std::begin(kEncoders), std::end(kEncoders)});
    // Bitmap creation fails; the save is set to fail as well, but it must never be reached.
    fake.SetStatus("GdipCreateBitmapFromScan0", OutOfMemory);
    SeenSave seen;
    SaveWrites(fake, seen, "BM-file", InvalidParameter);
    const EncodedPicture picture = RenderAsUnderFake(PictureFormat::Png);
    EXPECT_FALSE(picture.drawn);
    EXPECT_TRUE(picture.bytes.empty());
    EXPECT_EQ(seen.calls, 0);
}

TEST(PictureFormat, FileNamesChooseTheirFormatInAnyCase)
{
    struct Case {
        const char* name;
        PictureFormat format;
    };
    // Only the last extension counts, in any case. No extension, an unknown one, a trailing dot, a
    // name that is only ".png", or ".png" on a directory part all fall back to BMP, while a path
    // with spaces and non-ASCII characters still ends in .png.
    const Case cases[] = {
        {"picture.png", PictureFormat::Png},
        {"picture.PNG", PictureFormat::Png},
        {"picture.jpg", PictureFormat::Jpeg},
        {"picture.JPEG", PictureFormat::Jpeg},
        {"picture.jPeG", PictureFormat::Jpeg},
        {"picture.gif", PictureFormat::Gif},
        {"picture.tif", PictureFormat::Tiff},
        {"picture.TIFF", PictureFormat::Tiff},
        {"picture.bmp", PictureFormat::Bmp},
        {"picture", PictureFormat::Bmp},
        {"picture.webp", PictureFormat::Bmp},
        {"picture.png.bak", PictureFormat::Bmp},
        {"picture.", PictureFormat::Bmp},
        {"shots.png/picture", PictureFormat::Bmp},
        {"/tmp/背景 #1.png", PictureFormat::Png},
        {".png", PictureFormat::Bmp},
        {"-", PictureFormat::Bmp},
        {"", PictureFormat::Bmp},
    };
    for (const Case& row : cases)
        EXPECT_EQ(FormatForFileName(row.name), row.format) << row.name;
}

TEST(PictureFormat, CommandLineNamesAreTheFiveFormats)
{
    struct Case {
        const char* text;
        std::optional<PictureFormat> format;
    };
    // Names match in any case and accept the short forms jpg and tif; a leading dot, a trailing
    // space, an empty text or an unknown name give nullopt.
    const Case cases[] = {
        {"bmp", PictureFormat::Bmp},
        {"png", PictureFormat::Png},
        {"jpeg", PictureFormat::Jpeg},
        {"jpg", PictureFormat::Jpeg},
        {"GIF", PictureFormat::Gif},
        {"tiff", PictureFormat::Tiff},
        {"tif", PictureFormat::Tiff},
        {"", std::nullopt},
        {".png", std::nullopt},
        {"webp", std::nullopt},
        {"png ", std::nullopt},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ParseFormatName(row.text), row.format) << row.text;
}

} // namespace
} // namespace quillory
