// The flat routines of a context's world transform and the matrices that
// carry it, and of its smoothing and pixel offset modes.

#include "engine_fixture.h"

#include "core/engine_state.h"
#include "geometry/matrix.h"

#include <gdiplus/flat_api.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using engine::AffineTransform;

// A bitmap, a context on it and a matrix, released at the end of a test.
class Context {
public:
    // The bitmap is made before the context that draws on it. Each step uses EXPECT rather than
    // ASSERT, so a failure is reported and construction still goes on.
    Context()
    {
        EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap_), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap_, &graphics_), Ok);
        EXPECT_EQ(GdipCreateMatrix(&matrix_), Ok);
    }
    // Releases in reverse order of creation: the context is deleted before the bitmap it draws on.
    ~Context()
    {
        GdipDeleteMatrix(matrix_);
        GdipDeleteGraphics(graphics_);
        GdipDisposeImage(bitmap_);
    }
    // Copying is deleted because two copies would release the same three handles twice.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    GpGraphics* graphics() const { return graphics_; }
    GpMatrix* matrix() const { return matrix_; }
    GpBitmap* bitmap() const { return bitmap_; }

    // The world transform as GdipGetWorldTransform copies it into a matrix.
    AffineTransform world() const
    {
        EXPECT_EQ(GdipGetWorldTransform(graphics_, matrix_), Ok);
        return elementsOf(matrix_);
    }

    // Reads the engine's own object behind the handle through the registry, not through a flat
    // getter, so the checks do not depend on the element-reading routines. A handle not registered
    // as a Matrix fails the test and yields a default-constructed AffineTransform, the same value
    // the reset case expects.
    static AffineTransform elementsOf(GpMatrix* matrix)
    {
        auto* found = engine::EngineState::instance().registry().find<engine::Matrix>(matrix);
        EXPECT_NE(found, nullptr);
        return found ? found->transform() : AffineTransform{};
    }

private:
    GpBitmap* bitmap_ = nullptr;
    GpGraphics* graphics_ = nullptr;
    GpMatrix* matrix_ = nullptr;
};

::testing::AssertionResult near(const AffineTransform& actual, const AffineTransform& expected)
{
    // Compares the six elements in the order m11, m12, m21, m22, dx, dy, so a failure's index
    // names the element.
    const REAL a[] = {actual.m11, actual.m12, actual.m21, actual.m22, actual.dx, actual.dy};
    const REAL e[] = {expected.m11, expected.m12, expected.m21, expected.m22, expected.dx, expected.dy};
    for (int index = 0; index < 6; ++index) {
        // The tolerance is relative above magnitude 1 and absolute below it. An expected 20 allows
        // 2e-4 and an expected 0 allows 1e-5. The negated <= makes a NaN element fail, since every
        // comparison with NaN is false.
        if (!(std::fabs(a[index] - e[index]) <= 1e-5f * std::max(1.0f, std::fabs(e[index])))) {
            return ::testing::AssertionFailure()
                << "element " << index << ": expected " << e[index] << ", actual " << a[index];
        }
    }
    return ::testing::AssertionSuccess();
}

class WorldTransform : public EngineTest { };

TEST_F(WorldTransform, ANewMatrixAndANewContextAreTheIdentity)
{
    Context context;
    EXPECT_TRUE(Context::elementsOf(context.matrix()).isIdentity());
    EXPECT_TRUE(context.world().isIdentity());
}

// The steps run on a fresh context. The expected elements follow near()'s order, and an empty
// brace is the identity.
struct StepsCase {
    const char* why;
    std::function<void(GpGraphics*)> steps;
    AffineTransform expected;
};

