// Bitmap: creations and loads through the bitmap routines, release through
// the bitmap's own copy of the handle, pixel access, area clones, effects and
// turning by any angle.

#include "bitmap.h"

#include "conversions.h"
#include "fake_fixture.h"
#include "graphics.h"

#include <win32/win32.h>

#include <gmock/gmock.h>

#include <cstdlib>

namespace quillory::testing {
namespace {

// Derives from Bitmap only to reach its protected state. Copies lists NativeHandle, ClassHandle
// and BitmapHandle so a test can check that all three agree. Stream exposes LoadStream, the stream
// that byte loads read through.
struct BitmapProbe : Bitmap {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle, BitmapHandle}; }
    MemoryStream& Stream() { return LoadStream; }
};

// Turns a plain integer into any pointer type, so tests can pass HICON, HBITMAP, GpBitmap* and the
// like as distinct values. The tests only compare these values and never use them as addresses.
template <typename Object> Object FakeObject(std::uintptr_t value)
{
    return reinterpret_cast<Object>(value);
}

using BitmapTest = FakeTest;

// Each row gives a label, the call to make, the one routine it should reach with its expected
// arguments, the status the fake answers and the expected result. Integer results are widened to
// std::uint64_t so that bool and handle results fit the same column.
TEST_F(BitmapTest, OneCallOperations)
{
    // A refusing platform that still wrote a handle or a colour does not make
    // it an answer.
    fake.SetOutput<ARGB>("GdipBitmapGetPixel", 0x80FF4020);
    // Both callbacks write a handle before returning the configured status. This makes the refused
    // GetHICON and GetHBITMAP rows show 0 even though an output was written.
    fake.on.GdipCreateHICONFromBitmap = [this](GpBitmap*, HICON* created) {
        *created = FakeObject<HICON>(0x1C0);
        return fake.StatusFor("GdipCreateHICONFromBitmap");
    };
    fake.on.GdipCreateHBITMAPFromBitmap = [this](GpBitmap*, HBITMAP* created, ARGB) {
        *created = FakeObject<HBITMAP>(0x4B);
        return fake.StatusFor("GdipCreateHBITMAPFromBitmap");
    };

    // Stride 0 and no memory: the platform allocates the pixels.
    BitmapProbe created[20];
    // Set by hand rather than created, so no creation routine shows up in the calls. bitmap below
    // holds the same value for argument matching.
    Bitmap held;
    held.SetNativeHandle(FakeHandle(0xB3));
    const Handle bitmap = FakeHandle(0xB3);
    Graphics context;
    // Its handle should come out as the third argument of GdipCreateBitmapFromGraphics.
    context.SetNativeHandle(FakeHandle(0x6C));
    Bitmap clones[4];
    // Two rows of 12 bytes each: 3 pixels × 4 bytes in 32bpp, which matches width 3 and stride 12.
    // The bottom-up row passes pixels + 12, the start of the last row, with stride -12.
    std::uint8_t pixels[2 * 12] = {};
    BITMAPINFO info{};
    // UTF-16 little-endian units with a closing zero unit, two zero bytes. Compare the
    // unterminated name refused in AWideNameWithoutAZeroUnitIsRefusedBeforeAnyCall.
    const Bytes wideName = {'b', 0, '.', 0, 'p', 0, 'n', 0, 'g', 0, 0, 0};
    // An integer resource identifier carried in a pointer. The expected argument compares it by
    // value as handle 101, never as text.
    const auto resourceNumber = FakeObject<const WCHAR*>(101);
    const auto any = ExpectedArgument::Any();
    const auto hbitmap = [&](ARGB background) {
        return std::uint64_t(reinterpret_cast<std::uintptr_t>(held.GetHBITMAP(background)));
    };
    const auto hicon = [&] { return std::uint64_t(reinterpret_cast<std::uintptr_t>(held.GetHICON())); };
    // The coordinates (3, -1) should reach the platform unchanged; the negative y is not screened
    // before the call.
    const auto pixel = [&] { return std::uint64_t{held.GetPixel(3, -1)}; };

    RunTable({
        {"LoadFromFile", [&] { return created[4].LoadFromFile("b.png"); }, "GdipCreateBitmapFromFile", {u"b.png", any},
            Ok, true},
        {"LoadFromFile with colour management", [&] { return created[5].LoadFromFile("b.png", true); },
            "GdipCreateBitmapFromFileICM", {u"b.png", any}, Ok, true},
        {"LoadFromFileWide", [&] { return created[6].LoadFromFileWide(wideName); }, "GdipCreateBitmapFromFile",
            {u"b.png", any}, Ok, true},
        {"LoadFromFileWide refused by the platform", [&] { return created[7].LoadFromFileWide(wideName, true); },
            "GdipCreateBitmapFromFileICM", {u"b.png", any}, FileNotFound, false},
        {"CreateFromScan0 over the caller's rows",
            [&] { return created[8].CreateFromScan0(3, 2, 12, PixelFormat32bppRGB, pixels); },
            "GdipCreateBitmapFromScan0", {3, 2, 12, PixelFormat32bppRGB, pixels, any}, Ok, true},
        {"CreateFromScan0 with bottom-up rows",
            [&] { return created[9].CreateFromScan0(3, 2, -12, PixelFormat32bppARGB, pixels + 12); },
            "GdipCreateBitmapFromScan0", {3, 2, -12, PixelFormat32bppARGB, pixels + 12, any}, Ok, true},
        {"Create the renderer's bitmap, format left out: 32bppARGB", [&] { return created[0].Create(1080, 1920); },
            "GdipCreateBitmapFromScan0", {1080, 1920, 0, PixelFormat32bppARGB, nullptr, any}, Ok, true},
        {"Create with a format given", [&] { return created[1].Create(3, 5, PixelFormat24bppRGB); },
            "GdipCreateBitmapFromScan0", {3, 5, 0, PixelFormat24bppRGB, nullptr, any}, Ok, true},
        {"Create with sizes the platform refuses: they still reach it unchanged",
            [&] { return created[2].Create(-4, 0); }, "GdipCreateBitmapFromScan0",
            {-4, 0, 0, PixelFormat32bppARGB, nullptr, any}, Ok, true},
        {"Create refused", [&] { return created[3].Create(1 << 20, 1 << 20); }, "GdipCreateBitmapFromScan0",
            {1 << 20, 1 << 20, 0, PixelFormat32bppARGB, nullptr, any}, OutOfMemory, false},
        {"CreateFromGraphics passes the context's handle",
            [&] { return created[10].CreateFromGraphics(7, 9, context); }, "GdipCreateBitmapFromGraphics",
            {7, 9, FakeHandle(0x6C), any}, Ok, true},
        {"CreateFromGdiDib", [&] { return created[11].CreateFromGdiDib(&info, pixels); }, "GdipCreateBitmapFromGdiDib",
            {&info, pixels, any}, Ok, true},
        {"CreateFromHBITMAP, palette left out",
            [&] { return created[12].CreateFromHBITMAP(FakeObject<HBITMAP>(0x4B1)); }, "GdipCreateBitmapFromHBITMAP",
            {FakeHandle(0x4B1), nullptr, any}, Ok, true},
        {"CreateFromHBITMAP with a palette",
            [&] { return created[13].CreateFromHBITMAP(FakeObject<HBITMAP>(0x4B1), FakeObject<HPALETTE>(0x9A1)); },
            "GdipCreateBitmapFromHBITMAP", {FakeHandle(0x4B1), FakeHandle(0x9A1), any}, InvalidParameter, false},
        {"CreateFromHICON", [&] { return created[14].CreateFromHICON(FakeObject<HICON>(0x1C1)); },
            "GdipCreateBitmapFromHICON", {FakeHandle(0x1C1), any}, Ok, true},
        {"CreateFromResource by name",
            [&] { return created[15].CreateFromResource(FakeObject<HINSTANCE>(0x400), WideText(wideName)); },
            "GdipCreateBitmapFromResource", {FakeHandle(0x400), u"b.png", any}, Ok, true},
        {"CreateFromResource by number: passed through as the pointer it is",
            [&] { return created[16].CreateFromResource(FakeObject<HINSTANCE>(0x400), resourceNumber); },
            "GdipCreateBitmapFromResource", {FakeHandle(0x400), FakeHandle(101), any}, NotImplemented, false},
        {"GetHBITMAP, background left out: transparent black", [&] { return hbitmap(0); },
            "GdipCreateHBITMAPFromBitmap", {bitmap, any, 0}, Ok, std::uint64_t{0x4B}},
        {"GetHBITMAP over a background", [&] { return hbitmap(0xFF102030); }, "GdipCreateHBITMAPFromBitmap",
            {bitmap, any, 0xFF102030u}, Ok, std::uint64_t{0x4B}},
        {"GetHBITMAP refused", [&] { return hbitmap(0); }, "GdipCreateHBITMAPFromBitmap", {bitmap, any, 0}, OutOfMemory,
            std::uint64_t{0}},
        {"GetHICON", hicon, "GdipCreateHICONFromBitmap", {bitmap, any}, Ok, std::uint64_t{0x1C0}},
        {"GetHICON refused", hicon, "GdipCreateHICONFromBitmap", {bitmap, any}, InvalidParameter, std::uint64_t{0}},
        {"CloneArea",
            [&] {
                // The float rectangle is expected at the platform as x, y, width, height, then the
                // format, then the source handle. The clone goes into clones[0].
                return held.CloneArea({0.5f, 1.0f, 2.25f, 3.0f}, PixelFormat24bppRGB, clones[0]);
            },
            "GdipCloneBitmapArea", {0.5f, 1.0f, 2.25f, 3.0f, PixelFormat24bppRGB, bitmap, any}, Ok, true},
        {"CloneArea refused",
            [&] {
                // A refused float clone; clones[1] is not checked for a handle afterwards.
                return held.CloneArea({0, 0, 9, 9}, PixelFormat32bppARGB, clones[1]);
            },
            "GdipCloneBitmapArea", {0.0f, 0.0f, 9.0f, 9.0f, PixelFormat32bppARGB, bitmap, any}, OutOfMemory, false},
        {"CloneAreaI",
            [&] {
                // The integer variant routes to GdipCloneBitmapAreaI with the same argument order
                // as the float one.
                return held.CloneAreaI({1, 2, 3, 4}, PixelFormat8bppIndexed, clones[2]);
            },
            "GdipCloneBitmapAreaI", {1, 2, 3, 4, PixelFormat8bppIndexed, bitmap, any}, Ok, true},
        {"CloneAreaI refused",
            [&] {
                // The negative x is passed through as given, and the refusal comes from the
                // platform status.
                return held.CloneAreaI({-1, 0, 3, 4}, PixelFormat32bppARGB, clones[3]);
            },
            "GdipCloneBitmapAreaI", {-1, 0, 3, 4, PixelFormat32bppARGB, bitmap, any}, InvalidParameter, false},
        {"GetPixel", pixel, "GdipBitmapGetPixel", {bitmap, 3, -1, any}, Ok, std::uint64_t{0x80FF4020}},
        {"GetPixel refused: transparent black", pixel, "GdipBitmapGetPixel", {bitmap, 3, -1, any}, InvalidParameter,
            std::uint64_t{0}},
        {"SetPixel", [&] { return held.SetPixel(0, 4, 0x01020304); }, "GdipBitmapSetPixel", {bitmap, 0, 4, 0x01020304u},
            Ok, true},
        {"SetPixel refused", [&] { return held.SetPixel(-1, 4, 0xFFFFFFFF); }, "GdipBitmapSetPixel",
            {bitmap, -1, 4, 0xFFFFFFFFu}, InvalidParameter, false},
        {"SetResolution", [&] { return held.SetResolution(72.5f, 300.0f); }, "GdipBitmapSetResolution",
            {bitmap, 72.5f, 300.0f}, Ok, true},
        {"SetResolution refused", [&] { return held.SetResolution(0.0f, -1.0f); }, "GdipBitmapSetResolution",
            {bitmap, 0.0f, -1.0f}, InvalidParameter, false},
        {"GetWidth, inherited, acts on the bitmap", [&] { return std::uint64_t{held.GetWidth()}; }, "GdipGetImageWidth",
            {bitmap, any}, Ok, std::uint64_t{0}},
        {"GetPixelFormat, inherited, acts on the bitmap", [&] { return std::uint64_t(held.GetPixelFormat()); },
            "GdipGetImagePixelFormat", {bitmap, any}, Ok, std::uint64_t{0}},
    });
    // Covers only the creation rows that succeeded. Each should leave a non-null handle mirrored
    // into all three copies.
    for (const std::size_t index : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15}) {
        SCOPED_TRACE(index);
        EXPECT_NE(created[index].GetNativeHandle(), nullptr);
        // Each compares every copy against the object's own native handle, so a copy left behind
        // by a creation shows up here.
        EXPECT_THAT(created[index].Copies(), ::testing::Each(created[index].GetNativeHandle()));
    }
    // Only the clones whose rows succeeded, 0 and 2, are expected to hold a handle.
    EXPECT_NE(clones[0].GetNativeHandle(), nullptr);
    EXPECT_NE(clones[2].GetNativeHandle(), nullptr);
    EXPECT_EQ(held.GetNativeHandle(), bitmap) << "area clones leave the source as it was";
    // Handles that a test set by hand are cleared before its objects go out of scope, as every
    // test here does.
    held.SetNativeHandle(nullptr);
    context.SetNativeHandle(nullptr);
}

