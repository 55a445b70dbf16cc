/*
 * Tests Registry, which owns objects adopted as unique_ptrs and hands back raw Object pointers as
 * handles. find<T> must return the object only for a live handle whose object is a T or derives
 * from one, and nullptr otherwise. release and clear must destroy the objects they drop.
 */
#include "core/registry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Shape : public Object {
public:
    Shape() { }
};

class Circle : public Shape { };

class Pencil : public Object {
public:
    // Pencil sets *destroyed in its destructor so a test can see when the registry destroyed it.
    // The bool must therefore outlive the pencil.
    explicit Pencil(bool* destroyed) : destroyed_(destroyed) { }
    ~Pencil() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST(Registry, FindsLiveObjectsOnlyByTheirKind)
{
    Registry registry;
    Object* circle = registry.adopt(std::make_unique<Circle>());
    EXPECT_EQ(registry.find<Shape>(circle), circle) << "a derived object is found as its base";
    EXPECT_EQ(registry.find<Circle>(circle), circle);
    EXPECT_EQ(registry.find<Pencil>(circle), nullptr) << "wrong kind";

    // The address of a local that was never adopted must not be found.
    int foreign = 0;
    EXPECT_EQ(registry.find<Shape>(&foreign), nullptr) << "never handed out";
    EXPECT_EQ(registry.find<Shape>(nullptr), nullptr);
}

TEST(Registry, ReleaseDestroysAndLeavesTheHandleStale)
{
    Registry registry;
    bool destroyed = false;
    Object* pencil = registry.adopt(std::make_unique<Pencil>(&destroyed));
    EXPECT_TRUE(registry.release(pencil));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(registry.find<Pencil>(pencil), nullptr);
    // After the first release the handle is stale, so release returns false and destroys nothing
    // more.
    EXPECT_FALSE(registry.release(pencil)) << "a second release finds nothing";
}

TEST(Registry, ClearDestroysEverything)
{
    Registry registry;
    bool destroyed = false;
    registry.adopt(std::make_unique<Pencil>(&destroyed));
    registry.adopt(std::make_unique<Circle>());
    // clear must run the destructors of every adopted object and leave size at zero.
    registry.clear();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(registry.size(), 0u);
}

} // namespace
} // namespace engine
