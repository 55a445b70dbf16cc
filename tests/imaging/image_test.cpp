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

// Format text handed to SaveToBytes and SaveToFile, and the text GetRawFormat must answer when the
// platform writes BmpFormatGuid, so the spelling and case have to match that conversion exactly.
const char* const BmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
const char* const PngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
// GetRawFormat's answer when the platform refuses the query; the table below expects this text
// rather than whatever GUID the fake wrote.
const char* const ZeroGuidText = "{00000000-0000-0000-0000-000000000000}";
// Bytes that the fake save writes into the stream and that the load tests feed in; every check
// compares them byte for byte, so their content only has to be recognisable.
const Bytes Encoded = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36};

// Derives from Image only to let the tests reach LoadStream and ClassHandle; several tests check
// that ClassHandle follows the native handle through loads, failures and clones.
struct ImageProbe : Image {
    // Returns a reference, so GetStream, GetHGlobal and ToBytes read the image's live stream at
    // the moment of the check rather than a snapshot.
    MemoryStream& Stream() { return LoadStream; }
    Handle Class() const { return ClassHandle; }
};

// Reads at most 256 bytes in one Read call; a null stream or any status other than S_OK gives
// empty bytes, otherwise the buffer is trimmed to the count actually read, e.g. 11 for Encoded.
Bytes ReadAll(IStream* stream)
{
    Bytes read(256, 0);
    ULONG count = 0;
    // The stream is reached through its C vtable, so the interface pointer is passed again as the
    // first argument of Read.
    if (!stream || stream->lpVtbl->Read(stream, read.data(), static_cast<ULONG>(read.size()), &count) != S_OK)
        return {};
    read.resize(count);
    return read;
}

// Writes in one call and ignores both the status and the written count; the save fixture relies on
// it only to leave bytes behind in the stream.
void WriteAll(IStream* stream, const Bytes& bytes)
{
    ULONG written = 0;
    stream->lpVtbl->Write(stream, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}

using ImageTest = FakeTest;

// Runs once for each load routine and checks that LoadFromBytes hands its own stream to the
// platform, that the platform can read the bytes from it, and that the written handle becomes both
// the native and the class handle.
TEST_F(ImageTest, LoadFromBytesHandsThePlatformAStreamOverACopyAndTakesTheHandle)
{
    struct Case {
        bool useIcm;
        const char* routine;
    };
    // Each case pairs the useIcm flag with the routine it must select; the assertions below check
    // that only that one is called.
    for (const auto& each : {Case{false, "GdipLoadImageFromStream"}, Case{true, "GdipLoadImageFromStreamICM"}}) {
        SCOPED_TRACE(each.routine);
        // Clears the recorded calls so OnlyCall and the call count below see only this iteration.
        fake.ClearCalls();
        Bytes streamed;
        // One lambda serves both routines so the recorded call, not the hook, tells which was
        // chosen; it reads the stream during the call, while the image still owns it.
        const auto load = [&streamed](IStream* stream, GpImage** image) {
            streamed = ReadAll(stream);
            *image = reinterpret_cast<GpImage*>(0xA11);
            return GpStatus{Ok};
        };
        // Both hooks are set because the case decides which routine the image calls, and the other
        // must not appear among the calls.
        fake.on.GdipLoadImageFromStream = load;
        fake.on.GdipLoadImageFromStreamICM = load;

        ImageProbe image;
        Bytes data = Encoded;
        EXPECT_TRUE(image.LoadFromBytes(data, each.useIcm));
        EXPECT_EQ(LastStatus, Ok);
        // The platform read exactly Encoded, so the stream is positioned at its start when it is
        // handed over.
        EXPECT_EQ(streamed, Encoded);
        const auto call = OnlyCall(each.routine);
        // The stream passed to the platform is the very one the image keeps in LoadStream, not a
        // temporary.
        EXPECT_EQ(call.arguments[0].pointer, image.Stream().GetStream());
        EXPECT_EQ(image.GetNativeHandle(), FakeHandle(0xA11));
        // ClassHandle is kept equal to the native handle after a successful load.
        EXPECT_EQ(image.Class(), FakeHandle(0xA11));

        // The platform keeps reading the stream, which holds its own copy.
        data.assign(data.size(), 0);
        // Overwriting and then clearing the caller's buffer must not change the stream, which
        // shows LoadFromBytes copied the bytes into its own storage.
        data.clear();
        EXPECT_EQ(image.Stream().ToBytes(), Encoded);
        // The load makes a single platform call: no release, query or second load follows it.
        EXPECT_EQ(fake.Calls().size(), 1u);
    }
}

// A failed load answers false and records the status, yet still takes any handle the platform
// wrote; with nothing written the handles stay null.
TEST_F(ImageTest, AFailedLoadReturnsFalseAndTakesWhateverThePlatformWrote)
{
    struct Case {
        const char* why;
        Handle written;
    };
    for (const auto& each : {Case{"nothing written: the object stays empty", nullptr},
             Case{"a handle written despite the failure is taken", FakeHandle(0xB0)}}) {
        SCOPED_TRACE(each.why);
        // Captures the loop element by reference; it outlives the call because the load happens
        // inside the same iteration.
        fake.on.GdipLoadImageFromStream = [&each](IStream*, GpImage** image) {
            if (each.written)
                *image = static_cast<GpImage*>(each.written);
            return GpStatus{UnknownImageFormat};
        };
        ImageProbe image;
        EXPECT_FALSE(image.LoadFromBytes({}));
        EXPECT_EQ(LastStatus, UnknownImageFormat);
        // Taking a handle written alongside a failure means both the native and the class handle
        // equal it, as checked here and on the next line.
        EXPECT_EQ(image.GetNativeHandle(), each.written);
        EXPECT_EQ(image.Class(), each.written);
        // Clearing the handle before the image leaves scope, as the fixtures do, leaves nothing
        // for its teardown to hand to the platform.
        image.SetNativeHandle(nullptr);
    }
}

// Empty input is not refused locally: a stream is still created and the platform decides, here
// with InvalidParameter.
TEST_F(ImageTest, EmptyBytesStillReachThePlatformAsAnEmptyStream)
{
    // Starts non-empty so that the empty result below shows ReadAll ran on the passed stream and
    // found nothing in it.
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
    // InvalidParameter with no handle written leaves the image empty.
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
}

// Dispose must close the load stream before releasing the image, and afterwards both the stream
// and the handle are gone.
TEST_F(ImageTest, DisposeClosesTheLoadStreamThenReleasesTheImage)
{
    ImageProbe image;
    image.LoadFromBytes(Encoded);
    const Handle handle = image.GetNativeHandle();
    // The stream's memory block, sized to Encoded, lets the test observe when the stream frees it:
    // GlobalSize answers zero once the block is gone.
    const HGLOBAL block = image.Stream().GetHGlobal();
    ASSERT_EQ(GlobalSize(block), Encoded.size());

    // Runs inside the release call, so a zero size here proves the stream's block was freed before
    // GdipDisposeImage was reached.
    fake.on.GdipDisposeImage = [&](GpImage*) {
        EXPECT_EQ(GlobalSize(block), 0u) << "the stream is closed before the image goes";
        return GpStatus{Ok};
    };
    EXPECT_TRUE(image.Dispose());
    // The released handle is the one the load produced, captured before Dispose cleared it.
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDisposeImage"), 0), handle);
    EXPECT_EQ(image.Stream().GetStream(), nullptr);
    EXPECT_EQ(image.GetNativeHandle(), nullptr);
}

// Table of single-call operations; each row gives a label, the action, the routine it must call,
// the expected arguments, the status the fake answers with and the expected result.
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
    // Dimension and bounds use custom hooks because they write several outputs; StatusFor answers
    // whatever status the current row sets, so the same written values meet both the Ok and the
    // failing row.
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
    // The image holds this handle without a load, and every getter row expects it as the first
    // argument through held.
    image.SetNativeHandle(FakeHandle(0x1D));
    const Handle held = FakeHandle(0x1D);
    // Matches any value, for output pointers whose addresses the test cannot know.
    const auto any = ExpectedArgument::Any();
    // One target per load row, so each row's result can be inspected after the table; index 5 is
    // the one Dispose empties.
    Image loaded[6];
    Image cloned[2];
    // UTF-16 little-endian units for a.gif, a zero unit, then one more unit; the platform must
    // receive only a.gif, showing the name ends at the first zero unit.
    const Bytes wideName = {'a', 0, '.', 0, 'g', 0, 'i', 0, 'f', 0, 0, 0, 'x', 0};

    // Each lambda widens its getter's answer to one of the few types the table compares: unsigned
    // 64-bit, double, text or a vector of doubles.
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
        // Unlike the other getters, GetBounds returns the status itself and leaves the outputs as
        // the platform wrote them, so the failing row still sees the written rectangle and unit.
        const GpStatus status = image.GetBounds(rectangle, unit);
        return std::vector<double>{
            double(status), rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height, double(unit)};
    };
    // Notable rows: Dispose uses a comma expression to set a handle and return Dispose's result; a
    // UTF-8 name reaches the platform as UTF-16; an empty name becomes empty text while empty wide
    // Bytes become null; a refused clone answers false; failing getters answer zero, Unknown or
    // Undefined.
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
    // Dispose emptied its target.
    EXPECT_EQ(loaded[5].GetNativeHandle(), nullptr);
    // Successful loads keep the handle the platform wrote.
    EXPECT_NE(loaded[0].GetNativeHandle(), nullptr);
    EXPECT_NE(loaded[3].GetNativeHandle(), nullptr);
    EXPECT_NE(cloned[0].GetNativeHandle(), nullptr);
    // The refused clone leaves its target empty, since the output starts null and the fake wrote
    // nothing.
    EXPECT_EQ(cloned[1].GetNativeHandle(), nullptr);
    // Cloning passes the source handle but never replaces it.
    EXPECT_EQ(image.GetNativeHandle(), held) << "a clone leaves the source as it was";
    image.SetNativeHandle(nullptr);
}