// Runs once per routine, with and without colour management. For each run it checks the bytes the
// platform reads, the stream it is given, the handle taken and the order of release on Dispose.
TEST_F(BitmapTest, LoadFromBytesReadsThroughTheLoadStreamWithTheBitmapRoutines)
{
    const Bytes encoded = {'B', 'M', 0x3A, 0, 0, 0};
    struct Case {
        bool useIcm;
        const char* routine;
    };
    for (const auto& each : {Case{false, "GdipCreateBitmapFromStream"}, Case{true, "GdipCreateBitmapFromStreamICM"}}) {
        SCOPED_TRACE(each.routine);
        // Calls are cleared per case so that OnlyCall and RoutinesCalled see only this iteration.
        fake.ClearCalls();
        Bytes streamed;
        // Asks for 16 bytes and keeps only the count actually read. Equality with the 6 encoded
        // bytes then shows that the stream holds exactly those bytes from its start.
        const auto load = [&streamed](IStream* stream, GpBitmap** created) {
            streamed.assign(16, 0);
            ULONG count = 0;
            stream->lpVtbl->Read(stream, streamed.data(), static_cast<ULONG>(streamed.size()), &count);
            streamed.resize(count);
            *created = FakeObject<GpBitmap*>(0xB15);
            return GpStatus{Ok};
        };
        fake.on.GdipCreateBitmapFromStream = load;
        fake.on.GdipCreateBitmapFromStreamICM = load;

        BitmapProbe bitmap;
        EXPECT_TRUE(bitmap.LoadFromBytes(encoded, each.useIcm));
        EXPECT_EQ(LastStatus, Ok);
        EXPECT_EQ(streamed, encoded);
        // The stream the platform receives is the bitmap's own LoadStream, not a temporary.
        EXPECT_EQ(OnlyCall(each.routine).arguments[0].pointer, bitmap.Stream().GetStream());
        EXPECT_THAT(bitmap.Copies(), ::testing::Each(FakeHandle(0xB15)));
        EXPECT_EQ(fake.RoutinesCalled(), std::vector<std::string>{each.routine});

        // The stream stays open for the platform until the bitmap goes, and
        // is closed before the bitmap is released.
        const HGLOBAL block = bitmap.Stream().GetHGlobal();
        // Before disposal the global block is still allocated at exactly the encoded size, 6
        // bytes.
        EXPECT_EQ(GlobalSize(block), encoded.size());
        // GlobalSize answering 0 inside the dispose callback is how the test sees that the block
        // is already gone when the image is released.
        fake.on.GdipDisposeImage = [&](GpImage* image) {
            EXPECT_EQ(image, FakeObject<GpImage*>(0xB15));
            EXPECT_EQ(GlobalSize(block), 0u);
            return GpStatus{Ok};
        };
        EXPECT_TRUE(bitmap.Dispose());
        EXPECT_THAT(bitmap.Copies(), ::testing::Each(nullptr));
        // The callback captures block by reference, and block ends with this iteration, so the
        // callback is removed before the loop goes on.
        fake.on.GdipDisposeImage = nullptr;
    }
}

