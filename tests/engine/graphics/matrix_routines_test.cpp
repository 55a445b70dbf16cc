// The flat routines of matrices: elements after each operation in each order,
// points and vectors through a matrix, the questions a matrix answers, and the
// arguments each routine refuses.

#include "engine_fixture.h"

#include <gdiplus/flat_api.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using Elements = std::array<REAL, 6>;

// A matrix handle released at the end of a test.
class OwnedMatrix {
public:
    // Creates the matrix from the six elements in the order m11, m12, m21, m22, dx, dy; a failing
    // status is recorded as a non-fatal failure, so the test goes on and later checks still
    // report.
    explicit OwnedMatrix(const Elements& elements)
    {
        EXPECT_EQ(
            GdipCreateMatrix2(elements[0], elements[1], elements[2], elements[3], elements[4], elements[5], &matrix_),
            Ok);
    }
    // Adopts a handle made elsewhere, such as by GdipCreateMatrix, GdipCreateMatrix3 or
    // GdipCloneMatrix, and deletes it on destruction like one made here.
    explicit OwnedMatrix(GpMatrix* matrix) : matrix_(matrix) { }
    ~OwnedMatrix() { GdipDeleteMatrix(matrix_); }
    // Copies are deleted so that no two wrappers hold, and later delete, the same handle.
    OwnedMatrix(const OwnedMatrix&) = delete;
    OwnedMatrix& operator=(const OwnedMatrix&) = delete;

    GpMatrix* get() const { return matrix_; }

    // Reads all six elements back in the order GdipCreateMatrix2 takes them, so results can be
    // compared whole with an Elements array.
    Elements elements() const
    {
        // Zero-initialised, so the array has a defined starting value before the read.
        Elements elements{};
        EXPECT_EQ(GdipGetMatrixElements(matrix_, elements.data()), Ok);
        return elements;
    }

private:
    GpMatrix* matrix_ = nullptr;
};

::testing::AssertionResult elementsNear(const Elements& actual, const Elements& expected)
{
    // Compares element by element and stops at the first that differs, reporting its index along
    // with all six actual values.
    for (std::size_t index = 0; index < actual.size(); ++index) {
        // The tolerance is 1e-5 times the larger of 1 and the expected value's size: for an
        // expected 0.75 it is 1e-5, for an expected 100 it is 1e-3. The negated form fails on NaN,
        // because every comparison with NaN is false.
        if (!(std::fabs(actual[index] - expected[index]) <= 1e-5f * std::max(1.0f, std::fabs(expected[index])))) {
            return ::testing::AssertionFailure()
                << "element " << index << ": expected " << expected[index] << ", actual " << actual[index]
                << " (all: " << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ", "
                << actual[4] << ", " << actual[5] << ")";
        }
    }
    // Success is reached only after all six elements have passed.
    return ::testing::AssertionSuccess();
}

// Scale (2, 3) then move by (10, 20): no symmetry between the axes, so a
// swapped element or a product taken the wrong way round shows.
const Elements start{2, 0, 0, 3, 10, 20};

// Gives these tests their own suite name while keeping EngineTest's set-up and tear-down.
class Matrices : public EngineTest { };

TEST_F(Matrices, MadeFromElementsOrAsTheIdentity)
{
    GpMatrix* made = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&made), Ok);
    OwnedMatrix identity(made);
    // A new matrix from GdipCreateMatrix reads back as the identity: unit diagonal, no shear, no
    // offset.
    EXPECT_TRUE(elementsNear(identity.elements(), Elements{1, 0, 0, 1, 0, 0}));
    OwnedMatrix given(Elements{1, 2, 3, 4, 5, 6});
    // Compared exactly, with no tolerance, because the elements should come back as stored, not
    // recomputed.
    EXPECT_EQ(given.elements(), (Elements{1, 2, 3, 4, 5, 6})) << "stored exactly as given";
}

// One operation applied to a fresh matrix holding `start`, with the six elements expected
// afterwards.
struct OperationCase {
    const char* why;
    std::function<GpStatus(GpMatrix*)> operation;
    Elements expected;
};

