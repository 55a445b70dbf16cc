#pragma once

#include "win32/win32_types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quillory::win32 {

// A bitmap: a DIB section (pixels in the DIB layout its header gave, rows
// padded to 4 bytes, bottom-up unless the header asked for top-down) or a
// device-dependent bitmap (rows top-down, padded to 2 bytes). Its shape
// never changes after creation; only the bytes of a DIB section change,
// written by its owner through the address CreateDIBSection handed out.
struct GdiBitmap {
    bool dibSection = false;
    LONG width = 0;
    LONG height = 0;           // rows, always positive
    bool topDown = false;      // a DIB section whose header gave a negative height
    WORD bitCount = 0;         // 1, 4, 8, 16, 24 or 32
    DWORD compression = 0;     // BI_RGB or BI_BITFIELDS
    DWORD masks[3] = {};       // red, green, blue masks of a 16 or 32 bit DIB section
    LONG stride = 0;           // bytes from one row to the next in memory order
    BITMAPINFOHEADER header{}; // a DIB section's header as GetObject answers it
    std::vector<RGBQUAD> colours;
    std::unique_ptr<std::uint8_t[]> bits; // stride * height bytes

    std::size_t byteCount() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height); }
};

struct GdiPalette {
    std::vector<PALETTEENTRY> entries;
};

// An icon or cursor keeps its own copies of the bitmaps it was made from.
struct GdiIcon {
    BOOL isIcon = TRUE;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
    std::shared_ptr<const GdiBitmap> mask;
    std::shared_ptr<const GdiBitmap> colour; // null for a monochrome icon
};

using GdiObject = std::variant<GdiBitmap, GdiPalette, GdiIcon>;

// Maps the handles of bitmaps, palettes and icons to their objects. Handles
// are numbers, never addresses, and are never reused, so a stale or made-up
// handle is simply not found: nothing is ever reached through a handle the
// registry does not hold. Safe to use from any thread.
class GdiObjectRegistry {
public:
    // The process's one registry; never destroyed.
    static GdiObjectRegistry& instance();

    // Registers `object` under a new handle. Throws std::bad_alloc when
    // memory runs out, registering nothing.
    void* add(std::shared_ptr<GdiObject> object);

    // The object of `handle`, or null when it is unknown or deleted.
    std::shared_ptr<GdiObject> find(const void* handle);

    // The object of `handle` when it is a T, otherwise null.
    template <typename T> std::shared_ptr<const T> findAs(const void* handle)
    {
        std::shared_ptr<GdiObject> object = find(handle);
        if (object == nullptr || !std::holds_alternative<T>(*object)) {
            return nullptr;
        }
        return std::shared_ptr<const T>(object, &std::get<T>(*object));
    }

    // Unregisters `handle` when it holds a T; false when it does not.
    template <typename T> bool removeAs(const void* handle)
    {
        std::lock_guard guard(mutex_);
        const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == objects_.end() || !std::holds_alternative<T>(*found->second)) {
            return false;
        }
        objects_.erase(found);
        return true;
    }

private:
    GdiObjectRegistry() = default;

    std::mutex mutex_;
    std::uintptr_t lastNumber_ = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects_;
};

} // namespace quillory::win32