// Three UTF-16 units, none of them zero. The name is refused with InvalidParameter before any
// platform call, and every copy stays null.
TEST_F(BitmapTest, AWideNameWithoutAZeroUnitIsRefusedBeforeAnyCall)
{
    BitmapProbe bitmap;
    EXPECT_FALSE(bitmap.LoadFromFileWide({'b', 0, '.', 0, 'p', 0}));
    EXPECT_EQ(LastStatus, InvalidParameter);
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(nullptr));
}

// Both clone routines are refused. Each target was preset to 0x7A, so any value other than null
// afterwards would be a handle left over from before.
TEST_F(BitmapTest, AreaClonesHandOverNullAfterAFailure)
{
    // The output starts at null and goes to the target whatever the status,
    // so a refused clone leaves no stale handle in the target.
    fake.SetStatus("GdipCloneBitmapArea", OutOfMemory);
    fake.SetStatus("GdipCloneBitmapAreaI", InvalidParameter);
    Bitmap source;
    source.SetNativeHandle(FakeHandle(0x50));
    BitmapProbe targets[2];
    for (auto& target : targets)
        target.SetNativeHandle(FakeHandle(0x7A));

    EXPECT_FALSE(source.CloneArea({0, 0, 1, 1}, PixelFormat32bppARGB, targets[0]));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_FALSE(source.CloneAreaI({0, 0, 1, 1}, PixelFormat32bppARGB, targets[1]));
    EXPECT_EQ(LastStatus, InvalidParameter);
    for (auto& target : targets)
        EXPECT_THAT(target.Copies(), ::testing::Each(nullptr));
    // The preset handle in each target is overwritten with null, not released.
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
    source.SetNativeHandle(nullptr);
}