TEST_F(Matrices, EachOperationInEachOrder)
{
    // Used as the second factor by the multiply cases. They capture `step` by reference, so they
    // see this handle.
    OwnedMatrix other(Elements{1, 2, 3, 4, 5, 6});
    GpMatrix* step = other.get();
    // Points are row vectors, so prepending puts the new step before `start` and appending puts it
    // after. Prepended translate: the offset (5, 7) passes through the scale, giving (5*2+10,
    // 7*3+20) = (20, 41). Appended multiply: the linear part is [2 0; 0 3] times [1 2; 3 4] = [2
    // 4; 9 12], and the offset is (10, 20) times the other's linear part plus (5, 6), which is
    // (75, 106).
    const OperationCase cases[] = {
        {"translate prepended moves before the scale",
            [](GpMatrix* m) { return GdipTranslateMatrix(m, 5, 7, MatrixOrderPrepend); }, {2, 0, 0, 3, 20, 41}},
        {"translate appended moves after it",
            [](GpMatrix* m) { return GdipTranslateMatrix(m, 5, 7, MatrixOrderAppend); }, {2, 0, 0, 3, 15, 27}},
        {"scale prepended leaves the offset", [](GpMatrix* m) { return GdipScaleMatrix(m, 4, 5, MatrixOrderPrepend); },
            {8, 0, 0, 15, 10, 20}},
        {"scale appended scales the offset", [](GpMatrix* m) { return GdipScaleMatrix(m, 4, 5, MatrixOrderAppend); },
            {8, 0, 0, 15, 40, 100}},
        {"quarter turn prepended", [](GpMatrix* m) { return GdipRotateMatrix(m, 90, MatrixOrderPrepend); },
            {0, 3, -2, 0, 10, 20}},
        {"quarter turn appended turns the offset",
            [](GpMatrix* m) { return GdipRotateMatrix(m, 90, MatrixOrderAppend); }, {0, 2, -3, 0, -20, 10}},
        {"thirty degrees prepended", [](GpMatrix* m) { return GdipRotateMatrix(m, 30, MatrixOrderPrepend); },
            {1.7320508f, 1.5f, -1, 2.5980762f, 10, 20}},
        {"shear prepended", [](GpMatrix* m) { return GdipShearMatrix(m, 0.5f, 0.25f, MatrixOrderPrepend); },
            {2, 0.75f, 1, 3, 10, 20}},
        {"shear appended shears the offset",
            [](GpMatrix* m) { return GdipShearMatrix(m, 0.5f, 0.25f, MatrixOrderAppend); },
            {2, 0.5f, 1.5f, 3, 20, 22.5f}},
        {"multiply prepended: the other acts first",
            [&](GpMatrix* m) { return GdipMultiplyMatrix(m, step, MatrixOrderPrepend); }, {2, 6, 6, 12, 20, 38}},
        {"multiply appended: the other acts last",
            [&](GpMatrix* m) { return GdipMultiplyMatrix(m, step, MatrixOrderAppend); }, {2, 4, 9, 12, 75, 106}},
        {"multiplied by itself", [](GpMatrix* m) { return GdipMultiplyMatrix(m, m, MatrixOrderAppend); },
            {4, 0, 0, 9, 30, 80}},
        {"inverted", [](GpMatrix* m) { return GdipInvertMatrix(m); }, {0.5f, 0, 0, 1.0f / 3, -5, -20.0f / 3}},
        {"elements replaced", [](GpMatrix* m) { return GdipSetMatrixElements(m, 6, 5, 4, 3, 2, 1); },
            {6, 5, 4, 3, 2, 1}},
    };
    // Each case starts from its own copy of `start`, so the operations do not build on each other.
    for (const OperationCase& row : cases) {
        // Names the case in any failure message, since the cases share one loop.
        SCOPED_TRACE(row.why);
        OwnedMatrix matrix(start);
        EXPECT_EQ(row.operation(matrix.get()), Ok);
        EXPECT_TRUE(elementsNear(matrix.elements(), row.expected));
    }
    // The multiply cases must leave their second factor unchanged.
    EXPECT_EQ(other.elements(), (Elements{1, 2, 3, 4, 5, 6})) << "the other factor is left as it was";
}

