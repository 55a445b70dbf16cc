// Icons and cursors: made from a mask and an optional colour bitmap, which
// the icon copies, and taken apart again into fresh copies.
#include "gdi_bitmaps.h"

#include "win32/win32.h"

using quillory::win32::CopyBitmap;
using quillory::win32::GdiBitmap;
using quillory::win32::GdiIcon;
using quillory::win32::GdiObject;
using quillory::win32::GdiObjectRegistry;

extern "C" HICON CreateIconIndirect(const ICONINFO* info)
{
    if (info == nullptr) {
        return nullptr;
    }
    GdiObjectRegistry& registry = GdiObjectRegistry::instance();
    const std::shared_ptr<const GdiBitmap> mask = registry.findAs<GdiBitmap>(info->hbmMask);
    const std::shared_ptr<const GdiBitmap> colour =
        info->hbmColor == nullptr ? nullptr : registry.findAs<GdiBitmap>(info->hbmColor);
    if (mask == nullptr || (info->hbmColor != nullptr && colour == nullptr)) {
        return nullptr;
    }
    // A colour icon's mask covers its colour bitmap exactly; a monochrome
    // icon's mask holds the AND half above the XOR half, so its height is even.
    if (colour != nullptr ? mask->width != colour->width || mask->height != colour->height : mask->height % 2 != 0) {
        return nullptr;
    }
    try {
        auto object = std::make_shared<GdiObject>(std::in_place_type<GdiIcon>);
        GdiIcon& icon = std::get<GdiIcon>(*object);
        icon.isIcon = info->fIcon ? TRUE : FALSE;
        // An icon's hot spot is always its centre; only a cursor's is given.
        const LONG height = colour != nullptr ? colour->height : mask->height / 2;
        icon.hotspotX = icon.isIcon ? static_cast<DWORD>(mask->width / 2) : info->xHotspot;
        icon.hotspotY = icon.isIcon ? static_cast<DWORD>(height / 2) : info->yHotspot;
        const std::shared_ptr<GdiObject> maskCopy = CopyBitmap(*mask);
        icon.mask = std::shared_ptr<const GdiBitmap>(maskCopy, &std::get<GdiBitmap>(*maskCopy));
        if (colour != nullptr) {
            const std::shared_ptr<GdiObject> colourCopy = CopyBitmap(*colour);
            icon.colour = std::shared_ptr<const GdiBitmap>(colourCopy, &std::get<GdiBitmap>(*colourCopy));
        }
        return static_cast<HICON>(registry.add(std::move(object)));
    } catch (...) {
        return nullptr;
    }
}

extern "C" BOOL GetIconInfo(HICON handle, ICONINFO* info)
{
    GdiObjectRegistry& registry = GdiObjectRegistry::instance();
    const std::shared_ptr<const GdiIcon> icon = registry.findAs<GdiIcon>(handle);
    if (icon == nullptr || info == nullptr) {
        return FALSE;
    }
    void* mask = nullptr;
    try {
        mask = registry.add(CopyBitmap(*icon->mask));
        void* colour = icon->colour == nullptr ? nullptr : registry.add(CopyBitmap(*icon->colour));
        info->fIcon = icon->isIcon;
        info->xHotspot = icon->hotspotX;
        info->yHotspot = icon->hotspotY;
        info->hbmMask = static_cast<HBITMAP>(mask);
        info->hbmColor = static_cast<HBITMAP>(colour);
        return TRUE;
    } catch (...) {
        if (mask != nullptr) {
            registry.removeAs<GdiBitmap>(mask);
        }
        return FALSE;
    }
}

extern "C" BOOL DestroyIcon(HICON handle)
{
    return GdiObjectRegistry::instance().removeAs<GdiIcon>(handle) ? TRUE : FALSE;
}