// Shows that the caller's BitmapData is handed to the platform by address and that the fields
// written by the platform reach the caller.
TEST_F(BitmapTest, LockAndUnlockPassTheCallersRecordThrough)
{
    std::uint8_t pixels[8] = {};
    // Fills the record with width 2, height 1, stride 8 (2 pixels × 4 bytes), the requested
    // format, the test's own pixel buffer and a marker in Reserved.
    fake.on.GdipBitmapLockBits = [&](GpBitmap*, const GpRect*, UINT, PixelFormat format, BitmapData* data) {
        *data = {2, 1, 8, format, pixels, 0x5E};
        return GpStatus{Ok};
    };
    Bitmap bitmap;
    bitmap.SetNativeHandle(FakeHandle(0xB7));
    BitmapData data{};
    const Rect area = {1, 2, 2, 1};
    EXPECT_TRUE(bitmap.LockBits(area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, data));
    EXPECT_EQ(LastStatus, Ok);
    // The rectangle must arrive as one GpRect equal to area, and the data pointer must be the
    // caller's record itself, &data.
    EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipBitmapLockBits"),
                  {FakeHandle(0xB7), ExpectedArgument::Records<GpRect>({area}), ImageLockModeRead | ImageLockModeWrite,
                      PixelFormat32bppARGB, &data}),
        "");
    EXPECT_EQ(data.Scan0, pixels);
    EXPECT_EQ(data.Stride, 8);
    // Reserved coming back as 0x5E shows that the platform's write landed in the caller's record
    // and not in a copy.
    EXPECT_EQ(data.Reserved, 0x5Eu);

    // The unlock is refused, so UnlockBits returns false and stores Win32Error, while the same
    // record address is still passed.
    fake.SetStatus("GdipBitmapUnlockBits", Win32Error);
    EXPECT_FALSE(bitmap.UnlockBits(data));
    EXPECT_EQ(LastStatus, Win32Error);
    EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipBitmapUnlockBits"), {FakeHandle(0xB7), &data}), "");
    bitmap.SetNativeHandle(nullptr);
}

// Each size is the span between outer pixel centres after turning, width - 1 by height - 1 at 0°.
// For example, 100 × 50 at 30° gives 99·cos30 + 49·sin30 ≈ 85.737 + 24.5 = 110.237 and 99·sin30 +
// 49·cos30 ≈ 49.5 + 42.435 = 91.935.
TEST_F(BitmapTest, GetRotatedSizeSpansThePixelCentres)
{
    // Radians, sine and cosine rounded to float, corners turned in float.
    struct Case {
        float width, height;
        std::int32_t angle;
        float newWidth, newHeight;
    };
    // A negative angle gives the same size as the positive one. The residues at 180° and 360° come
    // from float sine and cosine. The 1 × 1 case spans no centres, so it gives 0 × 0.
    const Case cases[] = {
        {100, 50, 0, 99, 49},
        {100, 50, 30, 110.236511f, 91.9352417f},
        {100, 50, -30, 110.236511f, 91.9352417f},
        {100, 50, 89, 50.7203255f, 99.8400879f},
        {100, 50, 90, 49.0000038f, 99},
        {100, 50, -90, 49.0000038f, 99},
        {100, 50, 180, 99.0000076f, 49.0000076f},
        {100, 50, 45, 104.651802f, 104.651802f},
        {100, 50, 360, 99.0000076f, 49.0000191f},
        {3, 7, 30, 4.7320509f, 6.19615221f},
        {2, 1, 45, 0.707106769f, 0.707106769f},
        {1, 1, 45, 0, 0},
    };
    // No handle is set, since GetRotatedSize is pure arithmetic on its arguments.
    Bitmap bitmap;
    for (const auto& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.width << "x" << each.height << " at " << each.angle);
        // Starting at -1 shows that both outputs are written in every case, including the 0 × 0
        // case.
        float newWidth = -1;
        float newHeight = -1;
        bitmap.GetRotatedSize(each.width, each.height, each.angle, newWidth, newHeight);
        EXPECT_FLOAT_EQ(newWidth, each.newWidth);
        EXPECT_FLOAT_EQ(newHeight, each.newHeight);
    }
    // No platform call is made and LastStatus keeps its untouched marker, so GetRotatedSize
    // neither reaches the platform nor records a status.
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(LastStatus, UntouchedStatus);
}

