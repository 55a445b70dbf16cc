// String formats at the boundary.

#include "core/boundary.h"
#include "text/string_format.h"

#include <gdiplus/flat_api.h>

using engine::StringFormat;

// Each call gives the caller a new StringFormat built from `formatAttributes` and `language`,
// returned through `format` by engine::create.
GpStatus GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat** format)
{
    return engine::create(format, [&] { return std::make_unique<StringFormat>(formatAttributes, language); });
}

// Each call hands out a format of its own: a caller that changes or deletes
// it affects no one else.
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format)
{
    return engine::create(format, [] { return std::make_unique<StringFormat>(StringFormat::genericDefault()); });
}

// Like the generic default, each call builds a new StringFormat copied from
// StringFormat::genericTypographic(), so no two callers share one.
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format)
{
    return engine::create(format, [] { return std::make_unique<StringFormat>(StringFormat::genericTypographic()); });
}

// The handle is deleted as a StringFormat, the type every creator and the clone in this file hand
// out.
GpStatus GdipDeleteStringFormat(GpStringFormat* format)
{
    return engine::deleteObject<StringFormat>(format);
}

GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** newFormat)
{
    return engine::cloneObject<StringFormat>(format, newFormat);
}

// The flags go through setProperty as one INT, unlike the two alignments below.
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, INT flags)
{
    return engine::setProperty<StringFormat>(format, flags, &StringFormat::setFlags);
}

GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags)
{
    return engine::getProperty<StringFormat>(format, flags, &StringFormat::flags);
}

// Alignment goes through setChoice, parameterised by the StringAlignment enumeration, instead of
// setProperty as the flags do.
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align)
{
    return engine::setChoice<StringFormat, engine::enumeration::StringAlignment>(
        format, align, &StringFormat::setAlignment);
}

GpStatus GdipGetStringFormatAlign(const GpStringFormat* format, StringAlignment* align)
{
    return engine::getProperty<StringFormat>(format, align, &StringFormat::alignment);
}

// Line alignment, the placement across lines in the layout box, takes the same enumeration and the
// same route as horizontal alignment.
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align)
{
    return engine::setChoice<StringFormat, engine::enumeration::StringAlignment>(
        format, align, &StringFormat::setLineAlignment);
}

GpStatus GdipGetStringFormatLineAlign(const GpStringFormat* format, StringAlignment* align)
{
    return engine::getProperty<StringFormat>(format, align, &StringFormat::lineAlignment);
}
