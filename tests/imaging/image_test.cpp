// Image: loading from bytes through its load stream, releasing, the size and
// format getters, and encoding into bytes.

#include "image.h"

#include "conversions.h"
#include "encoder_listing.h"
#include "fake_fixture.h"

#include <win32/win32.h>

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;

const char* const BmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
const char* const ZeroGuidText = "{00000000-0000-0000-0000-000000000000}";
const Bytes Encoded = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36};

struct ImageProbe : Image {
    MemoryStream& Stream() { return LoadStream; }
    Handle Class() const { return ClassHandle; }
};

Bytes ReadAll(IStream* stream)
{
    Bytes read(256, 0);
    ULONG count = 0;
    if (!stream || stream->lpVtbl->Read(stream, read.data(), static_cast<ULONG>(read.size()), &count) != S_OK)
        return {};
    read.resize(count);
    return read;
}

void WriteAll(IStream* stream, const Bytes& bytes)
{
    ULONG written = 0;
    stream->lpVtbl->Write(stream, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}

using ImageTest = FakeTest;

TEST_F(ImageTest, LoadFromBytesHandsThePlatformAStreamOverACopyAndTakesTheHandle)
{
    struct Case {
        bool useIcm;
        const char* routine;
    };
    for (const auto& each : {Case{false, "GdipLoadImageFromStream"}, Case{true, "GdipLoadImageFromStreamICM"}}) {
        SCOPED_TRACE(each.routine);
        fake.ClearCalls();
        Bytes streamed;
        const auto load = [&streamed](IStream* stream, GpImage** image) {
            streamed = ReadAll(stream);
            *image = reinterpret_cast<GpImage*>(0xA11);
            return GpStatus{Ok};
        };
        fake.on.GdipLoadImageFromStream = load;
        fake.on.GdipLoadImageFromStreamICM = load;

        ImageProbe image;
        Bytes data = Encoded;
        EXPECT_TRUE(image.LoadFromBytes(data, each.useIcm));
        EXPECT_EQ(LastStatus, Ok);
        EXPECT_EQ(streamed, Encoded);
        const auto call = OnlyCall(each.routine);
        EXPECT_EQ(call.arguments[0].pointer, image.Stream().GetStream());
        EXPECT_EQ(image.GetNativeHandle(), FakeHandle(0xA11));
        EXPECT_EQ(image.Class(), FakeHandle(0xA11));

        // The platform keeps reading the stream, which holds its own copy.
        data.assign(data.size(), 0);
        data.clear();
        EXPECT_EQ(image.Stream().ToBytes(), Encoded);
        EXPECT_EQ(fake.Calls().size(), 1u);
    }
}

TEST_F(ImageTest, AFailedLoadReturnsFalseAndTakesWhateverThePlatformWrote)
{
    struct Case {
        const char* why;
        Handle written;
    };
    for (const auto& each : {Case{"nothing written: the object stays empty", nullptr},
             Case{"a handle written despite the failure is taken", FakeHandle(0xB0)}}) {
        SCOPED_TRACE(each.why);
        fake.on.GdipLoadImageFromStream = [&each](IStream*, GpImage** image) {
            if (each.written)
                *image = static_cast<GpImage*>(each.written);
            return GpStatus{UnknownImageFormat};
        };
        ImageProbe image;
        EXPECT_FALSE(image.LoadFromBytes({}));
        EXPECT_EQ(LastStatus, UnknownImageFormat);
        EXPECT_EQ(image.GetNativeHandle(), each.written);
        EXPECT_EQ(image.Class(), each.written);
        image.SetNativeHandle(nullptr);
    }
}

TEST_F(ImageTest, EmptyBytesStillReachThePlatformAsAnEmptyStream)
{
    Bytes streamed = {1};
    IStream* passed = nullptr;
    fake.on.GdipLoadImageFromStream = [&](IStream* stream, GpImage**) {
        passed = stream;
        streamed = ReadAll(stream);
        return GpStatus{InvalidParameter};
    };
    Image image;
    EXPECT_FALSE(image.LoadFromBytes({}));
    EXPECT_NE(passed, nullptr);
    EXPECT_TRUE(streamed.empty());
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
}

TEST_F(ImageTest, DisposeClosesTheLoadStreamThenReleasesTheImage)
{
    ImageProbe image;
    image.LoadFromBytes(Encoded);
    const Handle handle = image.GetNativeHandle();
    const HGLOBAL block = image.Stream().GetHGlobal();
    ASSERT_EQ(GlobalSize(block), Encoded.size());

    fake.on.GdipDisposeImage = [&](GpImage*) {
        EXPECT_EQ(GlobalSize(block), 0u) << "the stream is closed before the image goes";
        return GpStatus{Ok};
    };
    EXPECT_TRUE(image.Dispose());
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDisposeImage"), 0), handle);
    EXPECT_EQ(image.Stream().GetStream(), nullptr);
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
}

TEST_F(ImageTest, OneCallOperations)
{
    // A refusing platform that still wrote a value does not make it a size, a
    // format or a record.
    fake.SetOutput<UINT>("GdipGetImageWidth", 300);
    fake.SetOutput<UINT>("GdipGetImageHeight", 200);
    fake.SetOutput<GUID>("GdipGetImageRawFormat", BmpFormatGuid);
    fake.SetOutput<GpImageType>("GdipGetImageType", ImageTypeMetafile);
    fake.SetOutput<REAL>("GdipGetImageHorizontalResolution", 72.5f);
    fake.SetOutput<REAL>("GdipGetImageVerticalResolution", 300.25f);
    fake.SetOutput<UINT>("GdipGetImageFlags", ImageFlagsHasAlpha | ImageFlagsHasRealDPI);
    fake.SetOutput<PixelFormat>("GdipGetImagePixelFormat", PixelFormat24bppRGB);
    fake.on.GdipGetImageDimension = [this](GpImage*, REAL* width, REAL* height) {
        *width = 640.5f;
        *height = 0.25f;
        return fake.StatusFor("GdipGetImageDimension");
    };
    fake.on.GdipGetImageBounds = [this](GpImage*, GpRectF* bounds, GpUnit* unit) {
        *bounds = {-1.5f, 2.0f, 640.5f, 480.0f};
        *unit = UnitPixel;
        return fake.StatusFor("GdipGetImageBounds");
    };

    Image image;
    image.SetNativeHandle(FakeHandle(0x1D));
    const Handle held = FakeHandle(0x1D);
    const auto any = ExpectedArgument::Any();
    Image loaded[6];
    Image cloned[2];
    const Bytes wideName = {'a', 0, '.', 0, 'g', 0, 'i', 0, 'f', 0, 0, 0, 'x', 0};

    const auto width = [&] { return std::uint64_t{image.GetWidth()}; };
    const auto height = [&] { return std::uint64_t{image.GetHeight()}; };
    const auto format = [&] { return image.GetRawFormat(); };
    const auto type = [&] { return std::uint64_t(image.GetType()); };
    const auto horizontal = [&] { return double{image.GetHorizontalResolution()}; };
    const auto vertical = [&] { return double{image.GetVerticalResolution()}; };
    const auto flags = [&] { return std::uint64_t{image.GetFlags()}; };
    const auto pixelFormat = [&] { return std::uint64_t(image.GetPixelFormat()); };
    const auto dimension = [&] {
        const SizeF size = image.GetDimension();
        return std::vector<double>{size.Width, size.Height};
    };
    // The status comes first, then the rectangle and the unit as written.
    const auto bounds = [&] {
        RectF rectangle{};
        GpUnit unit = UnitWorld;
        const GpStatus status = image.GetBounds(rectangle, unit);
        return std::vector<double>{
            double(status), rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height, double(unit)};
    };
    RunTable({
        {"Dispose", [&] { return loaded[5].SetNativeHandle(FakeHandle(0xD5)), loaded[5].Dispose(); },
            "GdipDisposeImage", {FakeHandle(0xD5)}, Ok, true},
        {"LoadFromFile", [&] { return loaded[0].LoadFromFile("photo \xC3\xA9.png"); }, "GdipLoadImageFromFile",
            {u"photo \u00E9.png", any}, Ok, true},
        {"LoadFromFile with colour management", [&] { return loaded[1].LoadFromFile("a.gif", true); },
            "GdipLoadImageFromFileICM", {u"a.gif", any}, Ok, true},
        {"LoadFromFile of an empty name: the empty text, not null", [&] { return loaded[2].LoadFromFile(""); },
            "GdipLoadImageFromFile", {u"", any}, FileNotFound, false},
        {"LoadFromFileWide: the platform reads to the first zero unit",
            [&] { return loaded[3].LoadFromFileWide(wideName, true); }, "GdipLoadImageFromFileICM", {u"a.gif", any}, Ok,
            true},
        {"LoadFromFileWide of empty Bytes passes null for the platform to refuse",
            [&] { return loaded[4].LoadFromFileWide({}); }, "GdipLoadImageFromFile", {nullptr, any}, InvalidParameter,
            false},
        {"Clone", [&] { return image.Clone(cloned[0]); }, "GdipCloneImage", {held, any}, Ok, true},
        {"Clone refused", [&] { return image.Clone(cloned[1]); }, "GdipCloneImage", {held, any}, OutOfMemory, false},
        {"GetType", type, "GdipGetImageType", {held, any}, Ok, std::uint64_t{ImageTypeMetafile}},
        {"GetType", type, "GdipGetImageType", {held, any}, InvalidParameter, std::uint64_t{ImageTypeUnknown}},
        {"GetDimension", dimension, "GdipGetImageDimension", {held, any, any}, Ok, std::vector<double>{640.5, 0.25}},
        {"GetDimension", dimension, "GdipGetImageDimension", {held, any, any}, ObjectBusy, std::vector<double>{0, 0}},
        {"GetBounds", bounds, "GdipGetImageBounds", {held, any, any}, Ok,
            std::vector<double>{Ok, -1.5, 2, 640.5, 480, UnitPixel}},
        {"GetBounds answers the status itself, outputs as written", bounds, "GdipGetImageBounds", {held, any, any},
            GenericError, std::vector<double>{GenericError, -1.5, 2, 640.5, 480, UnitPixel}},
        {"GetWidth", width, "GdipGetImageWidth", {held, any}, Ok, std::uint64_t{300}},
        {"GetHeight", height, "GdipGetImageHeight", {held, any}, Ok, std::uint64_t{200}},
        {"GetWidth", width, "GdipGetImageWidth", {held, any}, InvalidParameter, std::uint64_t{0}},
        {"GetHeight", height, "GdipGetImageHeight", {held, any}, ObjectBusy, std::uint64_t{0}},
        {"GetHorizontalResolution", horizontal, "GdipGetImageHorizontalResolution", {held, any}, Ok, 72.5},
        {"GetHorizontalResolution", horizontal, "GdipGetImageHorizontalResolution", {held, any}, InvalidParameter, 0.0},
        {"GetVerticalResolution", vertical, "GdipGetImageVerticalResolution", {held, any}, Ok, 300.25},
        {"GetVerticalResolution", vertical, "GdipGetImageVerticalResolution", {held, any}, Win32Error, 0.0},
        {"GetFlags", flags, "GdipGetImageFlags", {held, any}, Ok,
            std::uint64_t{ImageFlagsHasAlpha | ImageFlagsHasRealDPI}},
        {"GetFlags", flags, "GdipGetImageFlags", {held, any}, InvalidParameter, std::uint64_t{0}},
        {"GetRawFormat", format, "GdipGetImageRawFormat", {held, any}, Ok, std::string(BmpFormat)},
        {"GetRawFormat", format, "GdipGetImageRawFormat", {held, any}, InvalidParameter, std::string(ZeroGuidText)},
        {"GetPixelFormat", pixelFormat, "GdipGetImagePixelFormat", {held, any}, Ok, std::uint64_t{PixelFormat24bppRGB}},
        {"GetPixelFormat", pixelFormat, "GdipGetImagePixelFormat", {held, any}, OutOfMemory,
            std::uint64_t{PixelFormatUndefined}},
    });
    EXPECT_EQ(loaded[5].GetNativeHandle(), nullptr);
    EXPECT_NE(loaded[0].GetNativeHandle(), nullptr);
    EXPECT_NE(loaded[3].GetNativeHandle(), nullptr);
    EXPECT_NE(cloned[0].GetNativeHandle(), nullptr);
    EXPECT_EQ(cloned[1].GetNativeHandle(), nullptr);
    EXPECT_EQ(image.GetNativeHandle(), held) << "a clone leaves the source as it was";
    image.SetNativeHandle(nullptr);
}

TEST_F(ImageTest, CloneHandsOverWhateverTheOutputHoldsEvenAfterAFailure)
{
    // The output starts at null, so a refused clone empties the target's
    // handle copies rather than leaving a stale one in them.
    fake.SetStatus("GdipCloneImage", OutOfMemory);
    Image source;
    source.SetNativeHandle(FakeHandle(0x5C));
    ImageProbe target;
    target.SetNativeHandle(FakeHandle(0x7A));
    EXPECT_FALSE(source.Clone(target));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_EQ(target.GetNativeHandle(), nullptr);
    EXPECT_EQ(target.Class(), nullptr);
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty()) << "neither handle is released";
    source.SetNativeHandle(nullptr);
}

