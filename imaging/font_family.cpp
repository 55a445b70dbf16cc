/*
 * Makes a platform font family from a name, searching `collection` when one is given or the
 * installed fonts otherwise, and releases it; the name is widened to UTF-16 only for the call.
 */
#include "font_family.h"

#include "conversions.h"
#include "gdiplus_binding.h"

namespace quillory {

bool FontFamily::Delete()
{
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteFontFamily);
}

bool FontFamily::CreateFromName(const std::string& name, const ImagingObject* collection)
{
    // The converted name lives only for the call.
    const Bytes wide = AnsiToWide(name);
    return CreateInto(*this, ClassHandle, Flat().GdipCreateFontFamilyFromName, WideText(wide),
        collection ? collection->GetNativeHandle() : nullptr);
}

} // namespace quillory