TEST_F(WorldTransform, StepsCombineInTheirOrder)
{
    // Points are row vectors, so a prepended step acts on a point first. Each case's first step
    // lands on the identity, which makes its order irrelevant. In the first case, the turn {0, 1,
    // -1, 0} acts before the move, which leaves (10, 20) as is. Appending the turn instead takes
    // the offset (10, 20) to (-20, 10). Prepending translate(5, 7) to scale(2, 3) scales the
    // offset to (10, 21).
    const StepsCase cases[] = {
        {"translate, then a quarter turn prepended: the turn acts first",
            [](GpGraphics* g) {
                EXPECT_EQ(GdipTranslateWorldTransform(g, 10, 20, MatrixOrderPrepend), Ok);
                EXPECT_EQ(GdipRotateWorldTransform(g, 90, MatrixOrderPrepend), Ok);
            },
            {0, 1, -1, 0, 10, 20}},
        {"translate, then a quarter turn appended: the offset turns too",
            [](GpGraphics* g) {
                EXPECT_EQ(GdipTranslateWorldTransform(g, 10, 20, MatrixOrderPrepend), Ok);
                EXPECT_EQ(GdipRotateWorldTransform(g, 90, MatrixOrderAppend), Ok);
            },
            {0, 1, -1, 0, -20, 10}},
        {"scale, then translate prepended: the offset is scaled",
            [](GpGraphics* g) {
                EXPECT_EQ(GdipScaleWorldTransform(g, 2, 3, MatrixOrderAppend), Ok);
                EXPECT_EQ(GdipTranslateWorldTransform(g, 5, 7, MatrixOrderPrepend), Ok);
            },
            {2, 0, 0, 3, 10, 21}},
        {"scale, then translate appended: the offset is not",
            [](GpGraphics* g) {
                EXPECT_EQ(GdipScaleWorldTransform(g, 2, 3, MatrixOrderPrepend), Ok);
                EXPECT_EQ(GdipTranslateWorldTransform(g, 5, 7, MatrixOrderAppend), Ok);
            },
            {2, 0, 0, 3, 5, 7}},
        {"reset forgets every step",
            [](GpGraphics* g) {
                EXPECT_EQ(GdipRotateWorldTransform(g, 30, MatrixOrderPrepend), Ok);
                EXPECT_EQ(GdipResetWorldTransform(g), Ok);
            },
            {}},
    };
    // A new Context per case keeps one case's steps from carrying into the next.
    for (const StepsCase& row : cases) {
        SCOPED_TRACE(row.why);
        Context context;
        row.steps(context.graphics());
        EXPECT_TRUE(near(context.world(), row.expected));
    }
}