TEST_F(ImageTest, AWideNameWithoutAZeroUnitIsRefusedBeforeAnyCall)
{
    struct Case {
        const char* why;
        Bytes name;
    };
    const Case cases[] = {
        {"no zero unit at all", {'a', 0, 'b', 0}},
        {"a zero byte that is only half of the last unit", {'a', 0, 0}},
        {"zero bytes straddling two units are no zero unit", {'a', 0, 'b', 0, 0, 'c'}},
    };
    for (const auto& each : cases) {
        for (const bool useIcm : {false, true}) {
            SCOPED_TRACE(each.why);
            LastStatus = UntouchedStatus;
            ImageProbe image;
            image.SetNativeHandle(FakeHandle(0x3E));
            EXPECT_FALSE(image.LoadFromFileWide(each.name, useIcm));
            EXPECT_EQ(LastStatus, InvalidParameter);
            EXPECT_TRUE(fake.Calls().empty());
            EXPECT_EQ(image.Class(), FakeHandle(0x3E)) << "the object is left as it was";
            image.SetNativeHandle(nullptr);
        }
    }
}

TEST_F(ImageTest, DisposeOnAnEmptyImageCallsNothingAndKeepsTheStatus)
{
    Image image;
    EXPECT_FALSE(image.Dispose());
    EXPECT_EQ(LastStatus, UntouchedStatus);
    EXPECT_TRUE(fake.Calls().empty());
}