// Clone hands the output slot to the target even on failure, so the target's earlier handle is
// replaced without being released.
TEST_F(ImageTest, CloneHandsOverWhateverTheOutputHoldsEvenAfterAFailure)
{
    // The output starts at null, so a refused clone empties the target's
    // handle copies rather than leaving a stale one in them.
    fake.SetStatus("GdipCloneImage", OutOfMemory);
    Image source;
    source.SetNativeHandle(FakeHandle(0x5C));
    ImageProbe target;
    // The target starts with a handle of its own, so its disappearance shows replacement rather
    // than a no-op.
    target.SetNativeHandle(FakeHandle(0x7A));
    EXPECT_FALSE(source.Clone(target));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_EQ(target.GetNativeHandle(), nullptr);
    EXPECT_EQ(target.Class(), nullptr);
    // Neither the replaced target handle nor the source is disposed; the target's old handle is
    // simply dropped.
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty()) << "neither handle is released";
    source.SetNativeHandle(nullptr);
}

// A wide name must contain a whole zero unit, two zero bytes at an even offset; without one
// LoadFromFileWide fails with InvalidParameter before any platform call and leaves the object
// untouched.
TEST_F(ImageTest, AWideNameWithoutAZeroUnitIsRefusedBeforeAnyCall)
{
    struct Case {
        const char* why;
        Bytes name;
    };
    // In the last case the units are (a,0), (b,0) and (0,c), so the two adjacent zero bytes belong
    // to different units and no unit is zero.
    const Case cases[] = {
        {"no zero unit at all", {'a', 0, 'b', 0}},
        {"a zero byte that is only half of the last unit", {'a', 0, 0}},
        {"zero bytes straddling two units are no zero unit", {'a', 0, 'b', 0, 0, 'c'}},
    };
    for (const auto& each : cases) {
        for (const bool useIcm : {false, true}) {
            SCOPED_TRACE(each.why);
            // Resetting to the untouched value proves InvalidParameter below was set by this call
            // and not left from an earlier one.
            LastStatus = UntouchedStatus;
            ImageProbe image;
            // A preset handle makes it visible whether the refused call changed the object.
            image.SetNativeHandle(FakeHandle(0x3E));
            EXPECT_FALSE(image.LoadFromFileWide(each.name, useIcm));
            EXPECT_EQ(LastStatus, InvalidParameter);
            EXPECT_TRUE(fake.Calls().empty());
            EXPECT_EQ(image.Class(), FakeHandle(0x3E)) << "the object is left as it was";
            image.SetNativeHandle(nullptr);
        }
    }
}

// Dispose on an image with no handle answers false, makes no call and leaves LastStatus as it was.
TEST_F(ImageTest, DisposeOnAnEmptyImageCallsNothingAndKeepsTheStatus)
{
    Image image;
    EXPECT_FALSE(image.Dispose());
    EXPECT_EQ(LastStatus, UntouchedStatus);
    EXPECT_TRUE(fake.Calls().empty());
}

// Fixture for SaveToBytes: installs an encoder listing holding PNG and BMP encoders and hooks the
// stream save to write Encoded, remember the stream's memory block and copy out any parameter list
// it is given.
class SaveToBytesTest : public FakeTest {
protected:
    SaveToBytesTest()
    {
        listing.Install(fake);
        // The hook runs during the save, while the temporary stream and any parameter list are
        // still alive, so it copies what it needs instead of keeping pointers.
        fake.on.GdipSaveImageToStream = [this](GpImage*, IStream* stream, const CLSID*, const EncoderParameters* list) {
            WriteAll(stream, Encoded);
            // The block is kept so the tests can check after SaveToBytes returns that the
            // temporary stream's memory was freed.
            GetHGlobalFromStream(stream, &savedBlock);
            if (list) {
                savedCount = list->Count;
                for (UINT index = 0; index < list->Count; ++index) {
                    const EncoderParameter& entry = list->Parameter[index];
                    const auto* values = static_cast<const std::uint8_t*>(entry.Value);
                    // Copies four bytes per value, which fits the Long entries these tests pass;
                    // the copied items are compared with the set later.
                    savedEntries.push_back({GuidToText(GuidBytes(entry.Guid)), entry.NumberOfValues, entry.Type,
                        Bytes(values, values + entry.NumberOfValues * 4)});
                }
            }
            // Lets a test make the save fail after bytes were already written into the stream.
            return saveStatus;
        };
        // The image holds a handle for the whole test; the destructor clears it again so no
        // release call follows.
        image.SetNativeHandle(FakeHandle(0x1A6E));
    }
    ~SaveToBytesTest() override { image.SetNativeHandle(nullptr); }

