#include "text/font_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::text::FontCache;

// Debian's fontconfig defaults with fonts-dejavu-core installed. A swapped
// member would hand out a serif face where a sans-serif one was asked for.
TEST(FontCatalog, EachGenericFamilyIsFontconfigsDefaultForIt)
{
    struct Row {
        INT which;
        std::string family;
    };
    const Row rows[] = {
        {GenericFontFamilySerif, "DejaVu Serif"},
        {GenericFontFamilySansSerif, "DejaVu Sans"},
        {GenericFontFamilyMonospace, "DejaVu Sans Mono"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        auto record = FontCache::instance().catalog().generic(row.which);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name(), row.family);
    }
}

TEST(FontCatalog, NoGenericFamilyForAValueOutsideTheEnumeration)
{
    for (INT which : {-1, GenericFontFamilyMonospace + 1}) {
        SCOPED_TRACE(which);
        EXPECT_EQ(FontCache::instance().catalog().generic(which), nullptr);
    }
}

} // namespace