class SaveToBytesTest : public FakeTest {
protected:
    SaveToBytesTest()
    {
        listing.Install(fake);
        fake.on.GdipSaveImageToStream = [this](GpImage*, IStream* stream, const CLSID*, const EncoderParameters* list) {
            WriteAll(stream, Encoded);
            GetHGlobalFromStream(stream, &savedBlock);
            if (list) {
                savedCount = list->Count;
                for (UINT index = 0; index < list->Count; ++index) {
                    const EncoderParameter& entry = list->Parameter[index];
                    const auto* values = static_cast<const std::uint8_t*>(entry.Value);
                    savedEntries.push_back({GuidToText(GuidBytes(entry.Guid)), entry.NumberOfValues, entry.Type,
                        Bytes(values, values + entry.NumberOfValues * 4)});
                }
            }
            return saveStatus;
        };
        image.SetNativeHandle(FakeHandle(0x1A6E));
    }
    ~SaveToBytesTest() override { image.SetNativeHandle(nullptr); }

    EncoderListing listing{{PngEncoder(), BmpEncoder()}};
    Image image;
    GpStatus saveStatus = Ok;
    HGLOBAL savedBlock = nullptr;
    UINT savedCount = 0;
    std::vector<EncoderParameterItem> savedEntries;
};

TEST_F(SaveToBytesTest, EncodesWithTheEncoderOfTheGivenFormatIntoAStream)
{
    EXPECT_EQ(image.SaveToBytes(BmpFormat), Encoded);
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_THAT(fake.RoutinesCalled(),
        ElementsAre("GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipSaveImageToStream"));
    const auto save = OnlyCall("GdipSaveImageToStream");
    EXPECT_EQ(PointerArgument(save, 0), FakeHandle(0x1A6E));
    EXPECT_NE(save.arguments[1].pointer, nullptr);
    EXPECT_EQ(GuidToText(save.arguments[2].data), BmpEncoderClsidText);
    EXPECT_EQ(save.arguments[3].pointer, nullptr) << "no set: no parameter list";
    EXPECT_EQ(GlobalSize(savedBlock), 0u) << "the temporary stream's block is freed";
}

