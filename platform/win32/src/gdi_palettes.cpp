// Logical palettes: made from a LOGPALETTE, read back entry by entry.
#include "gdi_object_registry.h"

#include "win32/win32.h"

#include <algorithm>
#include <cstring>

using quillory::win32::GdiObject;
using quillory::win32::GdiObjectRegistry;
using quillory::win32::GdiPalette;

namespace {

// The only version of LOGPALETTE Windows has defined.
constexpr WORD LogicalPaletteVersion = 0x300;

} // namespace

extern "C" HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // A logical palette must carry the one defined version and at least one entry.
    if (palette == nullptr || palette->palVersion != LogicalPaletteVersion || palette->palNumEntries == 0) {
        return nullptr;
    }
    try {
        auto object = std::make_shared<GdiObject>(std::in_place_type<GdiPalette>);
        std::vector<PALETTEENTRY>& entries = std::get<GdiPalette>(*object).entries;
        // palNumEntries entries are read from palPalEntry and copied, so the palette no longer
        // depends on the caller's memory.
        entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
        return static_cast<HPALETTE>(GdiObjectRegistry::instance().add(std::move(object)));
    } catch (...) {
        return nullptr;
    }
}

extern "C" UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries)
{
    const std::shared_ptr<const GdiPalette> palette = GdiObjectRegistry::instance().findAs<GdiPalette>(handle);
    if (palette == nullptr) {
        return 0;
    }
    const auto size = static_cast<UINT>(palette->entries.size());
    // A NULL buffer asks for the total number of entries.
    if (entries == nullptr) {
        return size;
    }
    if (start >= size) {
        return 0;
    }
    // The count is clipped to the entries that remain; for example, 16 entries, start 10 and count
    // 10 copy 6.
    const UINT copied = std::min(count, size - start);
    std::memcpy(entries, palette->entries.data() + start, copied * sizeof(PALETTEENTRY));
    return copied;
}
