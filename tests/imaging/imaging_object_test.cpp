// The object base every imaging class shares (handle copies, release rules,
// platform memory) and the status every operation stores.

#include "bitmap.h"
#include "fake_fixture.h"
#include "font.h"
#include "font_family.h"
#include "graphics.h"
#include "image.h"
#include "solid_brush.h"
#include "string_format.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace quillory::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each class exposes every copy of its handle.
struct ImageProbe : Image {
    // Copies returns the base handle, the class handle and, for some classes, a third handle, so
    // one check can cover every copy at once.
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};
struct BitmapProbe : Bitmap {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle, BitmapHandle}; }
};
struct GraphicsProbe : Graphics {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};
struct SolidBrushProbe : SolidBrush {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle, SolidFillHandle}; }
};
struct FontProbe : Font {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};
struct FontFamilyProbe : FontFamily {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};
struct StringFormatProbe : StringFormat {
    std::vector<Handle> Copies() const { return {NativeHandle, ClassHandle}; }
};

// One row per imaging class, used by every test below to run the same checks across all seven
// classes.
struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<ImagingObject>()> make;
    // Reads every handle copy from an object that was built by the same row's make; the
    // static_cast inside assumes that match.
    std::function<std::vector<Handle>(const ImagingObject&)> copies;
    // The class's release operation and the routine it calls.
    std::function<bool(ImagingObject&)> release;
    const char* releaseRoutine;
    // FontFamily leaves its platform family alone when destroyed.
    bool destructionReleases;
};

// Returns a factory that builds the probe type, so a test can hold it as an ImagingObject yet
// still read its copies.
template <typename Probe> std::function<std::unique_ptr<ImagingObject>()> Maker()
{
    return [] { return std::make_unique<Probe>(); };
}

// The downcast is only valid for objects built by Maker of the same Probe, which each row pairs
// up.
template <typename Probe> std::function<std::vector<Handle>(const ImagingObject&)> CopiesOf()
{
    return [](const ImagingObject& object) { return static_cast<const Probe&>(object).Copies(); };
}

const std::vector<ClassCase>& Classes()
{
    // Built once on first use and shared by every test. FontFamily is the only row whose
    // destructionReleases is false.
    static const std::vector<ClassCase> classes = {
        {"Image", Maker<ImageProbe>(), CopiesOf<ImageProbe>(),
            [](ImagingObject& object) { return static_cast<Image&>(object).Dispose(); }, "GdipDisposeImage", true},
        {"Bitmap", Maker<BitmapProbe>(), CopiesOf<BitmapProbe>(),
            [](ImagingObject& object) { return static_cast<Bitmap&>(object).Dispose(); }, "GdipDisposeImage", true},
        {"Graphics", Maker<GraphicsProbe>(), CopiesOf<GraphicsProbe>(),
            [](ImagingObject& object) { return static_cast<Graphics&>(object).Delete(); }, "GdipDeleteGraphics", true},
        {"SolidBrush", Maker<SolidBrushProbe>(), CopiesOf<SolidBrushProbe>(),
            [](ImagingObject& object) { return static_cast<SolidBrush&>(object).Delete(); }, "GdipDeleteBrush", true},
        {"Font", Maker<FontProbe>(), CopiesOf<FontProbe>(),
            [](ImagingObject& object) { return static_cast<Font&>(object).Delete(); }, "GdipDeleteFont", true},
        {"FontFamily", Maker<FontFamilyProbe>(), CopiesOf<FontFamilyProbe>(),
            [](ImagingObject& object) { return static_cast<FontFamily&>(object).Delete(); }, "GdipDeleteFontFamily",
            false},
        {"StringFormat", Maker<StringFormatProbe>(), CopiesOf<StringFormatProbe>(),
            [](ImagingObject& object) { return static_cast<StringFormat&>(object).Delete(); }, "GdipDeleteStringFormat",
            true},
    };
    return classes;
}

using ImagingObjectTest = FakeTest;

TEST_F(ImagingObjectTest, SetNativeHandleKeepsEveryCopyEqualAndZeroClearsThemAll)
{
    const Handle handle = FakeHandle(0x51);
    // Any object that kept a stale copy after SetNativeHandle would fail here with the class name
    // from SCOPED_TRACE.
    for (const auto& each : Classes()) {
        SCOPED_TRACE(each.name);
        auto object = each.make();
        EXPECT_THAT(each.copies(*object), ::testing::Each(nullptr)) << "a new object holds nothing";
        object->SetNativeHandle(handle);
        EXPECT_THAT(each.copies(*object), ::testing::Each(handle));
        EXPECT_EQ(object->GetNativeHandle(), handle);
        object->SetNativeHandle(nullptr);
        EXPECT_THAT(each.copies(*object), ::testing::Each(nullptr));
    }
    // Checked after all seven classes, so no SetNativeHandle or destructor of an emptied object
    // may reach the platform.
    EXPECT_TRUE(fake.Calls().empty()) << "handing a handle over calls nothing";
    EXPECT_EQ(LastStatus, UntouchedStatus);
}

