#pragma once

// Encoder parameters both ways: the list an encoder reports of what it
// accepts (one caller block holding the records and their values), and
// reading the parameters a caller passes to a save.

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

namespace encoder_category {
inline constexpr GUID Compression{0xE09D739D, 0xCCD4, 0x44EE, {0x8E, 0xBA, 0x3F, 0xBF, 0x8B, 0xE4, 0xFC, 0x58}};
inline constexpr GUID ColorDepth{0x66087055, 0xAD66, 0x4C7C, {0x9A, 0x18, 0x38, 0xA2, 0x31, 0x0B, 0x83, 0x37}};
inline constexpr GUID ScanMethod{0x3A4E2661, 0x3109, 0x4E56, {0x85, 0x36, 0x42, 0xC1, 0x56, 0xE7, 0xDC, 0xFA}};
inline constexpr GUID Version{0x24D18C76, 0x814A, 0x41A4, {0xBF, 0x53, 0x1C, 0x21, 0x9C, 0xCC, 0xF7, 0x97}};
inline constexpr GUID RenderMethod{0x6D42C53A, 0x229A, 0x4825, {0x8B, 0xB7, 0x5C, 0x99, 0xE2, 0xB9, 0xA8, 0xB8}};
inline constexpr GUID Quality{0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
inline constexpr GUID Transformation{0x8D0EB2D1, 0xA58E, 0x4EA8, {0xAA, 0x14, 0x10, 0x80, 0x74, 0xB7, 0xB6, 0xF9}};
inline constexpr GUID LuminanceTable{0xEDB33BCE, 0x0266, 0x4A77, {0xB9, 0x04, 0x27, 0x21, 0x60, 0x99, 0xE7, 0x17}};
inline constexpr GUID ChrominanceTable{0xF2E455DC, 0x09B3, 0x4316, {0x82, 0x60, 0x67, 0x6A, 0xDA, 0x32, 0x48, 0x1C}};
inline constexpr GUID SaveFlag{0x292266FC, 0xAC40, 0x47BF, {0x8C, 0xFC, 0xA8, 0x5B, 0x89, 0xA6, 0x55, 0xDE}};
} // namespace encoder_category

// One entry of an encoder's parameter list: its category, the element type
// of its values (an EncoderParameterValueType) and the values themselves as
// the bytes the caller's block receives.
struct ParameterDescription {
    GUID category;
    ULONG type;
    ULONG numberOfValues;
    std::span<const std::byte> values;
};

// The parameter list of the encoder whose class id is `encoder`.
// InvalidParameter for a null class id or one no encoder has;
// NotImplemented for an encoder that takes no parameters, which has no
// list to report (its size would not even hold the list's count).
GpStatus encoderParameterList(const CLSID* encoder, std::span<const ParameterDescription>& list);

// Bytes of one caller block holding `list`: the EncoderParameters record
// with its entries, then every entry's values, each array aligned for its
// element type.
std::size_t parameterListBytes(std::span<const ParameterDescription> list);

// Writes `list` into `buffer`, which holds parameterListBytes(list) bytes
// and is aligned for EncoderParameters; every Value points inside it.
void writeParameterList(std::span<const ParameterDescription> list, EncoderParameters* buffer);

// The parameter of `category` among `parameters` (null: none given), or
// null when it is not there. When a category is given more than once the
// last one counts, as each overrides the one before.
const EncoderParameter* findParameter(const EncoderParameters* parameters, const GUID& category);

// The single Long value of `parameter`: InvalidParameter unless it has the
// type Long, exactly one value and a value pointer.
GpStatus singleLong(const EncoderParameter& parameter, std::uint32_t& value);

} // namespace engine
