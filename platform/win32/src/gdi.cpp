// The GDI and user routines the font wrappers call: the stock GUI font and the
// screen's device context; and the routines every GDI object answers to,
// GetObject and DeleteObject. There are no windows on this platform.
#include "default_gui_font.h"
#include "gdi_bitmaps.h"
#include "gdi_object_registry.h"
#include "screen_device_context.h"

#include "win32/win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// The stock font's handle is the address of this object: unique, never freed.
const int StockGuiFont = 0;

HGDIOBJ stockGuiFontHandle()
{
    return const_cast<int*>(&StockGuiFont);
}

// The screen device contexts GetDC has handed out and ReleaseDC has not taken
// back. Handles are numbers that are never reused, so a released or made-up
// handle is recognised as such.
struct ScreenDeviceContexts {
    std::mutex mutex;
    std::uintptr_t lastNumber = 0;
    std::unordered_set<std::uintptr_t> live;
};

ScreenDeviceContexts& screenDeviceContexts()
{
    static ScreenDeviceContexts* contexts = new ScreenDeviceContexts();
    return *contexts;
}

// Screens on this platform are treated as 96 dots per inch, the density at
// which Windows lays out an unscaled desktop.
constexpr int ScreenDotsPerInch = 96;

// Copies `record` into `buffer` as GetObject does: its size for a query
// (NULL buffer), 0 when `bytes` is too small, nothing written then.
template <typename Record> int answerRecord(const Record& record, int bytes, void* buffer)
{
    constexpr int RecordBytes = static_cast<int>(sizeof(Record));
    if (buffer == nullptr) {
        return RecordBytes;
    }
    if (bytes < RecordBytes) {
        return 0;
    }
    std::memcpy(buffer, &record, sizeof record);
    return RecordBytes;
}

// The record of a bitmap or palette, which is the same for both variants.
int answerObjectRecord(HGDIOBJ object, int bytes, void* buffer)
{
    if (bytes == 0) {
        buffer = nullptr;
    }
    using quillory::win32::GdiBitmap;
    using quillory::win32::GdiObject;
    using quillory::win32::GdiPalette;
    const std::shared_ptr<GdiObject> found = quillory::win32::GdiObjectRegistry::instance().find(object);
    if (found == nullptr) {
        return 0;
    }
    if (const GdiBitmap* bitmap = std::get_if<GdiBitmap>(found.get())) {
        return quillory::win32::WriteBitmapRecord(*bitmap, bytes, buffer);
    }
    if (const GdiPalette* palette = std::get_if<GdiPalette>(found.get())) {
        // A palette answers the number of its entries, as one WORD.
        const auto entries = static_cast<WORD>(palette->entries.size());
        return answerRecord(entries, bytes, buffer);
    }
    // Icons are no GDI objects: GetIconInfo takes them apart.
    return 0;
}

} // namespace

namespace quillory::win32 {

bool IsScreenDeviceContext(HDC dc)
{
    ScreenDeviceContexts& contexts = screenDeviceContexts();
    std::lock_guard guard(contexts.mutex);
    return contexts.live.count(reinterpret_cast<std::uintptr_t>(dc)) != 0;
}

} // namespace quillory::win32

extern "C" HGDIOBJ GetStockObject(int object)
{
    return object == DEFAULT_GUI_FONT ? stockGuiFontHandle() : nullptr;
}

extern "C" int GetObjectA(HGDIOBJ object, int bytes, void* buffer)
{
    if (object != stockGuiFontHandle()) {
        return answerObjectRecord(object, bytes, buffer);
    }
    if (bytes == 0) {
        buffer = nullptr;
    }
    try {
        return answerRecord(quillory::win32::DefaultGuiFont(), bytes, buffer);
    } catch (...) {
        return 0;
    }
}

extern "C" int GetObjectW(HGDIOBJ object, int bytes, void* buffer)
{
    if (object != stockGuiFontHandle()) {
        return answerObjectRecord(object, bytes, buffer);
    }
    if (bytes == 0) {
        buffer = nullptr;
    }
    try {
        const LOGFONTA narrow = quillory::win32::DefaultGuiFont();
        LOGFONTW wide{};
        static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LOGFONTW, lfFaceName));
        std::memcpy(&wide, &narrow, offsetof(LOGFONTA, lfFaceName));
        // The face name was cut to fit LF_FACESIZE bytes, so its UTF-16 form
        // (never more units than bytes) fits too.
        if (MultiByteToWideChar(CP_UTF8, 0, narrow.lfFaceName, -1, wide.lfFaceName, LF_FACESIZE) == 0) {
            return 0;
        }
        return answerRecord(wide, bytes, buffer);
    } catch (...) {
        return 0;
    }
}

extern "C" BOOL DeleteObject(HGDIOBJ object)
{
    // Stock objects are never freed; deleting one does no harm.
    if (object == stockGuiFontHandle()) {
        return TRUE;
    }
    using quillory::win32::GdiObjectRegistry;
    GdiObjectRegistry& registry = GdiObjectRegistry::instance();
    return registry.removeAs<quillory::win32::GdiBitmap>(object) ||
            registry.removeAs<quillory::win32::GdiPalette>(object)
        ? TRUE
        : FALSE;
}

extern "C" HDC GetDC(HWND window)
{
    if (window != nullptr) {
        return nullptr;
    }
    ScreenDeviceContexts& contexts = screenDeviceContexts();
    std::lock_guard guard(contexts.mutex);
    // Spaced by 16 and offset by 8, so a device context never has the value
    // of a global-memory handle.
    const std::uintptr_t number = ((contexts.lastNumber + 1) << 4) | 8;
    try {
        contexts.live.insert(number);
    } catch (...) {
        return nullptr;
    }
    ++contexts.lastNumber;
    return reinterpret_cast<HDC>(number);
}

extern "C" int ReleaseDC(HWND window, HDC dc)
{
    if (window != nullptr) {
        return 0;
    }
    ScreenDeviceContexts& contexts = screenDeviceContexts();
    std::lock_guard guard(contexts.mutex);
    return contexts.live.erase(reinterpret_cast<std::uintptr_t>(dc)) != 0 ? 1 : 0;
}

extern "C" int GetDeviceCaps(HDC dc, int index)
{
    if (!quillory::win32::IsScreenDeviceContext(dc)) {
        return 0;
    }
    return index == LOGPIXELSX || index == LOGPIXELSY ? ScreenDotsPerInch : 0;
}
