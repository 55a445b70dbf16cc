/*
 * Table-driven tests of the membership checks. isMember<E> must accept exactly the values an
 * enumeration defines, including holes in its range and aliases that share a value.
 * hasOnlyDocumentedBits<E> must accept a flag set only when every set bit is a defined flag. Each
 * row carries its reason, which is streamed into the failure message together with the value.
 */
#include "core/enumerations.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// check is a plain function pointer, so one table can mix enumerations; member is the expected
// answer.
struct MembershipCase {
    const char* why;
    bool (*check)(INT);
    INT value;
    bool member;
};

TEST(Enumerations, ChoicesAcceptExactlyTheirMembers)
{
    // Rows probe each enumeration's edges: the first and last member, one past either end, and
    // gaps inside the range such as DashCap 1 or LineCap 4 below the anchor caps at 0x14.
    const MembershipCase cases[] = {
        {"the quality modes' Invalid is a member of smoothing", isMember<enumeration::SmoothingMode>, -1, true},
        {"8x8 antialiasing is the last smoothing mode", isMember<enumeration::SmoothingMode>, 5, true},
        {"one past the last smoothing mode", isMember<enumeration::SmoothingMode>, 6, false},
        {"below Invalid", isMember<enumeration::SmoothingMode>, -2, false},
        {"world is a unit", isMember<enumeration::Unit>, 0, true},
        {"millimetre is the last unit", isMember<enumeration::Unit>, 6, true},
        {"no unit 7", isMember<enumeration::Unit>, 7, false},
        {"rotate-flip has eight values, aliases included", isMember<enumeration::RotateFlipType>, 7, true},
        {"aliases add no ninth value", isMember<enumeration::RotateFlipType>, 8, false},
        {"dash caps skip 1", isMember<enumeration::DashCap>, 1, false},
        {"the round dash cap is 2", isMember<enumeration::DashCap>, 2, true},
        {"line caps jump to the anchors", isMember<enumeration::LineCap>, 0x14, true},
        {"no line cap between triangle and the anchors", isMember<enumeration::LineCap>, 4, false},
        {"the last hatch style", isMember<enumeration::HatchStyle>, 52, true},
        {"no hatch style 53", isMember<enumeration::HatchStyle>, 53, false},
        {"value types start at 1", isMember<enumeration::EncoderParameterValueType>, 0, false},
        {"encoder parameter value types end at pointer", isMember<enumeration::EncoderParameterValueType>, 9, true},
        {"EMF types start at 3", isMember<enumeration::EmfType>, 2, false},
    };
    // The reason and value are streamed into the failure message, so a failing row names itself.
    for (const MembershipCase& c : cases)
        EXPECT_EQ(c.check(c.value), c.member) << c.why << " (" << c.value << ")";
}

TEST(Enumerations, BitSetsAcceptOnlyDocumentedBits)
{
    // Zero has no bits set and so is accepted as an empty set.
    EXPECT_TRUE(hasOnlyDocumentedBits<enumeration::StringFormatFlags>(0));
    EXPECT_TRUE(hasOnlyDocumentedBits<enumeration::StringFormatFlags>(
        StringFormatFlagsNoWrap | StringFormatFlagsNoClip | StringFormatFlagsBypassGDI));
    // A single undefined bit is enough to reject the set.
    EXPECT_FALSE(hasOnlyDocumentedBits<enumeration::StringFormatFlags>(0x8)) << "0x8 names no format flag";
    EXPECT_TRUE(hasOnlyDocumentedBits<enumeration::ImageLockMode>(ImageLockModeRead | ImageLockModeWrite));
    EXPECT_FALSE(hasOnlyDocumentedBits<enumeration::ImageLockMode>(8));
    // documentedBits returns the union of defined flags; for FontStyle the test expects the four
    // low bits, 0xF.
    EXPECT_EQ(documentedBits<enumeration::FontStyle>(), 0xFu);
}

} // namespace
