// FontFamily: lookup by name among the installed fonts or in a collection.

#include "font_family.h"

#include "fake_fixture.h"

#include <gmock/gmock.h>

namespace quillory::testing {
namespace {

using FontFamilyTest = FakeTest;

// Each row uses its own family, so every handle a row takes is released at the end. The rows show
// the name going as UTF-16, the empty name as empty text rather than null, an empty collection
// object as a null collection, and a held collection's handle passed as it is.
TEST_F(FontFamilyTest, OneCallOperations)
{
    FontFamily families[6];
    ImagingObject emptyCollection;
    ImagingObject collection;
    collection.SetNativeHandle(FakeHandle(0xC011));
    const auto any = ExpectedArgument::Any();
    RunTable({
        {"CreateFromName", [&] { return families[0].CreateFromName("DejaVu Sans"); }, "GdipCreateFontFamilyFromName",
            {u"DejaVu Sans", nullptr, any}, Ok, true},
        {"CreateFromName, Chinese", [&] { return families[1].CreateFromName("华康娃娃体W5"); },
            "GdipCreateFontFamilyFromName", {u"华康娃娃体W5", nullptr, any}, Ok, true},
        {"CreateFromName, empty: an empty text, not null", [&] { return families[2].CreateFromName(""); },
            "GdipCreateFontFamilyFromName", {u"", nullptr, any}, Ok, true},
        {"CreateFromName in an empty collection: null",
            [&] { return families[3].CreateFromName("Serif", &emptyCollection); }, "GdipCreateFontFamilyFromName",
            {u"Serif", nullptr, any}, Ok, true},
        {"CreateFromName in a collection", [&] { return families[4].CreateFromName("Serif", &collection); },
            "GdipCreateFontFamilyFromName", {u"Serif", FakeHandle(0xC011), any}, Ok, true},
        {"CreateFromName, unknown name", [&] { return families[5].CreateFromName("No Such Family"); },
            "GdipCreateFontFamilyFromName", {u"No Such Family", nullptr, any}, FontFamilyNotFound, false},
    });
    // Releases whatever handles the successful rows took.
    for (auto& family : families)
        family.Delete();
}

// The handle the fake issued for the lookup becomes the family's own.
TEST_F(FontFamilyTest, CreateFromNameTakesTheFamily)
{
    FontFamily family;
    EXPECT_TRUE(family.CreateFromName("DejaVu Sans"));
    EXPECT_EQ(family.GetNativeHandle(), FakeHandle(fake.LastHandleIssued()));
    family.Delete();
}

// A refused lookup returns false, stores FontFamilyNotFound and leaves the family without a
// handle.
TEST_F(FontFamilyTest, AnUnknownNameLeavesAnEmptyFamilyEmpty)
{
    fake.SetStatus("GdipCreateFontFamilyFromName", FontFamilyNotFound);
    FontFamily family;
    EXPECT_FALSE(family.CreateFromName("No Such Family"));
    EXPECT_EQ(LastStatus, FontFamilyNotFound);
    EXPECT_EQ(family.GetNativeHandle(), nullptr);
}

} // namespace
} // namespace quillory::testing
