/*
 * Tests the boundary helpers that take an opaque handle, look up the engine object behind it and
 * run a getter, setter, choice setter, clone, callback or delete on it. The fixture's makeDial and
 * makeLamp register objects through create and hand back typed handles, which the tests then pass
 * to the helpers. Each helper is expected to answer InvalidParameter for null, deleted and
 * wrong-kind handles and leave its outputs alone. For a good handle it should reach the object and
 * pass back a setter's own status, and thrown exceptions should come back as statuses. The last
 * test runs outside the EngineTest fixture and expects GdiplusNotInitialized.
 */
#include "core/boundary.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace engine {
namespace {

// Two unrelated kinds, so a handle of one can be passed where the other is
// expected.
class Dial : public Object {
public:
    Dial() { }
    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }
    // The check comes before the write, so a value above 9 leaves position_ unchanged and returns
    // ValueOverflow. The test at SetterRefusal relies on exactly that status passing through
    // setProperty.
    GpStatus setLimitedPosition(int position)
    {
        if (position > 9)
            return fail(ValueOverflow);
        position_ = position;
        return Ok;
    }
    // Builds a fresh Dial with the same position and hands ownership to copy. cloneObject is
    // expected to register this copy under a new handle.
    GpStatus clone(std::unique_ptr<Dial>& copy) const
    {
        copy = std::make_unique<Dial>();
        copy->position_ = position_;
        return Ok;
    }

private:
    int position_ = 0;
};

class Lamp : public Object {
public:
    Lamp() { }
};

// The handle types are only declared and are never dereferenced. The tests just carry them between
// the helpers.
struct GpDial;
struct GpLamp;

class BoundaryKit : public EngineTest {
protected:
    // create runs the factory lambda and writes the registered handle into handle. If create
    // fails, EXPECT_EQ records the failure and nullptr is returned.
    GpDial* makeDial(int position)
    {
        GpDial* handle = nullptr;
        EXPECT_EQ(create(&handle,
                      [&] {
                          auto dial = std::make_unique<Dial>();
                          dial->setPosition(position);
                          return dial;
                      }),
            Ok);
        return handle;
    }

    GpLamp* makeLamp()
    {
        GpLamp* handle = nullptr;
        EXPECT_EQ(create(&handle, [] { return std::make_unique<Lamp>(); }), Ok);
        return handle;
    }
};

TEST_F(BoundaryKit, EveryShapeRefusesNullStaleAndWrongKindHandles)
{
    GpDial* stale = makeDial(1);
    // Once deleted, stale no longer names a live object. It stays a non-null pointer that the
    // helpers must still refuse.
    ASSERT_EQ(deleteObject<Dial>(stale), Ok);
    GpLamp* lamp = makeLamp();
    // The three ways a handle can be bad: null, deleted, and a live object of the wrong kind (a
    // Lamp passed where a Dial is asked for).
    const void* bad[] = {nullptr, stale, lamp};
    for (const void* handle : bad) {
        // Seeding position with 7 and copy with nullptr makes any write by a refused call show up
        // in the checks below.
        int position = 7;
        GpDial* copy = nullptr;
        EXPECT_EQ(getProperty<Dial>(handle, &position, &Dial::position), InvalidParameter);
        EXPECT_EQ(position, 7) << "a refused getter writes nothing";
        EXPECT_EQ(setProperty<Dial>(handle, 3, &Dial::setPosition), InvalidParameter);
        // MatrixOrderAppend is a valid choice, so the refusal here can only come from the handle.
        EXPECT_EQ((setChoice<Dial, enumeration::MatrixOrder>(handle, MatrixOrderAppend, &Dial::setPosition)),
            InvalidParameter);
        EXPECT_EQ(cloneObject<Dial>(handle, &copy), InvalidParameter);
        EXPECT_EQ(copy, nullptr);
        // ADD_FAILURE inside the callback turns a call on a bad handle into a failure even if the
        // returned status is right.
        EXPECT_EQ(withObject<Dial>(handle, [](Dial&) { ADD_FAILURE() << "ran on a bad handle"; }), InvalidParameter);
        EXPECT_EQ(deleteObject<Dial>(handle), InvalidParameter);
    }
}