    // Lookup by format searches this listing; a format missing from it finds no encoder.
    EncoderListing listing{{PngEncoder(), BmpEncoder()}};
    Image image;
    GpStatus saveStatus = Ok;
    HGLOBAL savedBlock = nullptr;
    UINT savedCount = 0;
    std::vector<EncoderParameterItem> savedEntries;
};

TEST_F(SaveToBytesTest, EncodesWithTheEncoderOfTheGivenFormatIntoAStream)
{
    // An explicit format skips the raw format query; the answer is the bytes the save wrote.
    EXPECT_EQ(image.SaveToBytes(BmpFormat), Encoded);
    EXPECT_EQ(LastStatus, Ok);
    // The encoder is looked up by the two-step size-then-list query before the save, and nothing
    // else is called.
    EXPECT_THAT(fake.RoutinesCalled(),
        ElementsAre("GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipSaveImageToStream"));
    const auto save = OnlyCall("GdipSaveImageToStream");
    EXPECT_EQ(PointerArgument(save, 0), FakeHandle(0x1A6E));
    EXPECT_NE(save.arguments[1].pointer, nullptr);
    EXPECT_EQ(GuidToText(save.arguments[2].data), BmpEncoderClsidText);
    // With no set given the platform receives a null list rather than an empty one.
    EXPECT_EQ(save.arguments[3].pointer, nullptr) << "no set: no parameter list";
    // A zero size means the temporary stream's block was freed before SaveToBytes returned.
    EXPECT_EQ(GlobalSize(savedBlock), 0u) << "the temporary stream's block is freed";
}

// Without a format, SaveToBytes first asks the image for its raw format and picks the encoder for
// that, here PNG.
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

// A format missing from the listing still reaches the save, with sixteen zero bytes as the class
// id, and the platform's refusal makes the answer empty.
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

// Bytes written before a failing save are not returned, and the block is freed on this path too.
TEST_F(SaveToBytesTest, BytesAFailedSaveLeftBehindAreNotAPicture)
{
    saveStatus = Win32Error;
    EXPECT_TRUE(image.SaveToBytes(BmpFormat).empty());
    EXPECT_EQ(LastStatus, Win32Error);
    EXPECT_EQ(GlobalSize(savedBlock), 0u);
}