TEST_F(Matrices, ACloneIsAnIndependentCopy)
{
    OwnedMatrix original(start);
    GpMatrix* copied = nullptr;
    // The clone must be a separate handle with equal elements.
    ASSERT_EQ(GdipCloneMatrix(original.get(), &copied), Ok);
    OwnedMatrix copy(copied);
    ASSERT_NE(copy.get(), original.get());
    EXPECT_EQ(copy.elements(), start);
    // Changing the copy after cloning shows the two do not share storage.
    ASSERT_EQ(GdipTranslateMatrix(copy.get(), 1, 1, MatrixOrderAppend), Ok);
    EXPECT_EQ(original.elements(), start) << "changing the copy leaves the original";
}

// The x axis takes the width 4 onto (18, 24) - (10, 20), so m11 = 8/4 = 2 and m12 = 4/4 = 1. The y
// axis takes the height 8 onto (4, 52) - (10, 20), so m21 = -0.75 and m22 = 4. The offset is (10,
// 20) - (1*2 + 2*(-0.75), 1*1 + 2*4) = (9.5, 11).
TEST_F(Matrices, ARectangleMapsOntoItsParallelogram)
{
    // Rectangle (1, 2) to (5, 10); its top-left, top-right and bottom-left
    // corners go to a sheared parallelogram.
    const GpRectF rect{1, 2, 4, 8};
    const GpPointF corners[3] = {{10, 20}, {18, 24}, {4, 52}};
    const GpRect rectI{1, 2, 4, 8};
    const GpPoint cornersI[3] = {{10, 20}, {18, 24}, {4, 52}};
    GpMatrix* real = nullptr;
    GpMatrix* integer = nullptr;
    ASSERT_EQ(GdipCreateMatrix3(&rect, corners, &real), Ok);
    ASSERT_EQ(GdipCreateMatrix3I(&rectI, cornersI, &integer), Ok);
    OwnedMatrix fromReals(real);
    OwnedMatrix fromIntegers(integer);
    EXPECT_TRUE(elementsNear(fromReals.elements(), Elements{2, 1, -0.75f, 4, 9.5f, 11}));
    // The integer form must give exactly the same elements as the real form for the same rectangle
    // and corners.
    EXPECT_EQ(fromIntegers.elements(), fromReals.elements());

    // The fourth corner (5, 10) is not among the three given, yet it lands on (12, 56) = (18, 24)
    // + (4, 52) - (10, 20), which closes the parallelogram.
    GpPointF points[4] = {{1, 2}, {5, 2}, {1, 10}, {5, 10}};
    ASSERT_EQ(GdipTransformMatrixPoints(fromReals.get(), points, 4), Ok);
    const GpPointF expected[4] = {{10, 20}, {18, 24}, {4, 52}, {12, 56}};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FLOAT_EQ(points[index].X, expected[index].X);
        EXPECT_FLOAT_EQ(points[index].Y, expected[index].Y);
    }
}

// One point sent through a matrix twice: once as a point, which takes the offset, and once as a
// vector, which does not.
struct PointsCase {
    const char* why;
    Elements matrix;
    GpPointF point;
    GpPointF expectedPoint;
    GpPointF expectedVector;
};

TEST_F(Matrices, TransformPointsAndVectors)
{
    // First case: x = 10*1 + 100*3 + 5 = 315 and y = 10*2 + 100*4 + 6 = 426, and without the
    // offset (310, 420). Quarter turn of (2, 3): x = -3 + 7 = 4 and y = 2, and the vector is (-3,
    // 2).
    const PointsCase cases[] = {
        {"every element takes part", {1, 2, 3, 4, 5, 6}, {10, 100}, {315, 426}, {310, 420}},
        {"a quarter turn: x axis onto y", {0, 1, -1, 0, 7, 0}, {2, 3}, {4, 2}, {-3, 2}},
        {"the identity changes nothing", {1, 0, 0, 1, 0, 0}, {-1.25f, 8.5f}, {-1.25f, 8.5f}, {-1.25f, 8.5f}},
    };
    for (const PointsCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedMatrix matrix(row.matrix);
        // A third point past the count must stay as it was.
        GpPointF points[3] = {row.point, row.point, {-99, -99}};
        GpPointF vectors[3] = {row.point, row.point, {-99, -99}};
        // A count of 2 covers only the first two entries, so the third keeps its -99 marker.
        EXPECT_EQ(GdipTransformMatrixPoints(matrix.get(), points, 2), Ok);
        EXPECT_EQ(GdipVectorTransformMatrixPoints(matrix.get(), vectors, 2), Ok);
        for (int index = 0; index < 2; ++index) {
            EXPECT_FLOAT_EQ(points[index].X, row.expectedPoint.X);
            EXPECT_FLOAT_EQ(points[index].Y, row.expectedPoint.Y);
            EXPECT_FLOAT_EQ(vectors[index].X, row.expectedVector.X);
            EXPECT_FLOAT_EQ(vectors[index].Y, row.expectedVector.Y);
        }
        EXPECT_EQ(points[2].X, -99);
        EXPECT_EQ(vectors[2].Y, -99);
    }
}

