#pragma once

// Range checks for the interface's enumerations, expanded from the one table
// in gdiplus/enumerations.def. A routine that takes an enumeration asks
// `isMember<enumeration::SmoothingMode>(mode)`, or for a bit set
// `hasOnlyDocumentedBits<enumeration::StringFormatFlags>(flags)`, so the
// accepted values are the table's and never retyped.

#include <gdiplus/flat_types.h>

#include <type_traits>

namespace engine {

// One tag type per enumeration of the table, named as the table names it.
namespace enumeration {
#define QUILLORY_CHOICE(enumeration, name, value) struct enumeration;
#define QUILLORY_FLAG(enumeration, name, value) struct enumeration;
#include <gdiplus/enumerations.def>
#undef QUILLORY_FLAG
#undef QUILLORY_CHOICE
} // namespace enumeration

// Whether `value` is one of the members of the choice enumeration `Tag`.
template <typename Tag> constexpr bool isMember(INT value)
{
#define QUILLORY_CHOICE(enumeration_, name, value_)                                                                   \
    if constexpr (std::is_same_v<Tag, enumeration::enumeration_>) {                                                     \
        if (value == (value_))                                                                                          \
            return true;                                                                                                \
    }
#define QUILLORY_FLAG(enumeration_, name, value_)
#include <gdiplus/enumerations.def>
#undef QUILLORY_FLAG
#undef QUILLORY_CHOICE
    return false;
}

// Every bit some member of the bit set `Tag` names.
template <typename Tag> constexpr UINT documentedBits()
{
    UINT bits = 0;
#define QUILLORY_CHOICE(enumeration_, name, value_)
#define QUILLORY_FLAG(enumeration_, name, value_)                                                                     \
    if constexpr (std::is_same_v<Tag, enumeration::enumeration_>)                                                       \
        bits |= static_cast<UINT>(value_);
#include <gdiplus/enumerations.def>
#undef QUILLORY_FLAG
#undef QUILLORY_CHOICE
    return bits;
}

// Whether `value` sets no bit outside the bit set `Tag`.
template <typename Tag> constexpr bool hasOnlyDocumentedBits(INT value)
{
    static_assert(documentedBits<Tag>() != 0, "not a bit set of the enumeration table");
    return (static_cast<UINT>(value) & ~documentedBits<Tag>()) == 0;
}

} // namespace engine