TEST_F(WorldTransform, MatricesCarryTransformsBetweenContexts)
{
    Context first;
    Context second;
    // first ends as scale(2, 3) then a move by (10, 20), and GdipGetWorldTransform copies that
    // into first.matrix().
    ASSERT_EQ(GdipScaleWorldTransform(first.graphics(), 2, 3, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(first.graphics(), 10, 20, MatrixOrderAppend), Ok);
    ASSERT_EQ(GdipGetWorldTransform(first.graphics(), first.matrix()), Ok);

    ASSERT_EQ(GdipRotateWorldTransform(second.graphics(), 90, MatrixOrderPrepend), Ok);
    // Appending first's matrix after the quarter turn scales the turned columns: {0, 1, -1, 0}
    // becomes {0, 3, -2, 0}, and the offset stays (10, 20).
    EXPECT_EQ(GdipMultiplyWorldTransform(second.graphics(), first.matrix(), MatrixOrderAppend), Ok);
    EXPECT_TRUE(near(second.world(), AffineTransform{0, 3, -2, 0, 10, 20})) << "turn, then scale and move";

    EXPECT_EQ(GdipSetWorldTransform(second.graphics(), first.matrix()), Ok);
    EXPECT_TRUE(near(second.world(), AffineTransform{2, 0, 0, 3, 10, 20}));
    // The later turn changes only second's transform. Reading first.matrix() then shows whether
    // setting the transform made a copy.
    EXPECT_EQ(GdipRotateWorldTransform(second.graphics(), 90, MatrixOrderPrepend), Ok);
    EXPECT_TRUE(near(Context::elementsOf(first.matrix()), AffineTransform{2, 0, 0, 3, 10, 20}))
        << "the context copied the matrix; it keeps no link to it";
}

TEST_F(WorldTransform, BadArgumentsAreRefusedAndChangeNothing)
{
    const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
    const REAL infinity = std::numeric_limits<REAL>::infinity();
    Context context;
    // A non-identity transform is set first, so a refused call that reset the context to the
    // identity would still show against `before`.
    ASSERT_EQ(GdipTranslateWorldTransform(context.graphics(), 1, 2, MatrixOrderPrepend), Ok);
    const AffineTransform before = context.world();

    // Stale handles are made by creating and at once deleting, so they point at released objects.
    // The brush and the bitmap are cast to the wrong handle types to check the type tests.
    GpMatrix* stale = nullptr;
    ASSERT_EQ(GdipCreateMatrix(&stale), Ok);
    ASSERT_EQ(GdipDeleteMatrix(stale), Ok);
    GpGraphics* staleGraphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(context.bitmap(), &staleGraphics), Ok);
    ASSERT_EQ(GdipDeleteGraphics(staleGraphics), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    auto* brushAsMatrix = reinterpret_cast<GpMatrix*>(brush);
    auto* bitmapAsGraphics = reinterpret_cast<GpGraphics*>(context.bitmap());
    GpGraphics* g = context.graphics();
    GpMatrix* m = context.matrix();

    struct Refusal {
        const char* why;
        GpStatus status;
    };
    // Every call runs while the array is initialised, left to right, before any status is checked.
    // The loop below only compares the stored results. MatrixOrderAppend + 1 and
    // MatrixOrderPrepend - 1 are the orders one past each end of the enumeration.
    const Refusal refusals[] = {
        {"create into null", GdipCreateMatrix(nullptr)},
        {"delete null", GdipDeleteMatrix(nullptr)},
        {"delete stale", GdipDeleteMatrix(stale)},
        {"delete a brush as a matrix", GdipDeleteMatrix(brushAsMatrix)},
        {"set from null", GdipSetWorldTransform(g, nullptr)},
        {"set from stale", GdipSetWorldTransform(g, stale)},
        {"set from a brush", GdipSetWorldTransform(g, brushAsMatrix)},
        {"set on null", GdipSetWorldTransform(nullptr, m)},
        {"set on stale", GdipSetWorldTransform(staleGraphics, m)},
        {"set on a bitmap", GdipSetWorldTransform(bitmapAsGraphics, m)},
        {"get into null", GdipGetWorldTransform(g, nullptr)},
        {"get into stale", GdipGetWorldTransform(g, stale)},
        {"reset null", GdipResetWorldTransform(nullptr)},
        {"multiply by null", GdipMultiplyWorldTransform(g, nullptr, MatrixOrderPrepend)},
        {"multiply by stale", GdipMultiplyWorldTransform(g, stale, MatrixOrderPrepend)},
        {"multiply in order 2", GdipMultiplyWorldTransform(g, m, MatrixOrderAppend + 1)},
        {"multiply in order -1", GdipMultiplyWorldTransform(g, m, MatrixOrderPrepend - 1)},
        {"translate in order 2", GdipTranslateWorldTransform(g, 1, 1, MatrixOrderAppend + 1)},
        {"scale in order -1", GdipScaleWorldTransform(g, 2, 2, MatrixOrderPrepend - 1)},
        {"rotate in order 2", GdipRotateWorldTransform(g, 30, MatrixOrderAppend + 1)},
        {"translate by NaN", GdipTranslateWorldTransform(g, nan, 0, MatrixOrderPrepend)},
        {"scale by infinity", GdipScaleWorldTransform(g, 1, infinity, MatrixOrderPrepend)},
        {"rotate by NaN", GdipRotateWorldTransform(g, nan, MatrixOrderPrepend)},
        {"translate a stale context", GdipTranslateWorldTransform(staleGraphics, 1, 1, MatrixOrderPrepend)},
    };
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.status, InvalidParameter);
    }
    EXPECT_TRUE(near(context.world(), before)) << "no refused call changed the world transform";
    // The brush is deleted only here, after the row that tried deleting it as a matrix.
    GdipDeleteBrush(brush);
}

TEST_F(WorldTransform, ASingularTransformIsAcceptedAndDrawsNothing)
{
    Context context;
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF102030, &brush), Ok);
    ASSERT_EQ(GdipRotateWorldTransform(context.graphics(), 30, MatrixOrderPrepend), Ok);
    // A zero x scale makes the matrix singular. The fill is still expected to return Ok, yet to
    // write no pixel.
    ASSERT_EQ(GdipScaleWorldTransform(context.graphics(), 0, 1, MatrixOrderPrepend), Ok);
    EXPECT_EQ(GdipFillRectangle(context.graphics(), brush, 0, 0, 4, 4), Ok);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Starting at 1 rather than 0 means a GdipBitmapGetPixel that wrote nothing would fail
            // the zero check.
            ARGB pixel = 1;
            ASSERT_EQ(GdipBitmapGetPixel(context.bitmap(), x, y, &pixel), Ok);
            EXPECT_EQ(pixel, 0u) << "x " << x << ", y " << y;
        }
    }
    GdipDeleteBrush(brush);
}