// The same as PointsCase, but for the integer routines, whose real results are rounded back to
// INT.
struct IntegerPointsCase {
    const char* why;
    Elements matrix;
    GpPoint point;
    GpPoint expectedPoint;
    GpPoint expectedVector;
};

TEST_F(Matrices, IntegerPointsRoundToNearest)
{
    // Second case: x = 3*0.5 + 0.2 = 1.7, which rounds to 2, and y = 5*0.25 - 0.3 = 0.95, which
    // rounds to 1. The negative case gives -1.8 and -1.75, both rounding to -2 where truncation
    // would give -1. The half case gives 2.5 and 1.5, which become 3 and 2. Offsets 0.4 and 0.6
    // turn 7 into 7 and 8.
    const IntegerPointsCase cases[] = {
        {"every element takes part", {1, 2, 3, 4, 5, 6}, {10, 100}, {315, 426}, {310, 420}},
        {"fractions round to nearest, not towards zero", {0.5f, 0, 0, 0.25f, 0.2f, -0.3f}, {3, 5}, {2, 1}, {2, 1}},
        {"negative fractions round to nearest too", {-0.6f, 0, 0, -0.35f, 0, 0}, {3, 5}, {-2, -2}, {-2, -2}},
        {"a half rounds upwards", {0.5f, 0, 0, 0.5f, 0, 0}, {5, 3}, {3, 2}, {3, 2}},
        {"translation rounds with the point", {1, 0, 0, 1, 0.4f, 0.6f}, {7, 7}, {7, 8}, {7, 7}},
    };
    for (const IntegerPointsCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedMatrix matrix(row.matrix);
        GpPoint points[2] = {row.point, {-99, -99}};
        GpPoint vectors[2] = {row.point, {-99, -99}};
        EXPECT_EQ(GdipTransformMatrixPointsI(matrix.get(), points, 1), Ok);
        EXPECT_EQ(GdipVectorTransformMatrixPointsI(matrix.get(), vectors, 1), Ok);
        EXPECT_EQ(points[0].X, row.expectedPoint.X);
        EXPECT_EQ(points[0].Y, row.expectedPoint.Y);
        EXPECT_EQ(vectors[0].X, row.expectedVector.X);
        EXPECT_EQ(vectors[0].Y, row.expectedVector.Y);
        // One point is transformed, so the second entry must keep its marker.
        EXPECT_EQ(points[1].X, -99) << "past the count";
        EXPECT_EQ(vectors[1].Y, -99);
    }
}

TEST_F(Matrices, IntegerResultsOutsideTheRangeAreRefusedWithoutWriting)
{
    // The second point overflows an INT; the first must not be written either.
    OwnedMatrix matrix(Elements{1e10f, 0, 0, 1, 0, 0});
    // x = 0 gives 0 * 1e10 = 0, which fits. x = 1 gives 1e10, which is beyond INT's range, so the
    // whole call must fail and write neither point.
    GpPoint points[2] = {{0, 1}, {1, 1}};
    EXPECT_EQ(GdipTransformMatrixPointsI(matrix.get(), points, 2), ValueOverflow);
    EXPECT_EQ(GdipVectorTransformMatrixPointsI(matrix.get(), points, 2), ValueOverflow);
    EXPECT_EQ(points[0].X, 0);
    EXPECT_EQ(points[0].Y, 1);
    EXPECT_EQ(points[1].X, 1);
}

// A matrix with the two answers expected of it. Any case that is not invertible also checks that
// inversion is refused.
struct QuestionCase {
    const char* why;
    Elements matrix;
    BOOL invertible;
    BOOL identity;
};

