#pragma once

namespace engine {

// Base of every object behind a handle. Objects are owned by the registry
// from the moment they are handed out until their delete routine runs; the
// registry tells their kinds apart by their classes.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

} // namespace engine
