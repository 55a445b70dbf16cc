/*
 * Tests the flat font-family routines against the installed fonts: lookup by name, the generic
 * families, argument checks, deletion, cloning, design metrics and which styles a family has.
 * Families come from GdipCreateFontFamilyFromName or the generic getters and land in OwnedFamily
 * holders. They are read back through familyName, and the names are compared as UTF-8. The tests
 * assume the installed set named in the metrics comment, so a changed font package shows up as a
 * failed row and not as a crash.
 */
#include "engine_fixture.h"
#include "text_objects.h"

#include "text/utf16.h"

#include <gmock/gmock.h>

namespace {

using text_test::familyName;
using text_test::OwnedFamily;
using text_test::wide;

// Adds nothing to EngineTest; each test starts from that fixture's setup alone.
class FontFamilyRoutines : public EngineTest { };

// One row of the lookup table; why goes into SCOPED_TRACE, so a failure names its row.
struct LookupCase {
    const char* why;
    std::u16string name;
    GpStatus status;
    std::u16string found; // the family's name when found; empty to skip
};

// The rows show that matching is on the whole name and ignores case, but does no trimming and
// resolves no fontconfig alias. "DejaVu Sans" matches in any case, while "DejaVuSans", "DejaVu"
// and "DejaVu Sans " all fail. A face's second family name counts as a family of its own.
TEST_F(FontFamilyRoutines, FindsInstalledFamiliesByExactNameIgnoringCase)
{
    const LookupCase cases[] = {
        {"a Latin family as installed", u"DejaVu Sans", Ok, u"DejaVu Sans"},
        {"lower case", u"dejavu sans", Ok, u"DejaVu Sans"},
        {"upper case", u"DEJAVU SANS", Ok, u"DejaVu Sans"},
        {"a CJK family", u"Noto Sans CJK SC", Ok, u"Noto Sans CJK SC"},
        {"a CJK family in mixed case", u"noto SANS cjk sc", Ok, u"Noto Sans CJK SC"},
        {"a face's second family name", u"DejaVu Sans Condensed", Ok, u"DejaVu Sans Condensed"},
        {"blanks matter", u"DejaVuSans", FontFamilyNotFound, u""},
        {"a prefix is not a name", u"DejaVu", FontFamilyNotFound, u""},
        {"a trailing blank matters", u"DejaVu Sans ", FontFamilyNotFound, u""},
        {"the renderer's default when it is not installed", u"华康娃娃体W5", FontFamilyNotFound, u""},
        {"fontconfig's aliases are no family names", u"sans-serif", FontFamilyNotFound, u""},
        {"the empty name", u"", FontFamilyNotFound, u""},
    };
    for (const LookupCase& row : cases) {
        SCOPED_TRACE(row.why);
        // A fresh holder for each row, so a family found in one row cannot show up in the next
        // row's null check.
        OwnedFamily family;
        EXPECT_EQ(GdipCreateFontFamilyFromName(wide(row.name), nullptr, &family.handle), row.status);
        if (row.status != Ok) {
            // Refused lookups must not hand back a half-built family through the out-pointer.
            EXPECT_EQ(family.handle, nullptr) << "a failed lookup hands out nothing";
            continue;
        }
        ASSERT_NE(family.handle, nullptr);
        // The name comes back in its installed spelling, not the caller's: "dejavu sans" reports
        // "DejaVu Sans".
        EXPECT_EQ(engine::text::toUtf8(familyName(family.handle)), engine::text::toUtf8(row.found));
    }
}

// The toolkit's generic names are accepted in any case and map to the same family as the matching
// getter, unlike the fontconfig alias "sans-serif", which the lookup test refuses.
TEST_F(FontFamilyRoutines, TheToolkitsGenericNamesResolveToTheDefaultFamilies)
{
    struct Row {
        std::u16string name;
        // The generic getter that should agree with this row's name.
        GpStatus (*generic)(GpFontFamily**);
    };
    const Row rows[] = {
        {u"Sans Serif", GdipGetGenericFontFamilySansSerif},
        {u"serif", GdipGetGenericFontFamilySerif},
        {u"MONOSPACE", GdipGetGenericFontFamilyMonospace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(engine::text::toUtf8(row.name));
        OwnedFamily byName;
        OwnedFamily generic;
        ASSERT_EQ(GdipCreateFontFamilyFromName(wide(row.name), nullptr, &byName.handle), Ok);
        ASSERT_EQ(row.generic(&generic.handle), Ok);
        // The generic family's name is the reference; both the by-name family and a fresh lookup
        // are checked against it.
        std::u16string resolved = familyName(generic.handle);
        EXPECT_EQ(familyName(byName.handle), resolved);
        // The default family is itself an installed family.
        OwnedFamily installed;
        EXPECT_EQ(GdipCreateFontFamilyFromName(wide(resolved), nullptr, &installed.handle), Ok);
    }
}

// Each null input or output pointer and each handle of the wrong kind must give InvalidParameter,
// never a crash.
TEST_F(FontFamilyRoutines, RefusesBadArguments)
{
    OwnedFamily family;
    const std::u16string name = u"DejaVu Sans";
    EXPECT_EQ(GdipCreateFontFamilyFromName(nullptr, nullptr, &family.handle), InvalidParameter);
    EXPECT_EQ(GdipCreateFontFamilyFromName(wide(name), nullptr, nullptr), InvalidParameter);
    // No collection can exist, so any collection handle is a foreign one.
    auto* foreign = reinterpret_cast<GpFontCollection*>(&family);
    EXPECT_EQ(GdipCreateFontFamilyFromName(wide(name), foreign, &family.handle), InvalidParameter);
    EXPECT_EQ(family.handle, nullptr);
    EXPECT_EQ(GdipGetGenericFontFamilySansSerif(nullptr), InvalidParameter);

    // From here on the family handle is genuine, so each refusal comes from a null output or from
    // a handle that points at a local UINT16.
    ASSERT_EQ(GdipCreateFontFamilyFromName(wide(name), nullptr, &family.handle), Ok);
    EXPECT_EQ(GdipGetFamilyName(family.handle, nullptr, 0), InvalidParameter);
    UINT16 value = 0;
    EXPECT_EQ(GdipGetEmHeight(family.handle, FontStyleRegular, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetEmHeight(nullptr, FontStyleRegular, &value), InvalidParameter);
    BOOL available = 0;
    EXPECT_EQ(GdipIsStyleAvailable(family.handle, FontStyleRegular, nullptr), InvalidParameter);
    EXPECT_EQ(
        GdipIsStyleAvailable(reinterpret_cast<GpFontFamily*>(&value), FontStyleRegular, &available), InvalidParameter);
}

// The second delete must be recognised as a handle already released; a null handle is refused the
// same way.
TEST_F(FontFamilyRoutines, DeletingTwiceIsRefusedNotACrash)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(wide(u"DejaVu Sans"), nullptr, &family), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(family), Ok);
    EXPECT_EQ(GdipDeleteFontFamily(family), InvalidParameter);
    EXPECT_EQ(GdipDeleteFontFamily(nullptr), InvalidParameter);
}

// The clone is a separate handle that outlives its original. A lower-case lookup still yields the
// installed spelling through the clone.
TEST_F(FontFamilyRoutines, AClonedFamilyLivesOnAfterItsOriginal)
{
    GpFontFamily* original = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(wide(u"noto sans cjk sc"), nullptr, &original), Ok);
    OwnedFamily clone;
    ASSERT_EQ(GdipCloneFontFamily(original, &clone.handle), Ok);
    EXPECT_NE(clone.handle, original);
    ASSERT_EQ(GdipDeleteFontFamily(original), Ok);
    EXPECT_EQ(engine::text::toUtf8(familyName(clone.handle)), "Noto Sans CJK SC");
}