class RenderingSettings : public EngineTest { };

TEST_F(RenderingSettings, StartAsDocumentedAndKeepWhatIsSet)
{
    Context context;
    // Both values start as the Invalid modes, so a getter that wrote nothing is caught.
    SmoothingMode smoothing = SmoothingModeInvalid;
    PixelOffsetMode offset = PixelOffsetModeInvalid;
    EXPECT_EQ(GdipGetSmoothingMode(context.graphics(), &smoothing), Ok);
    EXPECT_EQ(GdipGetPixelOffsetMode(context.graphics(), &offset), Ok);
    EXPECT_EQ(smoothing, SmoothingModeNone) << "a new context reports no smoothing";
    EXPECT_EQ(offset, PixelOffsetModeDefault);

    // Each mode is read back exactly as set, including Default and HighQuality. None is reported
    // as another mode.
    const SmoothingMode smoothingModes[] = {SmoothingModeDefault, SmoothingModeHighSpeed, SmoothingModeHighQuality,
        SmoothingModeNone, SmoothingModeAntiAlias, SmoothingModeAntiAlias8x8};
    for (SmoothingMode mode : smoothingModes) {
        EXPECT_EQ(GdipSetSmoothingMode(context.graphics(), mode), Ok);
        EXPECT_EQ(GdipGetSmoothingMode(context.graphics(), &smoothing), Ok);
        EXPECT_EQ(smoothing, mode);
    }
    const PixelOffsetMode offsetModes[] = {PixelOffsetModeDefault, PixelOffsetModeHighSpeed, PixelOffsetModeHighQuality,
        PixelOffsetModeNone, PixelOffsetModeHalf};
    for (PixelOffsetMode mode : offsetModes) {
        EXPECT_EQ(GdipSetPixelOffsetMode(context.graphics(), mode), Ok);
        EXPECT_EQ(GdipGetPixelOffsetMode(context.graphics(), &offset), Ok);
        EXPECT_EQ(offset, mode);
    }
}

TEST_F(RenderingSettings, RefuseWhatIsNotAMode)
{
    Context context;
    // Non-default modes are set first, so a refusal that fell back to a default would show in the
    // reads below.
    ASSERT_EQ(GdipSetSmoothingMode(context.graphics(), SmoothingModeAntiAlias), Ok);
    ASSERT_EQ(GdipSetPixelOffsetMode(context.graphics(), PixelOffsetModeHalf), Ok);
    // The refused smoothing values are Invalid itself, one past AntiAlias8x8 and one below
    // Invalid. For the offset, they are Invalid and one past Half.
    for (SmoothingMode bad :
        {SmoothingMode{SmoothingModeInvalid}, SmoothingModeAntiAlias8x8 + 1, SmoothingModeInvalid - 1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GdipSetSmoothingMode(context.graphics(), bad), InvalidParameter);
    }
    for (PixelOffsetMode bad : {PixelOffsetMode{PixelOffsetModeInvalid}, PixelOffsetModeHalf + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GdipSetPixelOffsetMode(context.graphics(), bad), InvalidParameter);
    }
    SmoothingMode smoothing = SmoothingModeInvalid;
    PixelOffsetMode offset = PixelOffsetModeInvalid;
    EXPECT_EQ(GdipGetSmoothingMode(context.graphics(), &smoothing), Ok);
    EXPECT_EQ(GdipGetPixelOffsetMode(context.graphics(), &offset), Ok);
    EXPECT_EQ(smoothing, SmoothingModeAntiAlias) << "a refused mode changes nothing";
    EXPECT_EQ(offset, PixelOffsetModeHalf);

    EXPECT_EQ(GdipGetSmoothingMode(context.graphics(), nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetPixelOffsetMode(context.graphics(), nullptr), InvalidParameter);
    EXPECT_EQ(GdipSetSmoothingMode(nullptr, SmoothingModeNone), InvalidParameter);
    // A matrix handle passed as a context must be refused rather than read as one.
    EXPECT_EQ(GdipGetPixelOffsetMode(reinterpret_cast<GpGraphics*>(context.matrix()), &offset), InvalidParameter)
        << "a matrix is no context";
}

} // namespace