// An EncoderParameterSet becomes the platform's list: its Count, then for each entry the GUID,
// value count, type and value bytes.
TEST_F(SaveToBytesTest, ASetBecomesTheNativeList)
{
    EncoderParameterSet set;
    // The second entry below has two Long values, eight bytes, so the copy in the fixture reads
    // both.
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

// Count says two but only one entry is given; the set is refused with InvalidParameter before any
// call, even before the raw format query a left-out format would need.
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

namespace quillory::testing {
namespace {

// Each GUID sits beside its text form; the tests pass the text and expect the platform to receive
// the matching GUID, so both must stay in step.
const GUID PageDimension = {0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};
const char* const PageDimensionText = "{7462DC86-6180-4C7E-8E3F-EE7333A7A483}";
const GUID TimeDimension = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
const char* const TimeDimensionText = "{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";

// An image holding a handle for the length of a test, released without a call.
class HeldImageTest : public FakeTest {
protected:
    // Every test of this fixture starts with held set on the image, and the destructor clears it
    // so teardown has no handle to release.
    HeldImageTest() { image.SetNativeHandle(held); }
    ~HeldImageTest() override { image.SetNativeHandle(nullptr); }

    const Handle held = FakeHandle(0x1E);
    Image image;
};

TEST_F(HeldImageTest, MetadataAndSavingOneCallOperations)
{
    // The count is written for every call, so the failing GetFrameCount row shows it is discarded.
    fake.SetOutput<UINT>("GdipImageGetFrameCount", 7);
    const auto any = ExpectedArgument::Any();
    Image thumbnails[2];
    Image other;
    other.SetNativeHandle(FakeHandle(0x0E));
    // An empty set, passed where a parameter list is required; its content is not checked here.
    const EncoderParameterSet none;
    // One colour with the alpha flag, Count matching the entries, so SetPalette accepts it and
    // reaches the platform.
    ImagePalette palette;
    palette.Flags = PaletteFlagsHasAlpha;
    palette.Count = 1;
    palette.Entries = {0x80FF0000};
    // Length 4 matches the four value bytes, so SetPropertyItem's own checks let it through.
    const ImagePropertyItem item{0x010F, 4, 2, {'A', 'B', 'C', 0}};

    // Builds one callable per dimension text; the outer lambda returns the inner one so each row
    // gets its own text.
    const auto frames = [&](const char* dimension) {
        return [this, dimension] { return std::uint64_t{image.GetFrameCount(dimension)}; };
    };
    // Rows show the thumbnail request passes null for both the abort callback and its data, frame
    // calls receive the GUID parsed from the text, RotateFlip passes its enum as the integer each
    // row lists, and removal passes the property id unchanged.
    RunTable({
        {"SetPalette", [&] { return image.SetPalette(palette); }, "GdipSetImagePalette", {held, any}, Ok, true},
        {"SetPalette", [&] { return image.SetPalette(palette); }, "GdipSetImagePalette", {held, any}, InvalidParameter,
            false},
        {"GetThumbnail: no abort callback", [&] { return image.GetThumbnail(40, 30, thumbnails[0]); },
            "GdipGetImageThumbnail", {held, 40u, 30u, any, nullptr, nullptr}, Ok, true},
        {"GetThumbnail", [&] { return image.GetThumbnail(0, 0, thumbnails[1]); }, "GdipGetImageThumbnail",
            {held, 0u, 0u, any, nullptr, nullptr}, OutOfMemory, false},
        {"GetFrameCount", frames(PageDimensionText), "GdipImageGetFrameCount",
            {held, ExpectedArgument::Records<GUID>({PageDimension}), any}, Ok, std::uint64_t{7}},
        {"GetFrameCount: a count written with a refusal is no count", frames(TimeDimensionText),
            "GdipImageGetFrameCount", {held, ExpectedArgument::Records<GUID>({TimeDimension}), any}, InvalidParameter,
            std::uint64_t{0}},
        {"SelectActiveFrame", [&] { return image.SelectActiveFrame(TimeDimensionText, 3); },
            "GdipImageSelectActiveFrame", {held, ExpectedArgument::Records<GUID>({TimeDimension}), 3u}, Ok, true},
        {"SelectActiveFrame", [&] { return image.SelectActiveFrame(PageDimensionText, 9); },
            "GdipImageSelectActiveFrame", {held, ExpectedArgument::Records<GUID>({PageDimension}), 9u},
            InvalidParameter, false},
        {"RotateFlip", [&] { return image.RotateFlip(Rotate270FlipX); }, "GdipImageRotateFlip", {held, 7}, Ok, true},
        {"RotateFlip", [&] { return image.RotateFlip(Rotate90FlipNone); }, "GdipImageRotateFlip", {held, 1}, WrongState,
            false},
        {"SetPropertyItem", [&] { return image.SetPropertyItem(item); }, "GdipSetPropertyItem", {held, any}, Ok, true},
        {"SetPropertyItem", [&] { return image.SetPropertyItem(item); }, "GdipSetPropertyItem", {held, any},
            NotImplemented, false},
        {"RemovePropertyItem", [&] { return image.RemovePropertyItem(0x010F); }, "GdipRemovePropertyItem",
            {held, 0x010Fu}, Ok, true},
        {"RemovePropertyItem", [&] { return image.RemovePropertyItem(0x5100); }, "GdipRemovePropertyItem",
            {held, 0x5100u}, PropertyNotFound, false},
        {"SaveAdd", [&] { return image.SaveAdd(none); }, "GdipSaveAdd", {held, any}, Ok, true},
        {"SaveAdd", [&] { return image.SaveAdd(none); }, "GdipSaveAdd", {held, any}, WrongState, false},
        {"SaveAddImage", [&] { return image.SaveAddImage(other, none); }, "GdipSaveAddImage",
            {held, FakeHandle(0x0E), any}, Ok, true},
        {"SaveAddImage", [&] { return image.SaveAddImage(other, none); }, "GdipSaveAddImage",
            {held, FakeHandle(0x0E), any}, InvalidParameter, false},
    });
    // Only the successful thumbnail fills its target.
    EXPECT_NE(thumbnails[0].GetNativeHandle(), nullptr);
    EXPECT_EQ(thumbnails[1].GetNativeHandle(), nullptr);
    // The second image is emptied too, so neither is released at teardown.
    other.SetNativeHandle(nullptr);
}

// A failed thumbnail request hands its null output to the target, replacing the target's handle
// without releasing it.
TEST_F(HeldImageTest, GetThumbnailHandsOverNullAfterAFailure)
{
    fake.on.GdipGetImageThumbnail = [](GpImage*, UINT, UINT, GpImage**, GetThumbnailImageAbort, void*) {
        return GpStatus{OutOfMemory};
    };
    ImageProbe target;
    target.SetNativeHandle(FakeHandle(0x7A));
    EXPECT_FALSE(image.GetThumbnail(16, 16, target));
    EXPECT_EQ(target.GetNativeHandle(), nullptr);
    EXPECT_EQ(target.Class(), nullptr);
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
}

// Writes `bytes` into a caller buffer of `size` bytes, never more.
void Fill(void* buffer, INT size, const Bytes& bytes)
{
    // A negative size counts as zero; otherwise at most size bytes are copied, e.g. 16 written
    // bytes into a 12-byte buffer copies 12 and the rest is lost.
    const std::size_t count = std::min<std::size_t>(bytes.size(), size > 0 ? size : 0);
    if (count > 0)
        std::memcpy(buffer, bytes.data(), count);
}

// Lays out each word as four little-endian bytes, e.g. 0x01020304 becomes 04 03 02 01, matching
// how the palette and list structures store them here.
Bytes Words(std::initializer_list<std::uint32_t> words)
{
    Bytes bytes;
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}

// GetPalette asks for the size, allocates it, reads the palette into it and frees it; flags, count
// and entries come only from bytes within the reported size.
TEST_F(HeldImageTest, GetPaletteReadsNoFurtherThanTheBytesThePlatformSized)
{
    struct Case {
        const char* why;
        GpStatus sizeStatus;
        INT size;
        GpStatus listStatus;
        Bytes written;
        bool answer;
        std::vector<std::string> calls;
        std::uint32_t flags;
        // The expected Count equals the number of entries, checked below.
        std::vector<ARGB> entries; // Count is their number
    };
    // The full call order of a palette read, used by every case that gets past the size query.
    const std::vector<std::string> all = {"GdipGetImagePaletteSize", "GdipAlloc", "GdipGetImagePalette", "GdipFree"};
    // Sizes count an 8-byte header of flags and count, then 4 bytes per colour: 16 holds two
    // colours; 12 with a count of 1000 holds one; 4 holds the flags but not the count, which reads
    // as zero.
    const Case cases[] = {
        {"two colours", Ok, 16, Ok, Words({PaletteFlagsHasAlpha, 2, 0x80FF0000, 0xFF00FF00}), true, all,
            PaletteFlagsHasAlpha, {0x80FF0000, 0xFF00FF00}},
        {"no colours: an empty array", Ok, 8, Ok, Words({PaletteFlagsGrayScale, 0}), true, all, PaletteFlagsGrayScale,
            {}},
        {"a count beyond the buffer is cut to the colours it holds", Ok, 12, Ok, Words({0, 1000, 0xFF0000FF}), true,
            all, 0, {0xFF0000FF}},
        {"a size below the header reads a zero header", Ok, 4, Ok, Words({PaletteFlagsHalftone}), true, all,
            PaletteFlagsHalftone, {}},
        {"the size query fails: nothing allocated", GenericError, 16, Ok, {}, false, {"GdipGetImagePaletteSize"}, 0x55,
            {0x12345678}},
        {"the palette call fails: the buffer is still freed", Ok, 16, InvalidParameter,
            Words({1, 2, 0xFFFFFFFF, 0xFFFFFFFF}), false, all, 0x55, {0x12345678}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        LastStatus = UntouchedStatus;
        fake.on.GdipGetImagePaletteSize = [&each](GpImage*, INT* size) {
            *size = each.size;
            return each.sizeStatus;
        };
        fake.on.GdipGetImagePalette = [&each](GpImage*, ColorPalette* palette, INT size) {
            EXPECT_EQ(size, each.size);
            Fill(palette, size, each.written);
            return each.listStatus;
        };
        // Starts with a distinctive palette so the failing cases can show it is kept unchanged.
        ImagePalette palette{0x55, 1, {0x12345678}};
        EXPECT_EQ(image.GetPalette(palette), each.answer);
        // LastStatus is the first failure: the size query's, or else the palette call's.
        EXPECT_EQ(LastStatus, each.sizeStatus != Ok ? each.sizeStatus : each.listStatus);
        EXPECT_EQ(fake.RoutinesCalled(), each.calls);
        EXPECT_EQ(palette.Flags, each.flags);
        EXPECT_EQ(palette.Entries, each.entries);
        // Count is rebuilt from the entries actually read, never taken from the platform alone.
        EXPECT_EQ(palette.Count, each.entries.size());
    }
}

// If the allocator gives nothing, GetPalette fails with OutOfMemory, skips the palette call and
// has nothing to free.
TEST_F(HeldImageTest, APaletteTheAllocatorCannotHoldIsOutOfMemory)
{
    fake.SetOutput<INT>("GdipGetImagePaletteSize", 16);
    // The hook's result replaces the allocator's, so every allocation in this test fails.
    fake.on.GdipAlloc = [](size_t) -> void* { return nullptr; };
    ImagePalette palette{0x55, 1, {0x12345678}};
    EXPECT_FALSE(image.GetPalette(palette));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_THAT(fake.RoutinesCalled(), ElementsAre("GdipGetImagePaletteSize", "GdipAlloc"));
    EXPECT_EQ(palette.Entries, std::vector<ARGB>{0x12345678});
}

// SetPalette writes the palette's own Count into the native header, followed by that many colours.
TEST_F(HeldImageTest, SetPaletteHandsOverTheFirstCountColours)
{
    Bytes handed;
    fake.on.GdipSetImagePalette = [&handed](GpImage*, const ColorPalette* palette) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(palette);
        // Reads exactly the header and Count colours, so the expectation covers flags, count and
        // the first two colours.
        handed.assign(bytes, bytes + offsetof(ColorPalette, Entries) + palette->Count * sizeof(ARGB));
        return GpStatus{Ok};
    };
    const ImagePalette palette{PaletteFlagsHasAlpha, 2, {0x00112233, 0xFFAABBCC, 0xDEADBEEF}};
    EXPECT_TRUE(image.SetPalette(palette));
    EXPECT_EQ(handed, Words({PaletteFlagsHasAlpha, 2, 0x00112233, 0xFFAABBCC}));
}

TEST_F(HeldImageTest, APaletteWithFewerColoursThanItsCountIsRefusedBeforeAnyCall)
{
    // The last palette's count is the largest 32-bit value; each is refused because fewer colours
    // are given than counted.
    const ImagePalette palettes[] = {{0, 1, {}}, {0, 3, {0xFF000000, 0xFF000000}}, {0, 0xFFFFFFFF, {0xFF000000}}};
    for (const auto& palette : palettes) {
        SCOPED_TRACE(palette.Count);
        LastStatus = UntouchedStatus;
        EXPECT_FALSE(image.SetPalette(palette));
        EXPECT_EQ(LastStatus, InvalidParameter);
        EXPECT_TRUE(fake.Calls().empty());
    }
}

// The platform's answer for one property: the record, then its value.
Bytes PropertyBuffer(PROPID id, ULONG length, WORD type, const Bytes& value, void* address)
{
    // Builds what the platform writes for one property: the record, then its value right after it;
    // the address field holds the given pointer, which the reader must not follow.
    PropertyItem record{};
    record.id = id;
    record.length = length;
    record.type = type;
    record.value = address;
    Bytes bytes(sizeof(record));
    std::memcpy(bytes.data(), &record, sizeof(record));
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

// GetPropertyItem reads the value from the bytes after the record and only within the size the
// platform reported.
TEST_F(HeldImageTest, GetPropertyItemCopiesTheValueAfterTheRecordAndNoFurther)
{
    struct Case {
        const char* why;
        GpStatus sizeStatus;
        UINT size;
        GpStatus itemStatus;
        Bytes written;
        bool answer;
        std::vector<std::string> calls;
        ImagePropertyItem expected;
    };
    const std::vector<std::string> all = {"GdipGetPropertyItemSize", "GdipAlloc", "GdipGetPropertyItem", "GdipFree"};
    const Bytes hello = {'H', 'E', 'L', 'L', 'O', 0};
    // A distinctive item, so the not-found case can show it is left untouched.
    const ImagePropertyItem kept{9, 1, 1, {0x77}};
    // The address field is not followed: a stray one must not matter.
    void* stray = reinterpret_cast<void*>(0x10);
    // Cases: 4000 bytes claimed but two present yields length 2; a 4-byte size holds only the id,
    // so length and type read as zero; an unknown property keeps the item, while a failed item
    // call zeroes it.
    const Case cases[] = {
        {"a text value", Ok, UINT(sizeof(PropertyItem) + 6), Ok, PropertyBuffer(0x010F, 6, 2, hello, stray), true, all,
            {0x010F, 6, 2, hello}},
        {"a length beyond the sized bytes is cut to them", Ok, UINT(sizeof(PropertyItem) + 2), Ok,
            PropertyBuffer(0x010F, 4000, 2, {'H', 'E'}, stray), true, all, {0x010F, 2, 2, {'H', 'E'}}},
        {"a size below the record reads a zero record", Ok, 4, Ok, PropertyBuffer(0x0110, 6, 2, hello, stray), true,
            all, {0x0110, 0, 0, {}}},
        {"an unknown property: the item is kept", PropertyNotFound, 0, Ok, {}, false, {"GdipGetPropertyItemSize"},
            kept},
        {"the item call fails: the buffer is still freed and the item zeroed", Ok, UINT(sizeof(PropertyItem) + 6),
            InvalidParameter, {}, false, all, {0, 0, 0, {}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        LastStatus = UntouchedStatus;
        fake.on.GdipGetPropertyItemSize = [&each](GpImage*, PROPID, UINT* size) {
            *size = each.size;
            return each.sizeStatus;
        };
        fake.on.GdipGetPropertyItem = [&each](GpImage*, PROPID, UINT size, PropertyItem* buffer) {
            EXPECT_EQ(size, each.size);
            Fill(buffer, static_cast<INT>(size), each.written);
            return each.itemStatus;
        };
        // Starts from kept so the outcome of each case shows whether the item was replaced.
        ImagePropertyItem item = kept;
        EXPECT_EQ(image.GetPropertyItem(0x010F, item), each.answer);
        // LastStatus is the size query's status if it failed, else the item call's.
        EXPECT_EQ(LastStatus, each.sizeStatus != Ok ? each.sizeStatus : each.itemStatus);
        EXPECT_EQ(fake.RoutinesCalled(), each.calls);
        EXPECT_EQ(item.Id, each.expected.Id);
        EXPECT_EQ(item.Length, each.expected.Length);
        EXPECT_EQ(item.Type, each.expected.Type);
        EXPECT_EQ(item.Value, each.expected.Value);
        // Length is always set from the bytes actually copied.
        EXPECT_EQ(item.Length, item.Value.size());
    }
}

// A property read out and handed back to SetPropertyItem reaches the platform with the same id,
// length, type and value bytes.
TEST_F(HeldImageTest, APropertyReadOutIsWrittenBackAsItWas)
{
    const Bytes value = {0x0A, 0, 0, 0, 0x14, 0, 0, 0};
    // Eight value bytes of type 4, the words 10 and 20, with a null address as the platform's
    // record would carry.
    const Bytes answer = PropertyBuffer(0x5100, 8, 4, value, nullptr);
    fake.SetOutput<UINT>("GdipGetPropertyItemSize", static_cast<UINT>(answer.size()));
    fake.on.GdipGetPropertyItem = [&answer](GpImage*, PROPID, UINT size, PropertyItem* buffer) {
        Fill(buffer, static_cast<INT>(size), answer);
        return GpStatus{Ok};
    };
    PropertyItem written{};
    Bytes writtenValue;
    fake.on.GdipSetPropertyItem = [&](GpImage*, const PropertyItem* item) {
        written = *item;
        const auto* bytes = static_cast<const std::uint8_t*>(item->value);
        writtenValue.assign(bytes, bytes + item->length);
        return GpStatus{Ok};
    };
    ImagePropertyItem item;
    ASSERT_TRUE(image.GetPropertyItem(0x5100, item));
    EXPECT_TRUE(image.SetPropertyItem(item));
    EXPECT_EQ(written.id, 0x5100u);
    EXPECT_EQ(written.length, 8u);
    EXPECT_EQ(written.type, 4u);
    // SetPropertyItem points the native record at the caller's vector storage, so that vector must
    // stay alive and unchanged during the call.
    EXPECT_EQ(written.value, item.Value.data()) << "the caller's value, not a copy";
    EXPECT_EQ(writtenValue, value);
}

// SetPropertyItem refuses, before any call, a length longer than the value or a type that does not
// fit 16 bits; a shorter length is accepted, and an empty value is passed as a null address.
TEST_F(HeldImageTest, APropertyThatWouldMakeThePlatformReadPastItsValueIsRefusedBeforeAnyCall)
{
    struct Case {
        const char* why;
        ImagePropertyItem item;
        bool refused;
    };
    const Case cases[] = {
        {"a length beyond the value", {0x010F, 5, 2, {'A', 'B', 'C', 0}}, true},
        {"a length without a value", {0x010F, 1, 2, {}}, true},
        {"a type beyond 16 bits", {0x010F, 1, 0x10002, {0}}, true},
        {"a length within the value", {0x010F, 2, 2, {'A', 0, 'x'}}, false},
        {"no length and no value: a null address", {0x010F, 0, 7, {}}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        LastStatus = UntouchedStatus;
        const bool set = image.SetPropertyItem(each.item);
        if (each.refused) {
            EXPECT_FALSE(set);
            EXPECT_EQ(LastStatus, InvalidParameter);
            EXPECT_TRUE(fake.Calls().empty());
        } else {
            EXPECT_TRUE(set);
            // Reads the record the platform received and checks its address: the caller's data, or
            // null for an empty value.
            EXPECT_EQ(OnlyCall("GdipSetPropertyItem").arguments[1].As<PropertyItem>().at(0).value,
                each.item.Value.empty() ? nullptr : each.item.Value.data());
        }
    }
}

// GetFrameDelays reads the property with id 0x5100 and turns its value into whole 32-bit delays,
// dropping a trailing partial one.
TEST_F(HeldImageTest, GetFrameDelaysReadsWholeDelaysOfTheFrameDelayProperty)
{
    struct Case {
        const char* why;
        GpStatus sizeStatus;
        Bytes value;
        bool answer;
        std::vector<std::uint32_t> delays;
    };
    const std::vector<std::uint32_t> kept = {99};
    // Six value bytes give one whole delay and two bytes left over; a missing property answers
    // false and keeps the caller's array.
    const Case cases[] = {
        {"three frames", Ok, Words({10, 20, 0x01020304}), true, {10, 20, 0x01020304}},
        {"a partial delay at the end is left out", Ok, {5, 0, 0, 0, 7, 0}, true, {5}},
        {"no value: no delays", Ok, {}, true, {}},
        {"no frame delays: the array is kept", PropertyNotFound, {}, false, kept},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        // The record's length equals the value size, so only the size query's status varies
        // between cases.
        const Bytes answer = PropertyBuffer(0x5100, static_cast<ULONG>(each.value.size()), 4, each.value, nullptr);
        // Captures by reference; answer and each live until the end of this iteration, after the
        // call.
        fake.on.GdipGetPropertyItemSize = [&](GpImage*, PROPID, UINT* size) {
            *size = static_cast<UINT>(answer.size());
            return each.sizeStatus;
        };
        fake.on.GdipGetPropertyItem = [&answer](GpImage*, PROPID, UINT size, PropertyItem* buffer) {
            Fill(buffer, static_cast<INT>(size), answer);
            return GpStatus{Ok};
        };
        std::vector<std::uint32_t> delays = kept;
        EXPECT_EQ(image.GetFrameDelays(delays), each.answer);
        EXPECT_EQ(delays, each.delays);
        // The id queried must be 0x5100, whatever the case.
        EXPECT_EQ(OnlyCall("GdipGetPropertyItemSize").arguments[1].integer, 0x5100);
    }
}

// GetFrameDimensionsList and GetPropertyIdList answer the count and replace the caller's list only
// when the count query succeeds; a zero count still clears it.
TEST_F(HeldImageTest, CountedListsAreReplacedOnlyWhenTheCountIsKnown)
{
    // Frame dimensions.
    fake.SetStatus("GdipImageGetFrameDimensionsCount", GenericError);
    std::vector<std::string> dimensions = {"kept"};
    // A failed count gives 0 and leaves the list as it was.
    EXPECT_EQ(image.GetFrameDimensionsList(dimensions), 0u);
    EXPECT_EQ(LastStatus, GenericError);
    EXPECT_EQ(dimensions, std::vector<std::string>{"kept"});

    fake.SetStatus("GdipImageGetFrameDimensionsCount", Ok);
    fake.SetOutput<UINT>("GdipImageGetFrameDimensionsCount", 2);
    // Fills the buffer sized by the count; the image converts each GUID to its text form.
    fake.on.GdipImageGetFrameDimensionsList = [](GpImage*, GUID* list, UINT count) {
        EXPECT_EQ(count, 2u);
        list[0] = PageDimension;
        list[1] = TimeDimension;
        return GpStatus{Ok};
    };
    EXPECT_EQ(image.GetFrameDimensionsList(dimensions), 2u);
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_EQ(dimensions, (std::vector<std::string>{PageDimensionText, TimeDimensionText}));

    // Property ids.
    fake.SetStatus("GdipGetPropertyCount", InvalidParameter);
    std::vector<std::uint32_t> ids = {1, 2, 3};
    EXPECT_EQ(image.GetPropertyIdList(ids), 0u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3}));

    fake.SetStatus("GdipGetPropertyCount", Ok);
    fake.SetOutput<UINT>("GdipGetPropertyCount", 0);
    // A known count of zero replaces the list with an empty one, unlike a failed count.
    EXPECT_EQ(image.GetPropertyIdList(ids), 0u);
    EXPECT_TRUE(ids.empty()) << "no properties: an empty array";

    fake.SetOutput<UINT>("GdipGetPropertyCount", 3);
    // Writes three ids into the buffer sized by the count reported just above.
    fake.on.GdipGetPropertyIdList = [](GpImage*, UINT count, PROPID* list) {
        EXPECT_EQ(count, 3u);
        list[0] = 0x010F;
        list[1] = 0x5100;
        list[2] = 0x0110;
        return GpStatus{Ok};
    };
    EXPECT_EQ(image.GetPropertyIdList(ids), 3u);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x010F, 0x5100, 0x0110}));
}

} // namespace
} // namespace quillory::testing