// One family's metrics in font design units, as the regular face reports them.
struct MetricsCase {
    std::u16string family;
    UINT16 emHeight;
    UINT16 ascent;
    UINT16 descent;
    UINT16 lineSpacing;
};

// Values from the fonts' own tables (head, OS/2 and hhea) in the Debian
// packages fonts-dejavu-core and fonts-noto-cjk.
TEST_F(FontFamilyRoutines, ReportsTheFamilysDesignMetrics)
{
    // In both rows the line spacing is the ascent plus the descent: 1901 + 483 = 2384 and 1160 +
    // 288 = 1448.
    const MetricsCase cases[] = {
        {u"DejaVu Sans", 2048, 1901, 483, 2384},
        {u"Noto Sans CJK SC", 1000, 1160, 288, 1448},
    };
    for (const MetricsCase& row : cases) {
        SCOPED_TRACE(engine::text::toUtf8(row.family));
        OwnedFamily family;
        ASSERT_EQ(GdipCreateFontFamilyFromName(wide(row.family), nullptr, &family.handle), Ok);
        // One variable serves all four getters; each call overwrites it before its own check.
        UINT16 value = 0;
        EXPECT_EQ(GdipGetEmHeight(family.handle, FontStyleRegular, &value), Ok);
        EXPECT_EQ(value, row.emHeight);
        EXPECT_EQ(GdipGetCellAscent(family.handle, FontStyleRegular, &value), Ok);
        EXPECT_EQ(value, row.ascent);
        EXPECT_EQ(GdipGetCellDescent(family.handle, FontStyleRegular, &value), Ok);
        EXPECT_EQ(value, row.descent);
        EXPECT_EQ(GdipGetLineSpacing(family.handle, FontStyleRegular, &value), Ok);
        EXPECT_EQ(value, row.lineSpacing);
    }
}

// Bold and italic need a face of their own, while underline needs none. So the single-face DejaVu
// Math TeX Gyre has underline but not bold, and Noto Sans CJK SC has bold but no italic.
TEST_F(FontFamilyRoutines, KnowsWhichStylesAFamilyHas)
{
    struct Row {
        std::u16string family;
        INT style;
        BOOL available;
    };
    const Row rows[] = {
        {u"DejaVu Sans", FontStyleRegular, 1},
        {u"DejaVu Sans", FontStyleBold, 1},
        {u"DejaVu Sans", FontStyleBoldItalic, 1},
        {u"Noto Sans CJK SC", FontStyleBold, 1},
        {u"Noto Sans CJK SC", FontStyleItalic, 0},
        // This family has a single regular face.
        {u"DejaVu Math TeX Gyre", FontStyleRegular, 1},
        {u"DejaVu Math TeX Gyre", FontStyleUnderline, 1},
        {u"DejaVu Math TeX Gyre", FontStyleBold, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(engine::text::toUtf8(row.family) + " style " + std::to_string(row.style));
        OwnedFamily family;
        ASSERT_EQ(GdipCreateFontFamilyFromName(wide(row.family), nullptr, &family.handle), Ok);
        // Starts at the opposite of the expected answer, so a routine that writes nothing fails
        // the check.
        BOOL available = !row.available;
        EXPECT_EQ(GdipIsStyleAvailable(family.handle, row.style, &available), Ok);
        EXPECT_EQ(available, row.available);
        UINT16 value = 0;
        // A style the family lacks also blocks its metrics: GdipGetEmHeight then returns
        // FontStyleNotFound.
        EXPECT_EQ(GdipGetEmHeight(family.handle, row.style, &value), row.available ? Ok : FontStyleNotFound);
    }
}

} // namespace