TEST_F(SaveToBytesTest, AFormatLeftOutIsTheImagesOwnRawFormat)
{
    fake.on.GdipGetImageRawFormat = [](GpImage*, GUID* format) {
        *format = PngFormatGuid;
        return GpStatus{Ok};
    };
    EXPECT_EQ(image.SaveToBytes(), Encoded);
    EXPECT_THAT(fake.RoutinesCalled(),
        ElementsAre(
            "GdipGetImageRawFormat", "GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipSaveImageToStream"));
    EXPECT_EQ(PointerArgument(OnlyCall("GdipGetImageRawFormat"), 0), FakeHandle(0x1A6E));
    EXPECT_EQ(GuidToText(OnlyCall("GdipSaveImageToStream").arguments[2].data), PngEncoderClsidText);
}

TEST_F(SaveToBytesTest, AFormatWithoutAnEncoderPassesTheZeroClassIdAndGivesNoBytes)
{
    fake.on.GdipGetImageRawFormat = [](GpImage*, GUID* format) {
        *format = MemoryBmpFormatGuid;
        return GpStatus{Ok};
    };
    saveStatus = FileNotFound;
    EXPECT_TRUE(image.SaveToBytes().empty());
    EXPECT_EQ(LastStatus, FileNotFound);
    EXPECT_EQ(OnlyCall("GdipSaveImageToStream").arguments[2].data, Bytes(16, 0));
}