// A 100 x 50 source at 72.5 x 144 DPI; each creation the turn makes answers
// a handle of its own when it succeeds.
class RotateByAngleTest : public FakeTest {
protected:
    // A 100 × 50 source at 72.5 × 144 DPI; each creation hands back its own handle, and only on
    // success.
    RotateByAngleTest()
    {
        fake.SetOutput<UINT>("GdipGetImageWidth", 100);
        fake.SetOutput<UINT>("GdipGetImageHeight", 50);
        fake.SetOutput<REAL>("GdipGetImageHorizontalResolution", 72.5f);
        fake.SetOutput<REAL>("GdipGetImageVerticalResolution", 144.0f);
        // Every creation goes through Issue, so a status set for that routine decides whether the
        // output is written.
        fake.on.GdipCreateBitmapFromScan0 = [this](INT, INT, INT, PixelFormat, BYTE*, GpBitmap** created) {
            return Issue("GdipCreateBitmapFromScan0", created, Rotated);
        };
        fake.on.GdipGetImageGraphicsContext = [this](GpImage*, GpGraphics** created) {
            return Issue("GdipGetImageGraphicsContext", created, Context);
        };
        fake.on.GdipCreateSolidFill = [this](ARGB, GpSolidFill** created) {
            return Issue("GdipCreateSolidFill", created, Brush);
        };
        fake.on.GdipCreateMatrix = [this](GpMatrix** created) { return Issue("GdipCreateMatrix", created, Matrix); };
        source.SetNativeHandle(Source);
        // The target starts with Sentinel, so a turn that hands nothing over leaves it there.
        target.SetNativeHandle(Sentinel);
    }
    ~RotateByAngleTest() override
    {
        source.SetNativeHandle(nullptr);
        target.SetNativeHandle(nullptr);
    }

    // Writes the handle only when the configured status is Ok. A refused creation thus leaves the
    // caller's output as the caller initialised it, and the failure tests rely on that.
    template <typename Object> GpStatus Issue(const char* routine, Object** created, Handle handle)
    {
        const GpStatus status = fake.StatusFor(routine);
        if (status == Ok)
            *created = static_cast<Object*>(handle);
        return status;
    }

    struct Step {
        const char* routine;
        std::vector<ExpectedArgument> arguments;
    };
    // Checks the routine order with ASSERT first, which returns early on a mismatch, so the
    // argument loop indexes only into a call list of the expected length.
    void ExpectSteps(const std::vector<Step>& steps)
    {
        std::vector<std::string> expected;
        for (const auto& step : steps)
            expected.push_back(step.routine);
        ASSERT_EQ(fake.RoutinesCalled(), expected);
        for (std::size_t index = 0; index < steps.size(); ++index)
            EXPECT_EQ(ArgumentMismatches(fake.Calls()[index], steps[index].arguments), "") << index;
    }

    // The handles differ from one another, so each argument shows which object a call received.
    const Handle Source = FakeHandle(0x5E);
    const Handle Rotated = FakeHandle(0xA1);
    const Handle Context = FakeHandle(0x6C);
    const Handle Brush = FakeHandle(0xB5);
    const Handle Matrix = FakeHandle(0x3A);
    // Stands for "nothing handed over": no handle the turn makes.
    const Handle Sentinel = FakeHandle(0x7A);
    const ExpectedArgument any = ExpectedArgument::Any();
    Bitmap source;
    BitmapProbe target;
};

