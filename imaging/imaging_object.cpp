/*
 * SetNativeHandle stores the handle, then the virtual SetClassHandle passes it on to each derived
 * copy; Alloc and Free use the platform's allocator.
 */
#include "imaging_object.h"

#include "gdiplus_binding.h"

namespace quillory {

Handle ImagingObject::GetNativeHandle() const
{
    return NativeHandle;
}

void ImagingObject::SetNativeHandle(Handle handle)
{
    NativeHandle = handle;
    SetClassHandle(handle);
}

void ImagingObject::SetClassHandle(Handle handle)
{
    ClassHandle = handle;
}

void* ImagingObject::Alloc(std::size_t size)
{
    return Flat().GdipAlloc(size);
}

void ImagingObject::Free(void* pointer)
{
    Flat().GdipFree(pointer);
}

} // namespace quillory