TEST_F(SaveToBytesTest, BytesAFailedSaveLeftBehindAreNotAPicture)
{
    saveStatus = Win32Error;
    EXPECT_TRUE(image.SaveToBytes(BmpFormat).empty());
    EXPECT_EQ(LastStatus, Win32Error);
    EXPECT_EQ(GlobalSize(savedBlock), 0u);
}

TEST_F(SaveToBytesTest, ASetBecomesTheNativeList)
{
    EncoderParameterSet set;
    set.Count = 2;
    set.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {90, 0, 0, 0}},
        {"{66087055-AD66-4C7C-9A18-38A2310B8337}", 2, EncoderParameterValueTypeLong, {24, 0, 0, 0, 32, 0, 0, 0}}};
    EXPECT_EQ(image.SaveToBytes(BmpFormat, &set), Encoded);
    ASSERT_EQ(savedCount, 2u);
    ASSERT_EQ(savedEntries.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(savedEntries[index].Guid, set.Parameters[index].Guid);
        EXPECT_EQ(savedEntries[index].NumberOfValues, set.Parameters[index].NumberOfValues);
        EXPECT_EQ(savedEntries[index].Type, std::uint32_t{EncoderParameterValueTypeLong});
        EXPECT_EQ(savedEntries[index].Value, set.Parameters[index].Value);
    }
}

TEST_F(SaveToBytesTest, AnInconsistentSetIsRefusedBeforeAnyCall)
{
    EncoderParameterSet set;
    set.Count = 2;
    set.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {90, 0, 0, 0}}};
    EXPECT_TRUE(image.SaveToBytes(std::nullopt, &set).empty());
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_TRUE(fake.Calls().empty());
}

} // namespace
} // namespace quillory::testing
