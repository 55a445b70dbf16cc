#include "gdi_object_registry.h"

#include <utility>

namespace quillory::win32 {

GdiObjectRegistry& GdiObjectRegistry::instance()
{
    static GdiObjectRegistry* registry = new GdiObjectRegistry();
    return *registry;
}

void* GdiObjectRegistry::add(std::shared_ptr<GdiObject> object)
{
    std::lock_guard guard(mutex_);
    // Spaced by 16 and offset by 4, so that a GDI object never has the value
    // of a global-memory handle (offset 0) or a device context (offset 8).
    const std::uintptr_t number = ((lastNumber_ + 1) << 4) | 4;
    objects_.emplace(number, std::move(object));
    ++lastNumber_;
    return reinterpret_cast<void*>(number);
}

std::shared_ptr<GdiObject> GdiObjectRegistry::find(const void* handle)
{
    std::lock_guard guard(mutex_);
    const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == objects_.end() ? nullptr : found->second;
}

} // namespace quillory::win32
