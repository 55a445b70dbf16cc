/*
 * Checks the AffineTransform value type directly, with no drawing context: combining with another
 * transform in prepend or append order, which way rotation turns, mapping points against vectors,
 * inverting with its refusals, and identity and equality. The table-driven tests compare all six
 * elements through elementsAre, which allows a small relative error, and SCOPED_TRACE labels each
 * row so a failure names its case. The fixed transform start is the left-hand side of every
 * combination and one of the inversion rows.
 */
#include "geometry/affine_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using engine::AffineTransform;
using engine::Point;

::testing::AssertionResult elementsAre(const AffineTransform& actual, const AffineTransform& expected)
{
    // The six elements are flattened in the order m11, m12, m21, m22, dx, dy, so the index in a
    // failure message counts in that order.
    const REAL a[] = {actual.m11, actual.m12, actual.m21, actual.m22, actual.dx, actual.dy};
    const REAL e[] = {expected.m11, expected.m12, expected.m21, expected.m22, expected.dx, expected.dy};
    for (int index = 0; index < 6; ++index) {
        // The tolerance is 1e-5 of the expected magnitude, but never below 1e-5 absolute: an
        // expected 20 allows 2e-4, and an expected 0 allows 1e-5. The test is written as
        // not-less-or-equal so that a NaN difference, which compares false, fails.
        if (!(std::fabs(a[index] - e[index]) <= 1e-5f * std::max(1.0f, std::fabs(e[index])))) {
            return ::testing::AssertionFailure()
                << "element " << index << ": expected " << e[index] << ", actual " << a[index] << " (all: " << a[0]
                << ", " << a[1] << ", " << a[2] << ", " << a[3] << ", " << a[4] << ", " << a[5] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Scale (2, 3) then translate (10, 20): no symmetry between the axes, so a
// swapped element or a product taken the wrong way round shows.
const AffineTransform start{2, 0, 0, 3, 10, 20};

// One combination row: start.combined(step, order) must equal expected, and why labels the row in
// the trace.
struct CombineCase {
    const char* why;
    AffineTransform step;
    GpMatrixOrder order;
    AffineTransform expected;
};

TEST(AffineTransform, CombinesInEachOrder)
{
    // Prepending applies the step to a point before start does, and appending applies it after.
    // Translating by (5, 7) first gives the offset start maps (5, 7) to, which is (2*5+10, 3*7+20)
    // = (20, 41). Translating after just adds it, giving (15, 27). Shearing(0.5, 0.25) lands 0.5
    // in m21 and 0.25 in m12, so appending it turns the offset (10, 20) into (10+0.5*20,
    // 0.25*10+20) = (20, 22.5).
    const CombineCase cases[] = {
        {"translate prepended moves before the scale", AffineTransform::translation(5, 7), MatrixOrderPrepend,
            {2, 0, 0, 3, 20, 41}},
        {"translate appended moves after it", AffineTransform::translation(5, 7), MatrixOrderAppend,
            {2, 0, 0, 3, 15, 27}},
        {"scale prepended leaves the offset", AffineTransform::scaling(4, 5), MatrixOrderPrepend,
            {8, 0, 0, 15, 10, 20}},
        {"scale appended scales the offset", AffineTransform::scaling(4, 5), MatrixOrderAppend, {8, 0, 0, 15, 40, 100}},
        {"quarter turn prepended", AffineTransform::rotation(90), MatrixOrderPrepend, {0, 3, -2, 0, 10, 20}},
        {"quarter turn appended turns the offset", AffineTransform::rotation(90), MatrixOrderAppend,
            {0, 2, -3, 0, -20, 10}},
        {"a turn the other way", AffineTransform::rotation(-90), MatrixOrderPrepend, {0, -3, 2, 0, 10, 20}},
        {"five quarter turns are one", AffineTransform::rotation(450), MatrixOrderPrepend, {0, 3, -2, 0, 10, 20}},
        {"thirty degrees prepended", AffineTransform::rotation(30), MatrixOrderPrepend,
            {1.7320508f, 1.5f, -1, 2.5980762f, 10, 20}},
        {"shear prepended", AffineTransform::shearing(0.5f, 0.25f), MatrixOrderPrepend, {2, 0.75f, 1, 3, 10, 20}},
        {"shear appended", AffineTransform::shearing(0.5f, 0.25f), MatrixOrderAppend, {2, 0.5f, 1.5f, 3, 20, 22.5f}},
    };
    for (const CombineCase& row : cases) {
        SCOPED_TRACE(row.why);
        EXPECT_TRUE(elementsAre(start.combined(row.step, row.order), row.expected));
    }
}

TEST(AffineTransform, RotationTurnsClockwiseOnAYDownDevice)
{
    // The checks use exact equality, so a quarter turn must give exactly 0 and 1 rather than
    // cosines that are only near them.
    const Point turned = AffineTransform::rotation(90).apply(Point{1, 0});
    EXPECT_EQ(turned.x, 0.0);
    EXPECT_EQ(turned.y, 1.0) << "the x axis turns onto the downward y axis";
    EXPECT_TRUE(AffineTransform::rotation(90).keepsRectanglesUpright()) << "quarter turns are exact";
    // The transform can keep rectangles upright while failing the axis-aligned check, because a
    // quarter turn maps x onto y.
    EXPECT_FALSE(AffineTransform::rotation(90).isAxisAligned()) << "it swaps the axes";
    EXPECT_TRUE(AffineTransform::rotation(360).isIdentity());
    EXPECT_FALSE(AffineTransform::rotation(30).keepsRectanglesUpright());
}

TEST(AffineTransform, PointsAndVectors)
{
    // A point maps as x' = m11*x + m21*y + dx and y' = m12*x + m22*y + dy, so (10, 100) goes to
    // (315, 426). A vector drops the dx, dy terms and gives (310, 420).
    const AffineTransform transform{1, 2, 3, 4, 5, 6};
    const Point point = transform.apply(Point{10, 100});
    EXPECT_EQ(point.x, 1 * 10 + 3 * 100 + 5);
    EXPECT_EQ(point.y, 2 * 10 + 4 * 100 + 6);
    const Point vector = transform.applyToVector(Point{10, 100});
    EXPECT_EQ(vector.x, 310) << "a vector ignores the translation";
    EXPECT_EQ(vector.y, 420);
}

// One inversion row, with status as the expected result of invert(). The expected value is read
// only when status is Ok.
struct InverseCase {
    const char* why;
    AffineTransform transform;
    GpStatus status;
    AffineTransform expected; // when Ok
};

TEST(AffineTransform, Inverts)
{
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    // Inverting scale (2, 3) with offset (10, 20) gives scales 1/2 and 1/3 and offset (-10/2,
    // -20/3). The multiples row has determinant 1*4 - 2*2 = 0. 1e-39 is a subnormal float whose
    // reciprocal would exceed the largest float, so it is refused as well.
    const InverseCase cases[] = {
        {"scale and offset", start, Ok, {0.5f, 0, 0, 1.0f / 3, -5, -20.0f / 3}},
        {"identity", {}, Ok, {}},
        {"quarter turn with offset", {0, 1, -1, 0, 4, 0}, Ok, {0, -1, 1, 0, 0, 4}},
        {"rows that are multiples: singular", {1, 2, 2, 4, 0, 0}, InvalidParameter, {}},
        {"all zero: singular", {0, 0, 0, 0, 1, 1}, InvalidParameter, {}},
        {"a NaN element", {1, 0, 0, nan, 0, 0}, InvalidParameter, {}},
        {"an inverse past single precision", {1e-39f, 0, 0, 1, 0, 0}, InvalidParameter, {}},
    };
    for (const InverseCase& row : cases) {
        SCOPED_TRACE(row.why);
        // invert() works in place and returns only a status, so each row inverts a copy and keeps
        // the original for comparison.
        AffineTransform transform = row.transform;
        EXPECT_EQ(transform.invert(), row.status);
        if (row.status == Ok) {
            EXPECT_TRUE(elementsAre(transform, row.expected));
            // Composing the original with its inverse must give the identity.
            EXPECT_TRUE(elementsAre(row.transform.then(transform), AffineTransform{}));
        } else {
            // NaN never compares equal, so the NaN row cannot pass the equality check even when
            // nothing changed; it is excused by the isnan test.
            EXPECT_TRUE(transform == row.transform || std::isnan(row.transform.m22))
                << "a refused inverse changes nothing";
            // isInvertible must agree with every refusal that invert reports.
            EXPECT_FALSE(row.transform.isInvertible());
        }
    }
}

TEST(AffineTransform, IdentityAndEquality)
{
    EXPECT_TRUE(AffineTransform{}.isIdentity());
    EXPECT_FALSE((AffineTransform{1, 0, 0, 1, 0.1f, 0}.isIdentity())) << "an offset alone is no identity";
    // The identity check is exact: an m21 of 1e-7 is enough to fail it.
    EXPECT_FALSE((AffineTransform{1, 0, 1e-7f, 1, 0, 0}.isIdentity()));
    EXPECT_TRUE(start == (AffineTransform{2, 0, 0, 3, 10, 20}));
    EXPECT_FALSE(start == (AffineTransform{2, 0, 0, 3, 10, 21}));
    // Translating and then translating back cancels exactly, with no rounding left over.
    EXPECT_TRUE(AffineTransform::translation(1, 2).then(AffineTransform::translation(-1, -2)).isIdentity());
}

} // namespace