TEST_F(Matrices, AnswerWhetherInvertibleAndIdentity)
{
    // The tiny shear shows that the identity test is exact, with no tolerance. For 1e-39 the
    // determinant is 1e-39 and its inverse, 1e39, is beyond the largest single-precision value, so
    // the matrix counts as not invertible.
    const QuestionCase cases[] = {
        {"the identity", {1, 0, 0, 1, 0, 0}, 1, 1},
        {"an offset alone is no identity", {1, 0, 0, 1, 0.1f, 0}, 1, 0},
        {"a tiny shear is no identity", {1, 0, 1e-7f, 1, 0, 0}, 1, 0},
        {"rows that are multiples: singular", {1, 2, 2, 4, 0, 0}, 0, 0},
        {"all zero: singular", {0, 0, 0, 0, 3, 4}, 0, 0},
        {"an inverse past single precision", {1e-39f, 0, 0, 1, 0, 0}, 0, 0},
    };
    for (const QuestionCase& row : cases) {
        SCOPED_TRACE(row.why);
        OwnedMatrix matrix(row.matrix);
        // -1 is neither TRUE nor FALSE, so a call that fails to write its answer shows up.
        BOOL invertible = -1;
        BOOL identity = -1;
        EXPECT_EQ(GdipIsMatrixInvertible(matrix.get(), &invertible), Ok);
        EXPECT_EQ(GdipIsMatrixIdentity(matrix.get(), &identity), Ok);
        EXPECT_EQ(invertible, row.invertible);
        EXPECT_EQ(identity, row.identity);
        if (!row.invertible) {
            // A refused inversion answers InvalidParameter, and the check below requires the
            // elements to stay exactly as they were.
            EXPECT_EQ(GdipInvertMatrix(matrix.get()), InvalidParameter);
            EXPECT_EQ(matrix.elements(), row.matrix) << "a refused inversion changes nothing";
        }
    }
}

TEST_F(Matrices, EqualWhenEveryElementIs)
{
    OwnedMatrix first(start);
    OwnedMatrix same(start);
    // Differs from `start` only in dy, by one, so equality has to compare every element, including
    // the offset.
    OwnedMatrix offset(Elements{2, 0, 0, 3, 10, 21});
    BOOL equal = -1;
    EXPECT_EQ(GdipIsMatrixEqual(first.get(), same.get(), &equal), Ok);
    EXPECT_EQ(equal, 1);
    // A matrix compared with itself is equal.
    EXPECT_EQ(GdipIsMatrixEqual(first.get(), first.get(), &equal), Ok);
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(GdipIsMatrixEqual(first.get(), offset.get(), &equal), Ok);
    EXPECT_EQ(equal, 0);
}