// Worked numbers: the canvas size 120.5 × 90.25 becomes 120 × 90 for the new bitmap. Its centre is
// (60.25, 45.125). The source is placed at ((120.5 - 100) / 2, (90.25 - 50) / 2) = (10.25,
// 20.125). The fill covers the whole canvas in floats.
TEST_F(RotateByAngleTest, EveryStepInOrderWithEveryOptionGiven)
{
    // A given size is used as it is: floats where the platform takes floats,
    // truncated for the new bitmap.
    EXPECT_TRUE(
        source.RotateByAngle(30.5f, target, 0xFF336699, InterpolationModeNearestNeighbor, SizeF{120.5f, 90.25f}));
    EXPECT_EQ(LastStatus, Ok);
    // The source's resolution is copied to the new bitmap before drawing. The brush is deleted
    // right after the fill, and the matrix and context go last, in that order.
    ExpectSteps({
        {"GdipGetImageWidth", {Source, any}},
        {"GdipGetImageHeight", {Source, any}},
        {"GdipCreateBitmapFromScan0", {120, 90, 0, PixelFormat32bppARGB, nullptr, any}},
        {"GdipGetImageHorizontalResolution", {Source, any}},
        {"GdipGetImageVerticalResolution", {Source, any}},
        {"GdipBitmapSetResolution", {Rotated, 72.5f, 144.0f}},
        {"GdipGetImageGraphicsContext", {Rotated, any}},
        {"GdipCreateSolidFill", {0xFF336699u, any}},
        {"GdipFillRectangle", {Context, Brush, 0.0f, 0.0f, 120.5f, 90.25f}},
        {"GdipDeleteBrush", {Brush}},
        {"GdipSetInterpolationMode", {Context, InterpolationModeNearestNeighbor}},
        {"GdipCreateMatrix", {any}},
        // Prepended, so they act last to first: centre the 100 x 50 source
        // on the canvas, move the canvas centre to the origin, turn, move back.
        {"GdipTranslateMatrix", {Matrix, 60.25f, 45.125f, MatrixOrderPrepend}},
        {"GdipRotateMatrix", {Matrix, 30.5f, MatrixOrderPrepend}},
        {"GdipTranslateMatrix", {Matrix, -60.25f, -45.125f, MatrixOrderPrepend}},
        {"GdipTranslateMatrix", {Matrix, 10.25f, 20.125f, MatrixOrderPrepend}},
        {"GdipSetWorldTransform", {Context, Matrix}},
        {"GdipDrawImage", {Context, Source, 0.0f, 0.0f}},
        {"GdipResetWorldTransform", {Context}},
        {"GdipDeleteMatrix", {Matrix}},
        {"GdipDeleteGraphics", {Context}},
    });
    // On success all three of the target's copies take the new bitmap's handle.
    EXPECT_THAT(target.Copies(), ::testing::Each(Rotated));
    EXPECT_EQ(source.GetNativeHandle(), Source) << "the source is unchanged";
}

// Worked example: 30.7 truncates to 30, GetRotatedSize gives 110.237 × 91.935, and that truncates
// to 110 × 91. For 89.9 the angle becomes 89, giving 50.72 × 99.84, so 50 × 99. For ±0.9 the angle
// becomes 0, giving 99 × 49.
TEST_F(RotateByAngleTest, OptionsLeftOutMeanNoFillNoModeAndTheRotatedSizeAtTheTruncatedAngle)
{
    // The canvas is GetRotatedSize of 100 x 50 at the angle truncated toward
    // zero; the turn itself uses the angle as given.
    struct Case {
        float angle;
        std::int32_t width, height;
    };
    for (const auto& each :
        {Case{30.7f, 110, 91}, Case{-30.7f, 110, 91}, Case{89.9f, 50, 99}, Case{0.9f, 99, 49}, Case{-0.9f, 99, 49}}) {
        SCOPED_TRACE(each.angle);
        fake.ClearCalls();
        // Reset on each pass so the handover of Rotated shows again after the previous case.
        target.SetNativeHandle(Sentinel);
        EXPECT_TRUE(source.RotateByAngle(each.angle, target));
        // Leaving out the background drops the brush, fill and brush deletion. Leaving out the
        // mode drops GdipSetInterpolationMode.
        EXPECT_THAT(fake.RoutinesCalled(),
            ::testing::ElementsAre("GdipGetImageWidth", "GdipGetImageHeight", "GdipCreateBitmapFromScan0",
                "GdipGetImageHorizontalResolution", "GdipGetImageVerticalResolution", "GdipBitmapSetResolution",
                "GdipGetImageGraphicsContext", "GdipCreateMatrix", "GdipTranslateMatrix", "GdipRotateMatrix",
                "GdipTranslateMatrix", "GdipTranslateMatrix", "GdipSetWorldTransform", "GdipDrawImage",
                "GdipResetWorldTransform", "GdipDeleteMatrix", "GdipDeleteGraphics"));
        EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipCreateBitmapFromScan0"),
                      {each.width, each.height, 0, PixelFormat32bppARGB, nullptr, any}),
            "");
        // The rotation gets the fractional angle, here 30.7 and not the 30 used for sizing.
        EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipRotateMatrix"), {Matrix, each.angle, MatrixOrderPrepend}), "");
        EXPECT_THAT(target.Copies(), ::testing::Each(Rotated));
    }
}

// Passing a background at all, even zero, brings a brush and a fill. Leaving it out, as in the
// test above, brings neither.
TEST_F(RotateByAngleTest, ABackgroundOfTransparentBlackIsStillAFill)
{
    EXPECT_TRUE(source.RotateByAngle(0, target, 0x00000000, InterpolationModeDefault));
    EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipCreateSolidFill"), {0u, any}), "");
    EXPECT_EQ(fake.CallsTo("GdipFillRectangle").size(), 1u);
    EXPECT_EQ(ArgumentMismatches(OnlyCall("GdipSetInterpolationMode"), {Context, InterpolationModeDefault}), "");
}

