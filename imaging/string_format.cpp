/*
 * Wraps a platform string format: each method makes one routine-table call on ClassHandle and
 * records its status in LastStatus.
 */
#include "string_format.h"

#include "gdiplus_binding.h"

namespace quillory {

StringFormat::~StringFormat()
{
    Delete();
}

bool StringFormat::Delete()
{
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteStringFormat);
}

bool StringFormat::Create(std::int32_t flags, std::int32_t language)
{
    // Only the low 16 bits of language reach the platform, so 0x10409 arrives as 0x0409.
    return CreateInto(*this, ClassHandle, Flat().GdipCreateStringFormat, flags, static_cast<LANGID>(language));
}

bool StringFormat::SetAlign(std::int32_t alignment)
{
    return Act(Flat().GdipSetStringFormatAlign, ClassHandle, alignment);
}

bool StringFormat::SetLineAlign(std::int32_t alignment)
{
    return Act(Flat().GdipSetStringFormatLineAlign, ClassHandle, alignment);
}

} // namespace quillory