TEST_F(Matrices, BadArgumentsAreRefusedAndChangeNothing)
{
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    const REAL infinity = std::numeric_limits<REAL>::infinity();
    OwnedMatrix matrix(start);
    OwnedMatrix other(Elements{1, 2, 3, 4, 5, 6});
    // A handle that was valid and has since been deleted. The refusals below expect calls on it to
    // answer InvalidParameter.
    GpMatrix* stale = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&stale), Ok);
    ASSERT_EQ(GdipDeleteMatrix(stale), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    // A brush handle passed off as a matrix. The refusals below expect the matrix routines to tell
    // it apart and refuse it.
    auto* brushAsMatrix = reinterpret_cast<GpMatrix*>(brush);
    GpMatrix* m = matrix.get();
    GpMatrix* o = other.get();

    // Marker outputs: the checks after the loop show that no refused call wrote through them.
    Elements elements{};
    BOOL answer = -1;
    GpPointF points[1] = {{1, 2}};
    GpPoint integerPoints[1] = {{1, 2}};
    GpMatrix* made = nullptr;
    const GpRectF rect{0, 0, 1, 1};
    const GpRectF flat{0, 0, 0, 1};
    const GpRectF nanRect{0, 0, nan, 1};
    const GpRect rectI{0, 0, 1, 1};
    const GpRect flatI{0, 0, 1, 0};
    const GpPointF corners[3] = {{0, 0}, {1, 0}, {0, 1}};
    const GpPointF infiniteCorners[3] = {{0, 0}, {infinity, 0}, {0, 1}};
    const GpPoint cornersI[3] = {{0, 0}, {1, 0}, {0, 1}};

    struct Refusal {
        const char* why;
        std::function<GpStatus()> call;
    };
    // Each call breaks one rule: a null or stale handle, a brush in place of a matrix, a null
    // output, an order outside prepend and append, a NaN or infinite amount, a rectangle without
    // width or height, or a point count of zero or less.
    const Refusal refusals[] = {
        {"create into null", [] { return GdipCreateMatrix(nullptr); }},
        {"create2 into null", [] { return GdipCreateMatrix2(1, 0, 0, 1, 0, 0, nullptr); }},
        {"create3 into null", [&] { return GdipCreateMatrix3(&rect, corners, nullptr); }},
        {"create3 from a null rectangle", [&] { return GdipCreateMatrix3(nullptr, corners, &made); }},
        {"create3 from null points", [&] { return GdipCreateMatrix3(&rect, nullptr, &made); }},
        {"create3 from a rectangle without width", [&] { return GdipCreateMatrix3(&flat, corners, &made); }},
        {"create3 from a NaN rectangle", [&] { return GdipCreateMatrix3(&nanRect, corners, &made); }},
        {"create3 onto an infinite point", [&] { return GdipCreateMatrix3(&rect, infiniteCorners, &made); }},
        {"create3I into null", [&] { return GdipCreateMatrix3I(&rectI, cornersI, nullptr); }},
        {"create3I from a null rectangle", [&] { return GdipCreateMatrix3I(nullptr, cornersI, &made); }},
        {"create3I from null points", [&] { return GdipCreateMatrix3I(&rectI, nullptr, &made); }},
        {"create3I from a rectangle without height", [&] { return GdipCreateMatrix3I(&flatI, cornersI, &made); }},
        {"clone null", [&] { return GdipCloneMatrix(nullptr, &made); }},
        {"clone stale", [&] { return GdipCloneMatrix(stale, &made); }},
        {"clone a brush", [&] { return GdipCloneMatrix(brushAsMatrix, &made); }},
        {"clone into null", [&] { return GdipCloneMatrix(m, nullptr); }},
        {"delete null", [] { return GdipDeleteMatrix(nullptr); }},
        {"delete stale", [&] { return GdipDeleteMatrix(stale); }},
        {"delete a brush", [&] { return GdipDeleteMatrix(brushAsMatrix); }},
        {"set elements of null", [] { return GdipSetMatrixElements(nullptr, 1, 0, 0, 1, 0, 0); }},
        {"set elements of stale", [&] { return GdipSetMatrixElements(stale, 1, 0, 0, 1, 0, 0); }},
        {"get elements into null", [&] { return GdipGetMatrixElements(m, nullptr); }},
        {"get elements of a brush", [&] { return GdipGetMatrixElements(brushAsMatrix, elements.data()); }},
        {"multiply null", [&] { return GdipMultiplyMatrix(nullptr, o, MatrixOrderPrepend); }},
        {"multiply by null", [&] { return GdipMultiplyMatrix(m, nullptr, MatrixOrderPrepend); }},
        {"multiply by stale", [&] { return GdipMultiplyMatrix(m, stale, MatrixOrderAppend); }},
        {"multiply by a brush", [&] { return GdipMultiplyMatrix(m, brushAsMatrix, MatrixOrderAppend); }},
        {"multiply in order 2", [&] { return GdipMultiplyMatrix(m, o, MatrixOrderAppend + 1); }},
        {"multiply in order -1", [&] { return GdipMultiplyMatrix(m, o, MatrixOrderPrepend - 1); }},
        {"translate null", [] { return GdipTranslateMatrix(nullptr, 1, 1, MatrixOrderPrepend); }},
        {"translate stale", [&] { return GdipTranslateMatrix(stale, 1, 1, MatrixOrderPrepend); }},
        {"translate in order 2", [&] { return GdipTranslateMatrix(m, 1, 1, MatrixOrderAppend + 1); }},
        {"translate by NaN", [&] { return GdipTranslateMatrix(m, nan, 0, MatrixOrderPrepend); }},
        {"scale null", [] { return GdipScaleMatrix(nullptr, 2, 2, MatrixOrderPrepend); }},
        {"scale in order -1", [&] { return GdipScaleMatrix(m, 2, 2, MatrixOrderPrepend - 1); }},
        {"scale by infinity", [&] { return GdipScaleMatrix(m, 1, infinity, MatrixOrderAppend); }},
        {"rotate a brush", [&] { return GdipRotateMatrix(brushAsMatrix, 30, MatrixOrderPrepend); }},
        {"rotate in order 2", [&] { return GdipRotateMatrix(m, 30, MatrixOrderAppend + 1); }},
        {"rotate by NaN", [&] { return GdipRotateMatrix(m, nan, MatrixOrderPrepend); }},
        {"shear null", [] { return GdipShearMatrix(nullptr, 1, 1, MatrixOrderPrepend); }},
        {"shear in order -1", [&] { return GdipShearMatrix(m, 1, 1, MatrixOrderPrepend - 1); }},
        {"shear by NaN", [&] { return GdipShearMatrix(m, 0, nan, MatrixOrderAppend); }},
        {"invert null", [] { return GdipInvertMatrix(nullptr); }},
        {"invert stale", [&] { return GdipInvertMatrix(stale); }},
        {"transform points of null", [&] { return GdipTransformMatrixPoints(nullptr, points, 1); }},
        {"transform null points", [&] { return GdipTransformMatrixPoints(m, nullptr, 1); }},
        {"transform no points", [&] { return GdipTransformMatrixPoints(m, points, 0); }},
        {"transform -1 points", [&] { return GdipTransformMatrixPoints(m, points, -1); }},
        {"transform integer points of stale", [&] { return GdipTransformMatrixPointsI(stale, integerPoints, 1); }},
        {"transform null integer points", [&] { return GdipTransformMatrixPointsI(m, nullptr, 1); }},
        {"transform no integer points", [&] { return GdipTransformMatrixPointsI(m, integerPoints, 0); }},
        {"vectors of a brush", [&] { return GdipVectorTransformMatrixPoints(brushAsMatrix, points, 1); }},
        {"null vectors", [&] { return GdipVectorTransformMatrixPoints(m, nullptr, 1); }},
        {"-1 vectors", [&] { return GdipVectorTransformMatrixPoints(m, points, -1); }},
        {"integer vectors of null", [&] { return GdipVectorTransformMatrixPointsI(nullptr, integerPoints, 1); }},
        {"null integer vectors", [&] { return GdipVectorTransformMatrixPointsI(m, nullptr, 1); }},
        {"no integer vectors", [&] { return GdipVectorTransformMatrixPointsI(m, integerPoints, 0); }},
        {"invertible into null", [&] { return GdipIsMatrixInvertible(m, nullptr); }},
        {"invertible of stale", [&] { return GdipIsMatrixInvertible(stale, &answer); }},
        {"identity into null", [&] { return GdipIsMatrixIdentity(m, nullptr); }},
        {"identity of null", [&] { return GdipIsMatrixIdentity(nullptr, &answer); }},
        {"identity of a brush", [&] { return GdipIsMatrixIdentity(brushAsMatrix, &answer); }},
        {"equal into null", [&] { return GdipIsMatrixEqual(m, o, nullptr); }},
        {"equal to null", [&] { return GdipIsMatrixEqual(m, nullptr, &answer); }},
        {"equal of stale", [&] { return GdipIsMatrixEqual(stale, o, &answer); }},
    };
    // Every listed call must answer InvalidParameter.
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.call(), InvalidParameter);
    }
    // After all refusals, both matrices and every marker output must be unchanged.
    EXPECT_EQ(matrix.elements(), start) << "no refused call changed the matrix";
    EXPECT_EQ(other.elements(), (Elements{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(made, nullptr) << "no refused call made a matrix";
    EXPECT_EQ(elements, (Elements{})) << "no refused call wrote elements";
    EXPECT_EQ(answer, -1) << "no refused call wrote an answer";
    EXPECT_EQ(points[0].X, 1);
    EXPECT_EQ(points[0].Y, 2);
    EXPECT_EQ(integerPoints[0].X, 1);
    EXPECT_EQ(integerPoints[0].Y, 2);
    // The brush is not held by a wrapper, so it is deleted here by hand.
    GdipDeleteBrush(brush);
}

// A plain TEST without the EngineTest fixture, so the library has not been started here. Creation
// answers GdiplusNotInitialized and leaves the output null.
TEST(MatricesBeforeStartUp, AnswerNotInitialized)
{
    GpMatrix* made = nullptr;
    EXPECT_EQ(GdipCreateMatrix2(1, 0, 0, 1, 0, 0, &made), GdiplusNotInitialized);
    EXPECT_EQ(made, nullptr);
}

} // namespace