TEST_F(RotateByAngleTest, AFailingStepReleasesWhatWasMadeAndHandsNothingOver)
{
    // Clean-up calls answer failures of their own, which must not replace the
    // failing step's status.
    fake.SetStatus("GdipDisposeImage", ObjectBusy);
    fake.SetStatus("GdipDeleteGraphics", ObjectBusy);
    // Every call up to and including the context creation. The cases below append what follows the
    // failing step.
    const std::vector<std::string> made = {"GdipGetImageWidth", "GdipGetImageHeight", "GdipCreateBitmapFromScan0",
        "GdipGetImageHorizontalResolution", "GdipGetImageVerticalResolution", "GdipBitmapSetResolution",
        "GdipGetImageGraphicsContext"};
    const auto then = [](std::vector<std::string> steps, std::initializer_list<const char*> more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    struct Case {
        const char* failing;
        GpStatus status;
        std::vector<std::string> routines;
    };
    // A failed bitmap creation stops with nothing to release. A failed context releases only the
    // new bitmap. After a brush or matrix failure the new bitmap is disposed before the context is
    // deleted. No brush is deleted when the brush itself failed.
    const Case cases[] = {
        {"GdipCreateBitmapFromScan0", OutOfMemory,
            {"GdipGetImageWidth", "GdipGetImageHeight", "GdipCreateBitmapFromScan0"}},
        {"GdipGetImageGraphicsContext", OutOfMemory, then(made, {"GdipDisposeImage"})},
        {"GdipCreateSolidFill", InvalidParameter,
            then(made, {"GdipCreateSolidFill", "GdipDisposeImage", "GdipDeleteGraphics"})},
        {"GdipCreateMatrix", OutOfMemory,
            then(made,
                {"GdipCreateSolidFill", "GdipFillRectangle", "GdipDeleteBrush", "GdipSetInterpolationMode",
                    "GdipCreateMatrix", "GdipDisposeImage", "GdipDeleteGraphics"})},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.failing);
        fake.ClearCalls();
        fake.SetStatus(each.failing, each.status);
        // Reset so that the status compared comes from this run alone.
        LastStatus = UntouchedStatus;
        EXPECT_FALSE(source.RotateByAngle(45, target, 0xFFFFFFFF, InterpolationModeBilinear));
        EXPECT_EQ(LastStatus, each.status);
        EXPECT_EQ(fake.RoutinesCalled(), each.routines);
        // The source is never disposed; only the bitmap made by the turn is.
        for (const auto& call : fake.CallsTo("GdipDisposeImage"))
            EXPECT_EQ(ArgumentMismatches(call, {Rotated}), "") << "only the new bitmap goes";
        for (const auto& call : fake.CallsTo("GdipDeleteGraphics"))
            EXPECT_EQ(ArgumentMismatches(call, {Context}), "");
        // On any failure here the target keeps Sentinel: the turn's partial result is not handed
        // over.
        EXPECT_THAT(target.Copies(), ::testing::Each(Sentinel));
        EXPECT_EQ(source.GetNativeHandle(), Source);
        // Restored so that the next case's earlier steps succeed again.
        fake.SetStatus(each.failing, Ok);
    }
}

// A refused draw still makes the call return false with WrongState, yet the new bitmap is kept and
// handed over, and the context is deleted last.
TEST_F(RotateByAngleTest, AFailedDrawStillHandsTheNewBitmapOver)
{
    fake.SetStatus("GdipDrawImage", WrongState);
    EXPECT_FALSE(source.RotateByAngle(10, target));
    EXPECT_EQ(LastStatus, WrongState);
    EXPECT_EQ(fake.RoutinesCalled().back(), "GdipDeleteGraphics");
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
    EXPECT_THAT(target.Copies(), ::testing::Each(Rotated));
}

// With GenericError answered by every listed step, the turn still returns true and LastStatus
// stays Ok. Only creations and the draw affect the outcome.
TEST_F(RotateByAngleTest, StepsWhoseStatusIsNotStoredDecideNothing)
{
    for (const char* routine : {"GdipGetImageWidth", "GdipGetImageHeight", "GdipGetImageHorizontalResolution",
             "GdipGetImageVerticalResolution", "GdipBitmapSetResolution", "GdipFillRectangle", "GdipDeleteBrush",
             "GdipSetInterpolationMode", "GdipTranslateMatrix", "GdipRotateMatrix", "GdipSetWorldTransform",
             "GdipResetWorldTransform", "GdipDeleteMatrix", "GdipDeleteGraphics"})
        fake.SetStatus(routine, GenericError);
    EXPECT_TRUE(source.RotateByAngle(90, target, 0xFF000000, InterpolationModeHighQualityBicubic));
    EXPECT_EQ(LastStatus, Ok);
    EXPECT_THAT(target.Copies(), ::testing::Each(Rotated));
}

class ApplyEffectTest : public FakeTest {
protected:
    // The handle is set by hand and cleared in the destructor, so no creation routine runs for the
    // fixture.
    ApplyEffectTest() { bitmap.SetNativeHandle(FakeHandle(0xBE)); }
    ~ApplyEffectTest() override { bitmap.SetNativeHandle(nullptr); }
    Bitmap bitmap;
};