namespace quillory::testing {
namespace {

// Adds the same encoder listing to the held-image fixture, so saving by format can find the PNG
// and BMP encoders.
class SaveToFileTest : public HeldImageTest {
protected:
    SaveToFileTest() { listing.Install(fake); }
    EncoderListing listing{{PngEncoder(), BmpEncoder()}};
};

TEST_F(SaveToFileTest, SavesUnderTheNameWithTheEncoderOfTheFormat)
{
    // UTF-16 little-endian units for out, a zero unit and one more unit; only out must reach the
    // platform.
    const Bytes wideName = {'o', 0, 'u', 0, 't', 0, 0, 0, 'x', 0};
    EncoderParameterSet set;
    set.Count = 1;
    set.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {90, 0, 0, 0}}};
    struct Case {
        const char* why;
        std::function<bool()> save;
        std::u16string name;
        const char* clsid;
        bool list;
    };
    // Cases: a left-out format saves with the BMP encoder; UTF-8 names arrive as UTF-16; wide
    // names stop at their first zero unit; a set turns into a one-entry list.
    const Case cases[] = {
        {"the format left out is BMP", [&] { return image.SaveToFile("\xC3\xA9t\xC3\xA9.bmp"); }, u"\u00E9t\u00E9.bmp",
            BmpEncoderClsidText, false},
        {"a format and a set", [&] { return image.SaveToFile("a.png", PngFormat, &set); }, u"a.png",
            PngEncoderClsidText, true},
        {"a wide name is read to its first zero unit", [&] { return image.SaveToFileWide(wideName); }, u"out",
            BmpEncoderClsidText, false},
        {"a wide name with a format and a set", [&] { return image.SaveToFileWide(wideName, PngFormat, &set); }, u"out",
            PngEncoderClsidText, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        const EncoderParameters* passed = nullptr;
        UINT passedCount = 0;
        // Records whether a list was passed and its count while the list is still alive.
        fake.on.GdipSaveImageToFile = [&](GpImage*, const WCHAR*, const CLSID*, const EncoderParameters* list) {
            passed = list;
            passedCount = list ? list->Count : 0;
            return GpStatus{Ok};
        };
        EXPECT_TRUE(each.save());
        EXPECT_EQ(LastStatus, Ok);
        EXPECT_THAT(fake.RoutinesCalled(),
            ElementsAre("GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipSaveImageToFile"));
        const auto call = OnlyCall("GdipSaveImageToFile");
        EXPECT_EQ(PointerArgument(call, 0), held);
        EXPECT_EQ(call.arguments[1].text, each.name);
        EXPECT_EQ(GuidToText(call.arguments[2].data), each.clsid);
        // A list is passed exactly when a set is given.
        EXPECT_EQ(passed != nullptr, each.list);
        EXPECT_EQ(passedCount, each.list ? 1u : 0u);
    }
}

// The lower-case spelling of BmpFormat finds no encoder here, so the save receives sixteen zero
// bytes as its class id and the platform's refusal is reported.
TEST_F(SaveToFileTest, AFormatWithoutAnEncoderReachesThePlatformAsTheZeroClassId)
{
    fake.SetStatus("GdipSaveImageToFile", FileNotFound);
    EXPECT_FALSE(image.SaveToFile("a.x", "{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"));
    EXPECT_EQ(LastStatus, FileNotFound);
    EXPECT_EQ(OnlyCall("GdipSaveImageToFile").arguments[2].data, Bytes(16, 0));
}

// SaveToFile, SaveToFileWide, SaveAdd and SaveAddImage all refuse, before any call, a set the
// platform would read past or a wide name with no whole zero unit.
TEST_F(SaveToFileTest, WhatWouldMakeThePlatformReadPastABufferIsRefusedBeforeAnyCall)
{
    EncoderParameterSet countAboveItems;
    countAboveItems.Count = 2;
    // The single value byte is shorter than the four bytes one Long value needs.
    countAboveItems.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {90}}};
    EncoderParameterSet shortValue;
    shortValue.Count = 1;
    // One entry, as counted, but the same one-byte value for a Long value.
    shortValue.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, EncoderParameterValueTypeLong, {90}}};
    Image other;
    other.SetNativeHandle(FakeHandle(0x0E));
    struct Case {
        const char* why;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"SaveToFile with more entries counted than given",
            [&] { return image.SaveToFile("a", BmpFormat, &countAboveItems); }},
        {"SaveToFile with a value shorter than its values",
            [&] { return image.SaveToFile("a", BmpFormat, &shortValue); }},
        {"SaveToFileWide without a zero unit",
            [&] {
                return image.SaveToFileWide({'a', 0, 'b', 0});
            }},
        {"SaveToFileWide with a half zero unit",
            [&] {
                return image.SaveToFileWide({'a', 0, 0});
            }},
        {"SaveToFileWide with a set refused",
            [&] {
                // A valid wide name does not save the call from a refused set.
                return image.SaveToFileWide({'a', 0, 0, 0}, BmpFormat, &shortValue);
            }},
        {"SaveAdd", [&] { return image.SaveAdd(countAboveItems); }},
        {"SaveAdd", [&] { return image.SaveAdd(shortValue); }},
        {"SaveAddImage", [&] { return image.SaveAddImage(other, shortValue); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        LastStatus = UntouchedStatus;
        // Each refusal answers false, sets InvalidParameter and calls nothing.
        EXPECT_FALSE(each.save());
        EXPECT_EQ(LastStatus, InvalidParameter);
        EXPECT_TRUE(fake.Calls().empty());
    }
    // Clears the second image so teardown has nothing of its to release.
    other.SetNativeHandle(nullptr);
}

