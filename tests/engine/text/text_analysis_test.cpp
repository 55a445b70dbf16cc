#include "text/text_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::text::BreakAfter;
using engine::text::findBreakOpportunities;

constexpr BreakAfter None = BreakAfter::None;
constexpr BreakAfter Allowed = BreakAfter::Allowed;
constexpr BreakAfter Mandatory = BreakAfter::Mandatory;

// Callers' text need not be well-formed UTF-16. The line breaker library
// assumes it is: U+FFFF is its end-of-text mark (it aborted on "a\uFFFF"), and
// an unpaired surrogate left break entries unset, which read as mandatory
// breaks in the middle of a word. Each of these units must break like an
// ordinary unassigned character, with one entry per unit.
TEST(TextAnalysis, MalformedTextBreaksLikeOrdinaryCharacters)
{
    struct Row {
        const char* why;
        std::u16string text;
        std::vector<BreakAfter> breaks;
    };
    const Row rows[] = {
        {"U+FFFF after a letter aborted the breaker", u"a\uFFFF", {None, None}},
        {"U+FFFF first left every entry unset", u"\uFFFFa b", {None, None, Allowed, None}},
        {"U+FFFF between words", u"ab \uFFFF cd", {None, None, Allowed, None, Allowed, None, None}},
        {"U+FFFE", u"a\uFFFEb", {None, None, None}},
        {"two high surrogates made a break between them", u"o\xD800\xD800p", {None, None, None, None}},
        {"a lone high surrogate alone", u"\xD800", {None}},
        {"a lone high surrogate at the end", u"ab \xD800", {None, None, Allowed, None}},
        {"a lone high surrogate before a line break", u"a\xD800\nb", {None, None, Mandatory, None}},
        {"a lone low surrogate first", u"\xDC00 a", {None, Allowed, None}},
        {"a low surrogate before a high one", u"\xDC00\xD800", {None, None}},
        {"a real pair stays one character", u"a \U0001D400 b", {None, Allowed, None, None, Allowed, None}},
        {"U+0000 inside the text", std::u16string(u"a\0 b", 4), {None, None, Allowed, None}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(findBreakOpportunities(row.text), row.breaks);
    }
}

} // namespace
