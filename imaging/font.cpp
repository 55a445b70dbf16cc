#include "font.h"

#include "font_family.h"
#include "gdiplus_binding.h"

namespace quillory {

Font::~Font()
{
    Delete();
}

bool Font::Delete()
{
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteFont);
}

bool Font::CreateFromFamilyName(const std::string& familyName, float emSize, std::int32_t style, std::int32_t unit)
{
    // No collection is given, so the name is looked up among the installed
    // fonts.
    FontFamily family;
    family.CreateFromName(familyName);
    const bool created =
        CreateInto(*this, ClassHandle, Flat().GdipCreateFont, family.GetNativeHandle(), emSize, style, unit);
    const GpStatus status = LastStatus;

    // The family is ours to release; its status is not the answer.
    family.Delete();
    StoreStatus(status);
    return created;
}

} // namespace quillory