// SaveAdd passes the set's entries to the platform and needs no encoder, so no lookup is made.
TEST_F(SaveToFileTest, SaveAddHandsOverTheSetsEntries)
{
    EncoderParameterSet set;
    set.Count = 1;
    set.Parameters = {{"{292266FC-AC40-47BF-8CFC-A85B89A655DE}", 1, EncoderParameterValueTypeLong, {18, 0, 0, 0}}};
    std::vector<EncoderParameterItem> passed;
    fake.on.GdipSaveAdd = [&passed](GpImage*, const EncoderParameters* list) {
        for (UINT index = 0; index < list->Count; ++index) {
            const EncoderParameter& entry = list->Parameter[index];
            const auto* values = static_cast<const std::uint8_t*>(entry.Value);
            passed.push_back({GuidToText(GuidBytes(entry.Guid)), entry.NumberOfValues, entry.Type,
                Bytes(values, values + 4 * entry.NumberOfValues)});
        }
        return GpStatus{Ok};
    };
    EXPECT_TRUE(image.SaveAdd(set));
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].Guid, set.Parameters[0].Guid);
    EXPECT_EQ(passed[0].Value, set.Parameters[0].Value);
    EXPECT_THAT(fake.RoutinesCalled(), ElementsAre("GdipSaveAdd")) << "adding a frame finds no encoder";
}

