#pragma once

#include <gdiplus/flat_types.h>

namespace engine {

class Bitmap;

// The property items that carry a picture's colour profile: the ICC profile
// itself (Undefined bytes) and its name (ASCII).
inline constexpr PROPID IccProfileTag = 0x8773;
inline constexpr PROPID IccProfileDescriptorTag = 0x0302;

// Converts the pixels of a decoded bitmap from the colour space its ICC
// profile property (IccProfileTag) describes into sRGB, in place, through
// Little CMS. RGB profiles transform the colour channels, grey profiles the
// grey levels; alpha is kept. An indexed bitmap converts its palette. After
// a conversion the profile and its name are removed from the property
// items, as the pixels no longer follow them, so converting twice changes
// nothing the second time.
//
// A bitmap without a profile, or whose profile cannot be used (not a
// profile Little CMS can read, or one for another colour space, such as a
// CMYK profile left on pixels already converted to RGB), is left as it
// is and the answer is Ok: the picture stays viewable as its samples
// stand. WrongState while the bitmap is locked; OutOfMemory when the
// transform's memory cannot be had.
GpStatus convertToSrgb(Bitmap& bitmap);

} // namespace engine