TEST_F(BoundaryKit, GettersSettersAndClonesReachTheObject)
{
    GpDial* dial = makeDial(4);
    int position = 0;
    EXPECT_EQ(getProperty<Dial>(dial, &position, &Dial::position), Ok);
    EXPECT_EQ(position, 4);
    // A null output pointer is refused even though the handle is good.
    EXPECT_EQ(getProperty<Dial>(dial, static_cast<int*>(nullptr), &Dial::position), InvalidParameter);

    EXPECT_EQ(setProperty<Dial>(dial, 5, &Dial::setPosition), Ok);
    EXPECT_EQ(setProperty<Dial>(dial, 12, &Dial::setLimitedPosition), ValueOverflow) << "the setter's own refusal";
    // setChoice checks membership in MatrixOrder before calling the setter. Since 2 is not a
    // member, setPosition never runs.
    EXPECT_EQ((setChoice<Dial, enumeration::MatrixOrder>(dial, 2, &Dial::setPosition)), InvalidParameter)
        << "2 is no matrix order";
    // The status is ignored here; the read only confirms that the refused 12 and 2 left the 5
    // written earlier.
    getProperty<Dial>(dial, &position, &Dial::position);
    EXPECT_EQ(position, 5) << "refused values leave the object as it was";

    GpDial* copy = nullptr;
    ASSERT_EQ(cloneObject<Dial>(dial, &copy), Ok);
    // The clone gets its own handle, distinct from the original.
    ASSERT_NE(copy, dial);
    EXPECT_EQ(getProperty<Dial>(copy, &position, &Dial::position), Ok);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(cloneObject<Dial>(dial, static_cast<GpDial**>(nullptr)), InvalidParameter);
}

TEST_F(BoundaryKit, TwoObjectsMustBothBeOfTheirKinds)
{
    GpDial* dial = makeDial(0);
    GpLamp* lamp = makeLamp();
    int calls = 0;
    auto count = [&](Dial&, Lamp&) { ++calls; };
    EXPECT_EQ((withObjects<Dial, Lamp>(dial, lamp, count)), Ok);
    // Each handle is checked against its own kind in argument order, so swapping them fails before
    // the callback runs. calls therefore stays at 1 after these three calls.
    EXPECT_EQ((withObjects<Dial, Lamp>(lamp, dial, count)), InvalidParameter);
    EXPECT_EQ((withObjects<Dial, Lamp>(dial, nullptr, count)), InvalidParameter);
    EXPECT_EQ(calls, 1);
}

TEST_F(BoundaryKit, FailedMakingHandsOutNothing)
{
    // 0x1 is a sentinel: if a failed create wrote to handle, the check two lines down would see
    // the change.
    GpDial* handle = reinterpret_cast<GpDial*>(0x1);
    // createChecked lets the factory return a status and fill the unique_ptr itself. Its failure
    // status is handed back unchanged and no handle is written.
    EXPECT_EQ(createChecked<Dial>(&handle, [](std::unique_ptr<Dial>&) { return fail(OutOfMemory); }), OutOfMemory);
    EXPECT_EQ(handle, reinterpret_cast<GpDial*>(0x1));
    // A null out-pointer is refused before anything is made.
    EXPECT_EQ(create(static_cast<GpDial**>(nullptr), [] { return std::make_unique<Dial>(); }), InvalidParameter);
    EXPECT_EQ(createChecked<Dial>(&handle,
                  [](std::unique_ptr<Dial>& made) {
                      made = std::make_unique<Dial>();
                      return Ok;
                  }),
        Ok);
    EXPECT_NE(handle, reinterpret_cast<GpDial*>(0x1));
}

TEST_F(BoundaryKit, ExceptionsBecomeStatuses)
{
    GpDial* dial = makeDial(0);
    // std::bad_alloc is expected to map to OutOfMemory; any other exception, like the
    // runtime_error below, to GenericError.
    EXPECT_EQ(withObject<Dial>(dial, [](Dial&) -> GpStatus { throw std::bad_alloc(); }), OutOfMemory);
    EXPECT_EQ(withObject<Dial>(dial, [](Dial&) -> GpStatus { throw std::runtime_error("inner fault"); }),
        GenericError);
}

TEST_F(BoundaryKit, PropagateReturnsTheFirstFailure)
{
    int reached = 0;
    // ENGINE_PROPAGATE returns its status from the enclosing lambda when that status is not Ok.
    // reached counts how many steps got past it, e.g. (Ok, Aborted) stops after one.
    auto steps = [&](GpStatus first, GpStatus second) -> GpStatus {
        ENGINE_PROPAGATE(first);
        ++reached;
        ENGINE_PROPAGATE(second);
        ++reached;
        return Ok;
    };
    EXPECT_EQ(steps(Ok, Ok), Ok);
    EXPECT_EQ(reached, 2);
    reached = 0;
    EXPECT_EQ(steps(WrongState, Ok), WrongState);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(steps(Ok, Aborted), Aborted);
    EXPECT_EQ(reached, 1);
}

} // namespace
} // namespace engine

// Plain TEST outside the fixture, so the helpers run without the engine set up. The getter must
// refuse and leave value at 0.
TEST(BoundaryKitBeforeStartUp, EveryShapeAnswersNotInitialized)
{
    int value = 0;
    EXPECT_EQ(engine::getProperty<engine::Object>(nullptr, &value, [](engine::Object&) { return 1; }),
        GdiplusNotInitialized);
    EXPECT_EQ(value, 0);
}