// The platform's parameter list for the fake to write: the count, the
// entries, then every entry's values, each entry pointing at its own.
Bytes ParameterListFor(void* buffer, const std::vector<EncoderParameterItem>& items, UINT count)
{
    // Lays out what the platform writes: the count, one entry per item, then all values in item
    // order; the pointers assume the bytes will sit at buffer, and with a null buffer only the
    // size matters.
    const std::size_t entries = offsetof(EncoderParameters, Parameter);
    Bytes bytes(entries + items.size() * sizeof(EncoderParameter), 0);
    std::memcpy(bytes.data(), &count, sizeof(count));
    for (std::size_t index = 0; index < items.size(); ++index) {
        EncoderParameter entry{};
        entry.Guid = GuidFromBytes(TextToGuid(items[index].Guid));
        entry.NumberOfValues = items[index].NumberOfValues;
        entry.Type = items[index].Type;
        // Points at where this item's values will land, the current end of the bytes, because the
        // insert below appends them exactly there.
        entry.Value = items[index].Value.empty() ? nullptr : static_cast<std::uint8_t*>(buffer) + bytes.size();
        std::memcpy(bytes.data() + entries + index * sizeof(EncoderParameter), &entry, sizeof(entry));
        bytes.insert(bytes.end(), items[index].Value.begin(), items[index].Value.end());
    }
    return bytes;
}

