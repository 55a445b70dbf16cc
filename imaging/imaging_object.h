#pragma once

// The base of every imaging class: the handle it owns and the platform
// memory it may hand out. The status every operation stores and the shapes
// operations take are in status_kit.h.

#include "imaging_types.h"
#include "status_kit.h"

#include <cstddef>

namespace quillory {

// A platform handle owned by an imaging object. Derived classes keep further
// copies of the same handle; SetNativeHandle keeps every copy equal.
// Not copyable: two objects would release one handle.
class ImagingObject {
public:
    ImagingObject() = default;
    virtual ~ImagingObject() = default;
    ImagingObject(const ImagingObject&) = delete;
    ImagingObject& operator=(const ImagingObject&) = delete;

    // The handle this object owns; other objects pass it when this object is
    // their argument.
    virtual Handle GetNativeHandle() const;

    // Takes `handle` into every handle copy. The handle held before is not
    // released: callers dispose of it first.
    virtual void SetNativeHandle(Handle handle);

    // Stores the handle as the class's own operations pass it.
    virtual void SetClassHandle(Handle handle);

    // Platform memory, released with Free. Neither touches LastStatus.
    virtual void* Alloc(std::size_t size);
    virtual void Free(void* pointer);

protected:
    Handle NativeHandle = nullptr;
    Handle ClassHandle = nullptr;
};

} // namespace quillory
