/*
 * Wraps a family record from the process-wide font cache's catalog in a caller-owned FontFamily.
 * find and generic both pass through adopt, which turns a null record into FontFamilyNotFound.
 * clone copies only the record pointer, so every copy shares one record, and loading faces is left
 * to the cache.
 */
#include "text/font_family.h"

#include "core/failure.h"
#include "text/font_cache.h"

#include <algorithm>

namespace engine {

namespace {

GpStatus adopt(std::shared_ptr<const text::FamilyRecord> record, std::unique_ptr<FontFamily>& made)
{
    // A null record means the catalog had no match; `made` keeps whatever it held.
    if (!record)
        return fail(FontFamilyNotFound);
    made = std::make_unique<FontFamily>(std::move(record));
    return Ok;
}

} // namespace

GpStatus FontFamily::find(std::u16string_view name, std::unique_ptr<FontFamily>& made)
{
    return adopt(text::FontCache::instance().catalog().find(name), made);
}

GpStatus FontFamily::generic(INT which, std::unique_ptr<FontFamily>& made)
{
    return adopt(text::FontCache::instance().catalog().generic(which), made);
}

GpStatus FontFamily::clone(std::unique_ptr<FontFamily>& copy) const
{
    copy = std::make_unique<FontFamily>(record_);
    return Ok;
}

bool FontFamily::hasStyle(INT style) const
{
    return record_->faceFor(style) != nullptr;
}

GpStatus FontFamily::face(INT style, std::shared_ptr<text::FontFace>& face) const
{
    return text::FontCache::instance().faceForStyle(*record_, style, face);
}

void FontFamily::copyName(WCHAR* name) const
{
    const std::u16string& familyName = record_->nameUtf16();
    // The count leaves room for the terminator: with the Win32 LF_FACESIZE of 32, a 40-unit name
    // keeps 31 units and the NUL lands at index 31.
    const std::size_t count = std::min<std::size_t>(familyName.size(), LF_FACESIZE - 1);
    std::copy_n(familyName.begin(), count, name);
    name[count] = 0;
}

} // namespace engine