// GetEncoderParameterList finds the format's encoder, sizes, allocates and reads the list, then
// keeps only entries and value bytes inside the reported size.
TEST_F(SaveToFileTest, GetEncoderParameterListReadsTheListWithinItsBuffer)
{
    const char* const quality = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
    const char* const transformation = "{8D0EB2D1-A58E-4EA8-AA14-108074B7B6F9}";
    const EncoderParameterItem range{quality, 1, EncoderParameterValueTypeLongRange, Words({0, 100})};
    const EncoderParameterItem turns{transformation, 2, EncoderParameterValueTypeLong, Words({13, 14})};
    struct Case {
        const char* why;
        std::vector<EncoderParameterItem> items;
        UINT count;
        // With a cut of 4 in the third case, the second item's eight value bytes lose their last
        // four, leaving Words({13}).
        UINT sizeCut;     // bytes the size query reports fewer than the list needs
        std::size_t kept; // entries the set ends with
        std::vector<Bytes> values;
    };
    const Case cases[] = {
        {"two entries and their values", {range, turns}, 2, 0, 2, {Words({0, 100}), Words({13, 14})}},
        {"a count beyond the entries held is cut", {range}, 40000, 0, 1, {Words({0, 100})}},
        {"a value running past the buffer is cut", {range, turns}, 2, 4, 2, {Words({0, 100}), Words({13})}},
        {"no list beyond the count", {}, 0, 0, 0, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        // Built with a null buffer only to measure the list; the hook builds it again at the real
        // buffer address.
        const UINT size = static_cast<UINT>(ParameterListFor(nullptr, each.items, each.count).size()) - each.sizeCut;
        fake.SetOutput<UINT>("GdipGetEncoderParameterListSize", size);
        fake.on.GdipGetEncoderParameterList = [&](GpImage*, const CLSID*, UINT given, EncoderParameters* buffer) {
            EXPECT_EQ(given, size);
            // The list is rebuilt for the buffer it is copied into, so its value pointers fall
            // inside that buffer.
            Fill(buffer, static_cast<INT>(given), ParameterListFor(buffer, each.items, each.count));
            return GpStatus{Ok};
        };
        EncoderParameterSet set;
        // Starts with a count that no case expects, so the check below proves Count is rebuilt
        // from the entries kept.
        set.Count = 9;
        EXPECT_TRUE(image.GetEncoderParameterList(PngFormat, set));
        EXPECT_EQ(LastStatus, Ok);
        EXPECT_THAT(fake.RoutinesCalled(),
            ElementsAre("GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipGetEncoderParameterListSize",
                "GdipAlloc", "GdipGetEncoderParameterList", "GdipFree"));
        EXPECT_EQ(GuidToText(OnlyCall("GdipGetEncoderParameterListSize").arguments[1].data), PngEncoderClsidText);
        EXPECT_EQ(PointerArgument(OnlyCall("GdipGetEncoderParameterList"), 0), held);
        ASSERT_EQ(set.Parameters.size(), each.kept);
        // Count is compared as a signed 32-bit value and always equals the number of kept entries.
        EXPECT_EQ(set.Count, static_cast<std::int32_t>(each.kept));
        for (std::size_t index = 0; index < each.kept; ++index) {
            EXPECT_EQ(set.Parameters[index].Guid, each.items[index].Guid);
            EXPECT_EQ(set.Parameters[index].NumberOfValues, each.items[index].NumberOfValues);
            EXPECT_EQ(set.Parameters[index].Type, each.items[index].Type);
            EXPECT_EQ(set.Parameters[index].Value, each.values[index]);
        }
    }
}

// A value pointer outside the list's buffer is not followed: the entry keeps its value count but
// its value bytes stay empty.
TEST_F(SaveToFileTest, AValueOutsideTheListsBufferIsNotRead)
{
    const Bytes elsewhere = Words({75});
    fake.SetOutput<UINT>(
        "GdipGetEncoderParameterListSize", UINT(offsetof(EncoderParameters, Parameter) + sizeof(EncoderParameter)));
    fake.on.GdipGetEncoderParameterList = [&](GpImage*, const CLSID*, UINT, EncoderParameters* buffer) {
        buffer->Count = 1;
        buffer->Parameter[0].NumberOfValues = 1;
        buffer->Parameter[0].Type = EncoderParameterValueTypeLong;
        buffer->Parameter[0].Value = const_cast<std::uint8_t*>(elsewhere.data());
        return GpStatus{Ok};
    };
    EncoderParameterSet set;
    ASSERT_TRUE(image.GetEncoderParameterList(BmpFormat, set));
    ASSERT_EQ(set.Parameters.size(), 1u);
    EXPECT_EQ(set.Parameters[0].NumberOfValues, 1u);
    EXPECT_TRUE(set.Parameters[0].Value.empty());
}

// A failure of either parameter call returns false, records the status, leaves the set unchanged
// and frees any buffer already allocated.
TEST_F(SaveToFileTest, AFailedParameterQueryLeavesTheSetAndFreesWhatItAllocated)
{
    struct Case {
        const char* failing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"GdipGetEncoderParameterListSize",
            {"GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipGetEncoderParameterListSize"}},
        {"GdipGetEncoderParameterList",
            {"GdipGetImageEncodersSize", "GdipGetImageEncoders", "GdipGetEncoderParameterListSize", "GdipAlloc",
                "GdipGetEncoderParameterList", "GdipFree"}},
    };
    // A non-zero size so the allocation and the list call are reached when only the list call
    // fails.
    fake.SetOutput<UINT>("GdipGetEncoderParameterListSize", 48);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.failing);
        fake.ClearCalls();
        fake.SetStatus(each.failing, NotImplemented);
        EncoderParameterSet set;
        set.Count = 1;
        set.Parameters = {{"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 0, 4, {}}};
        EXPECT_FALSE(image.GetEncoderParameterList(BmpFormat, set));
        EXPECT_EQ(LastStatus, NotImplemented);
        EXPECT_EQ(fake.RoutinesCalled(), each.calls);
        EXPECT_EQ(set.Count, 1);
        EXPECT_EQ(set.Parameters.size(), 1u);
        // Restores the status so the next case fails only at its own routine.
        fake.SetStatus(each.failing, Ok);
    }
}

} // namespace
} // namespace quillory::testing
