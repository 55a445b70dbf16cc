#pragma once

#include "core/object.h"
#include "text/family_record.h"
#include "text/font_face.h"

#include <gdiplus/flat_types.h>

#include <memory>
#include <string_view>

namespace engine {

// A font family handed to a caller. It only points at the shared record of
// the installed family, so deleting it leaves fonts made from it intact.
class FontFamily : public Object {
public:
    explicit FontFamily(std::shared_ptr<const text::FamilyRecord> record)
        : record_(std::move(record))
    {
    }

    // The installed family named `name` (see FontCatalog::find);
    // FontFamilyNotFound when there is none, leaving `made` alone.
    static GpStatus find(std::u16string_view name, std::unique_ptr<FontFamily>& made);

    // The default family for `which`, a GenericFontFamily member;
    // FontFamilyNotFound when no font is installed, leaving `made` alone.
    static GpStatus generic(INT which, std::unique_ptr<FontFamily>& made);

    // Another object for the same family.
    GpStatus clone(std::unique_ptr<FontFamily>& copy) const;

    const std::shared_ptr<const text::FamilyRecord>& record() const { return record_; }

    // Whether the family has a face that draws `style` (FontStyle bits).
    bool hasStyle(INT style) const;

    // The loaded face that draws `style`; FontStyleNotFound when the family
    // has none, GenericError when it cannot be loaded. `face` is left as it
    // was on failure.
    GpStatus face(INT style, std::shared_ptr<text::FontFace>& face) const;

    // Writes the family's name and a terminating NUL to `name`, which holds
    // LF_FACESIZE units; a longer name is cut so that the terminator fits.
    void copyName(WCHAR* name) const;

private:
    std::shared_ptr<const text::FamilyRecord> record_;
};

} // namespace engine