TEST_F(ImagingObjectTest, ReleasingAnEmptyObjectCallsNothingAndKeepsLastStatus)
{
    for (const auto& each : Classes()) {
        SCOPED_TRACE(each.name);
        auto object = each.make();
        // Release with no handle reports false without calling a routine or storing a status.
        EXPECT_FALSE(each.release(*object));
        // Destroying the empty object must also stay silent, which the checks after the loop
        // cover.
        object.reset();
    }
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(LastStatus, UntouchedStatus);
}

TEST_F(ImagingObjectTest, ReleasePassesTheHandleThenEmptiesTheObjectWhateverTheStatus)
{
    const Handle handle = FakeHandle(0x77);
    // Three answers times seven classes gives 21 cases. Release returns true only for Ok.
    for (GpStatus status : {GpStatus{Ok}, GpStatus{InvalidParameter}, GpStatus{ObjectBusy}}) {
        for (const auto& each : Classes()) {
            SCOPED_TRACE(::testing::Message() << each.name << " answering " << status);
            // Calls are cleared per case so the count of one at the second release counts this
            // case only.
            fake.ClearCalls();
            fake.SetStatus(each.releaseRoutine, status);
            auto object = each.make();
            object->SetNativeHandle(handle);

            EXPECT_EQ(each.release(*object), status == Ok);
            EXPECT_EQ(LastStatus, status);
            const auto call = OnlyCall(each.releaseRoutine);
            ASSERT_EQ(call.arguments.size(), 1u);
            EXPECT_EQ(PointerArgument(call, 0), handle);
            // The object is emptied even when the platform refused, so a failed release is never
            // retried on the same handle.
            EXPECT_THAT(each.copies(*object), ::testing::Each(nullptr));

            // A second release finds the object empty.
            LastStatus = UntouchedStatus;
            EXPECT_FALSE(each.release(*object));
            EXPECT_EQ(fake.Calls().size(), 1u);
            EXPECT_EQ(LastStatus, UntouchedStatus);
        }
    }
}

TEST_F(ImagingObjectTest, DestructionReleasesTheHandleOnceExceptForAFontFamily)
{
    const Handle handle = FakeHandle(0x99);
    for (const auto& each : Classes()) {
        SCOPED_TRACE(each.name);
        fake.ClearCalls();
        // The temporary is destroyed at the end of this statement, so its release call is already
        // recorded on the next line.
        each.make()->SetNativeHandle(handle);
        const auto calls = fake.CallsTo(each.releaseRoutine);
        if (each.destructionReleases) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(PointerArgument(calls.front(), 0), handle);
        } else {
            EXPECT_TRUE(calls.empty());
        }
        // Holds in both branches: FontFamily's destruction must make no call at all.
        EXPECT_EQ(fake.Calls().size(), calls.size()) << "destruction calls nothing else";
    }
}

TEST_F(ImagingObjectTest, AllocAndFreeUsePlatformMemoryAndLeaveLastStatus)
{
    StringFormat object;
    // Alloc passes the byte count straight to GdipAlloc, and Free hands back the same pointer, in
    // that order.
    void* memory = object.Alloc(60);
    ASSERT_NE(memory, nullptr);
    object.Free(memory);

    ASSERT_THAT(fake.RoutinesCalled(), ElementsAre("GdipAlloc", "GdipFree"));
    EXPECT_EQ(fake.Calls()[0].arguments[0].integer, 60);
    EXPECT_EQ(fake.Calls()[1].arguments[0].pointer, memory);
    EXPECT_EQ(LastStatus, UntouchedStatus);
}

TEST_F(ImagingObjectTest, StoreStatusIsWhatEveryOperationRecordsThrough)
{
    // StoreStatus returns the status it records, so an operation can store and return in one step.
    EXPECT_EQ(StoreStatus(FontFamilyNotFound), FontFamilyNotFound);
    EXPECT_EQ(LastStatus, FontFamilyNotFound);
    // RefuseArgument records InvalidParameter without calling the platform and returns false.
    EXPECT_FALSE(RefuseArgument());
    EXPECT_EQ(LastStatus, InvalidParameter);
}

} // namespace
} // namespace quillory::testing
