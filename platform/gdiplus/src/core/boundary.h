#pragma once

// The kit every boundary routine is written with. A routine is a shell: it
// takes the engine's lock, refuses work before start-up, looks up its handles
// by kind, checks its pointers, and calls one C++ function; nothing but a
// status crosses back (an escaping exception becomes one). Most routines are
// one of a few shapes, each one call here:
//
//   create(out, make)                  make an object and hand out its handle
//   createChecked<T>(out, make)        the same when making it can fail
//   deleteObject<T>(handle)            destroy the object behind a handle
//   cloneObject<T>(handle, out)        hand out a copy made by T::clone
//   getProperty<T>(handle, out, get)   write a property of the object to *out
//   setProperty<T>(handle, value, set) store a value (set may refuse it)
//   setChoice<T, Tag>(handle, v, set)  the same for a member of an enumeration
//   withObject<T>(handle, action)      anything else on one object
//   withObjects<T, U>(a, b, action)    anything on two (a context and a brush)
//
// Failures are made by `fail` (core/failure.h), and `ENGINE_PROPAGATE`
// passes an inner call's failure on.

#include "enumerations.h"
#include "engine_state.h"
#include "failure.h"

#include <gdiplus/flat_types.h>

#include <functional>
#include <memory>
#include <new>
#include <type_traits>

namespace engine {

// Runs `body` (returning a GpStatus) as one boundary call.
template <typename Body> GpStatus guarded(Body&& body)
{
    EngineState& state = EngineState::instance();
    std::lock_guard lock(state.mutex());
    if (!state.started())
        return fail(GdiplusNotInitialized);
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail(OutOfMemory);
    } catch (...) {
        return fail(GenericError);
    }
}

// The live object of type T behind a handle argument, or null for a null,
// stale, foreign or wrong-kind handle. Only valid inside `guarded`.
template <typename T> T* lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    return EngineState::instance().registry().find<T>(handle);
}

// The status of an argument the routine refuses.
inline GpStatus refuse()
{
    return fail(InvalidParameter);
}

// Registers `object` and writes its handle to `out`.
template <typename Handle, typename T> GpStatus handOut(std::unique_ptr<T> object, Handle** out)
{
    Object* handle = EngineState::instance().registry().adopt(std::move(object));
    *out = reinterpret_cast<Handle*>(handle);
    return Ok;
}

// Destroys the object of type T behind `handle`.
template <typename T> GpStatus destroy(const void* handle)
{
    if (!lookup<T>(handle))
        return refuse();
    EngineState::instance().registry().release(handle);
    return Ok;
}

namespace detail {

// A routine body's answer: a function returning nothing succeeded.
template <typename Call> GpStatus statusOf(Call&& call)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
        std::invoke(std::forward<Call>(call));
        return Ok;
    } else {
        return std::invoke(std::forward<Call>(call));
    }
}

} // namespace detail

// Makes an object with `make()`, which returns it (construction cannot
// fail), and hands out its handle through `out`.
template <typename Handle, typename Make> GpStatus create(Handle** out, Make&& make)
{
    return guarded([&]() -> GpStatus {
        if (!out)
            return refuse();
        return handOut(make(), out);
    });
}

// Like `create` for objects whose making can fail: `make` fills a
// `std::unique_ptr<T>&` and returns a status; on failure nothing is handed out.
template <typename T, typename Handle, typename Make> GpStatus createChecked(Handle** out, Make&& make)
{
    return guarded([&]() -> GpStatus {
        if (!out)
            return refuse();
        std::unique_ptr<T> made;
        ENGINE_PROPAGATE(make(made));
        return handOut(std::move(made), out);
    });
}

// Destroys the object of type T behind `handle`.
template <typename T> GpStatus deleteObject(const void* handle)
{
    return guarded([&]() -> GpStatus { return destroy<T>(handle); });
}

// Hands out a copy of the T behind `handle`, made by
// `GpStatus T::clone(std::unique_ptr<Copy>&) const` (Copy is T or its base).
template <typename T, typename Copy = T, typename Handle> GpStatus cloneObject(const void* handle, Handle** out)
{
    return guarded([&]() -> GpStatus {
        const T* object = lookup<T>(handle);
        if (!object || !out)
            return refuse();
        std::unique_ptr<Copy> copy;
        ENGINE_PROPAGATE(object->clone(copy));
        return handOut(std::move(copy), out);
    });
}

// Runs `action(T&)` (returning a status or nothing) on the T behind `handle`.
template <typename T, typename Action> GpStatus withObject(const void* handle, Action&& action)
{
    return guarded([&]() -> GpStatus {
        T* object = lookup<T>(handle);
        if (!object)
            return refuse();
        return detail::statusOf([&] { return std::invoke(action, *object); });
    });
}

// Runs `action(T&, U&)` on the objects behind two handles.
template <typename T, typename U, typename Action>
GpStatus withObjects(const void* first, const void* second, Action&& action)
{
    return guarded([&]() -> GpStatus {
        T* one = lookup<T>(first);
        U* other = lookup<U>(second);
        if (!one || !other)
            return refuse();
        return detail::statusOf([&] { return std::invoke(action, *one, *other); });
    });
}

// Writes `get(object)` (a member function or any callable on T) to `*out`.
template <typename T, typename Out, typename Getter> GpStatus getProperty(const void* handle, Out* out, Getter&& get)
{
    return guarded([&]() -> GpStatus {
        T* object = lookup<T>(handle);
        if (!object || !out)
            return refuse();
        *out = static_cast<Out>(std::invoke(get, *object));
        return Ok;
    });
}

// Calls `set(object, value)`; a setter that validates returns a status.
template <typename T, typename Value, typename Setter> GpStatus setProperty(const void* handle, Value value, Setter&& set)
{
    return withObject<T>(handle, [&](T& object) { return detail::statusOf([&] { return std::invoke(set, object, value); }); });
}

// Like setProperty for a value of the choice enumeration `Tag`: anything
// outside the enumeration is refused before the setter runs.
template <typename T, typename Tag, typename Setter> GpStatus setChoice(const void* handle, INT value, Setter&& set)
{
    return withObject<T>(handle, [&](T& object) -> GpStatus {
        if (!isMember<Tag>(value))
            return refuse();
        return detail::statusOf([&] { return std::invoke(set, object, value); });
    });
}

} // namespace engine