// Covers the whole bitmap and a region, with and without auxiliary data, plus a refusal that still
// writes an output.
TEST_F(ApplyEffectTest, FreesTheOldAuxiliaryDataThenStoresWhatThePlatformHandsBack)
{
    struct Case {
        const char* why;
        GpStatus status;
        std::optional<Rect> region;
        bool useAuxData;
    };
    const Case cases[] = {
        {"the whole bitmap, with data asked for", Ok, std::nullopt, true},
        {"a region, no data asked for", Ok, Rect{1, 2, 3, 4}, false},
        {"a refusal that still handed data back: it is stored, not lost", InvalidParameter, Rect{-1, 0, 9, 9}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.why);
        fake.ClearCalls();
        Effect effect;
        effect.EffectHandle = FakeHandle(0xEF);
        effect.UseAuxData = each.useAuxData;
        // The old auxiliary block comes from the bitmap's own allocator, so it should be the
        // pointer released before the effect call.
        void* const previous = bitmap.Alloc(8);
        effect.AuxData = previous;
        effect.AuxDataSize = 8;

        void* const handedBack = std::malloc(12);
        std::optional<Rect> seenRegion;
        // The outputs are expected at null and 0 on entry. The region is recorded only when one is
        // passed, and a 12-byte block is written back whatever the status.
        fake.on.GdipBitmapApplyEffect = [&](GpBitmap*, CGpEffect*, GpRect* region, BOOL, void** data, INT* size) {
            EXPECT_EQ(*data, nullptr) << "the outputs start at null and 0";
            EXPECT_EQ(*size, 0);
            if (region)
                seenRegion = *region;
            *data = handedBack;
            *size = 12;
            return each.status;
        };
        // Cleared again after Alloc, so the list holds only the calls made by ApplyEffect.
        fake.ClearCalls();
        // The return value follows the status alone, true only for Ok, even when data came back.
        EXPECT_EQ(bitmap.ApplyEffect(effect, each.region), each.status == Ok);
        EXPECT_EQ(LastStatus, each.status);
        EXPECT_THAT(fake.RoutinesCalled(), ::testing::ElementsAre("GdipFree", "GdipBitmapApplyEffect"));
        EXPECT_EQ(PointerArgument(fake.Calls()[0], 0), previous);
        // With no region the pointer must be null. UseAuxData reaches the platform as BOOL 1 or 0.
        EXPECT_EQ(
            ArgumentMismatches(fake.Calls()[1],
                {FakeHandle(0xBE), FakeHandle(0xEF), each.region ? ExpectedArgument::Any() : ExpectedArgument(nullptr),
                    each.useAuxData ? 1 : 0, ExpectedArgument::Any(), ExpectedArgument::Any()}),
            "");
        EXPECT_EQ(seenRegion.has_value(), each.region.has_value());
        if (each.region && seenRegion) {
            EXPECT_EQ(seenRegion->X, each.region->X);
            EXPECT_EQ(seenRegion->Height, each.region->Height);
        }
        // The handed-back block and its size replace the old ones even after a refusal, so the
        // block is not lost.
        EXPECT_EQ(effect.AuxData, handedBack);
        EXPECT_EQ(effect.AuxDataSize, 12);
    }
}

// AuxDataSize is 5 but AuxData is null, so no release is attempted. The refused call writes
// nothing, and the outputs keep their starting values of null and 0.
TEST_F(ApplyEffectTest, NoOldDataMeansNoFreeAndNothingHandedBackLeavesNull)
{
    fake.SetStatus("GdipBitmapApplyEffect", OutOfMemory);
    Effect effect;
    effect.EffectHandle = FakeHandle(0xEF);
    effect.AuxDataSize = 5;
    EXPECT_FALSE(bitmap.ApplyEffect(effect));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_EQ(fake.RoutinesCalled(), std::vector<std::string>{"GdipBitmapApplyEffect"});
    EXPECT_EQ(effect.AuxData, nullptr);
    EXPECT_EQ(effect.AuxDataSize, 0);
}

// Each copy should equal the last handle the fake issued, the one from this Create.
TEST_F(BitmapTest, CreateTakesTheNewBitmapIntoEveryCopy)
{
    BitmapProbe bitmap;
    EXPECT_TRUE(bitmap.Create(1080, 1920));
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(FakeHandle(fake.LastHandleIssued())));
}

// A refused Create leaves an empty bitmap at null and a held one at its old handle, and nothing is
// disposed.
TEST_F(BitmapTest, AFailedCreateReturnsFalseAndKeepsWhatTheHandleHeld)
{
    fake.SetStatus("GdipCreateBitmapFromScan0", OutOfMemory);
    BitmapProbe empty;
    EXPECT_FALSE(empty.Create(1 << 20, 1 << 20));
    EXPECT_EQ(LastStatus, OutOfMemory);
    EXPECT_THAT(empty.Copies(), ::testing::Each(nullptr));

    BitmapProbe holding;
    holding.SetNativeHandle(FakeHandle(0xB1));
    EXPECT_FALSE(holding.Create(2, 2));
    EXPECT_THAT(holding.Copies(), ::testing::Each(FakeHandle(0xB1))) << "not released, not replaced";
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
    holding.SetNativeHandle(nullptr);
}

// The second Create replaces the handle in all copies without disposing the first.
TEST_F(BitmapTest, CreateOverAHeldBitmapDoesNotReleaseIt)
{
    BitmapProbe bitmap;
    bitmap.Create(1, 1);
    const Handle first = bitmap.GetNativeHandle();
    bitmap.Create(2, 2);
    EXPECT_NE(bitmap.GetNativeHandle(), first);
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(bitmap.GetNativeHandle()));
    EXPECT_TRUE(fake.CallsTo("GdipDisposeImage").empty());
}

// The first Dispose releases the created handle and clears all copies. The second returns false
// without a platform call and leaves LastStatus untouched.
TEST_F(BitmapTest, DisposeReleasesTheCreatedBitmapOnce)
{
    BitmapProbe bitmap;
    bitmap.Create(4, 4);
    const Handle handle = bitmap.GetNativeHandle();
    EXPECT_TRUE(bitmap.Dispose());
    EXPECT_EQ(PointerArgument(OnlyCall("GdipDisposeImage"), 0), handle);
    EXPECT_THAT(bitmap.Copies(), ::testing::Each(nullptr));

    LastStatus = UntouchedStatus;
    EXPECT_FALSE(bitmap.Dispose());
    EXPECT_EQ(LastStatus, UntouchedStatus);
    EXPECT_EQ(fake.CallsTo("GdipDisposeImage").size(), 1u);
}

} // namespace
} // namespace quillory::testing
