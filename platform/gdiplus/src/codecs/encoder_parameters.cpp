#include "codecs/encoder_parameters.h"

#include "codecs/codec_table.h"
#include "core/failure.h"
#include "image/image_format_ids.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The alignment of one element of a value array of `type`.
std::size_t elementAlignment(ULONG type)
{
    switch (type) {
    case EncoderParameterValueTypeShort:
        return alignof(std::uint16_t);
    case EncoderParameterValueTypeLong:
    case EncoderParameterValueTypeRational:
    case EncoderParameterValueTypeLongRange:
    case EncoderParameterValueTypeRationalRange:
        return alignof(std::uint32_t);
    case EncoderParameterValueTypePointer:
        return alignof(void*);
    default: // bytes, ASCII text, undefined data
        return 1;
    }
}

std::size_t alignUp(std::size_t offset, std::size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

// Where the value arrays start: right after the entries.
std::size_t valuesOffset(std::size_t count)
{
    return offsetof(EncoderParameters, Parameter) + count * sizeof(EncoderParameter);
}

} // namespace

GpStatus encoderParameterList(const CLSID* encoder, std::span<const ParameterDescription>& list)
{
    if (!encoder)
        return fail(InvalidParameter);
    const Codec* codec = findEncoder(*encoder);
    if (!codec)
        return fail(InvalidParameter);
    if (!codec->parameterList)
        return fail(NotImplemented);
    list = codec->parameterList();
    return Ok;
}

// The block is sized as the platform sizes it: the record as declared (with
// its one entry) plus an entry for each parameter plus the values. That
// leaves one entry's bytes spare after the values, which keeps the 32-bit
// figures the platform documents; the alignment padding of value arrays
// comes out of that spare room while it lasts.
std::size_t parameterListBytes(std::span<const ParameterDescription> list)
{
    std::size_t end = valuesOffset(list.size());
    std::size_t values = 0;
    for (const ParameterDescription& parameter : list) {
        end = alignUp(end, elementAlignment(parameter.type)) + parameter.values.size();
        values += parameter.values.size();
    }
    const std::size_t documented = sizeof(EncoderParameters) + list.size() * sizeof(EncoderParameter) + values;
    return std::max(end, documented);
}

void writeParameterList(std::span<const ParameterDescription> list, EncoderParameters* buffer)
{
    auto* block = reinterpret_cast<std::uint8_t*>(buffer);
    const std::size_t bytes = parameterListBytes(list);
    std::memset(block, 0, bytes);
    buffer->Count = static_cast<UINT>(list.size());
    // The entries run past the one the record declares.
    EncoderParameter* entries = buffer->Parameter;
    std::size_t offset = valuesOffset(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        const ParameterDescription& description = list[index];
        offset = alignUp(offset, elementAlignment(description.type));
        EncoderParameter& entry = entries[index];
        entry.Guid = description.category;
        entry.NumberOfValues = description.numberOfValues;
        entry.Type = description.type;
        // An entry without values points at where they would be, inside
        // the block, rather than nowhere.
        entry.Value = block + offset;
        if (!description.values.empty())
            std::memcpy(block + offset, description.values.data(), description.values.size());
        offset += description.values.size();
    }
}

const EncoderParameter* findParameter(const EncoderParameters* parameters, const GUID& category)
{
    if (!parameters)
        return nullptr;
    const EncoderParameter* entries = parameters->Parameter;
    const EncoderParameter* found = nullptr;
    for (UINT index = 0; index < parameters->Count; ++index) {
        if (sameGuid(entries[index].Guid, category))
            found = &entries[index];
    }
    return found;
}

GpStatus singleLong(const EncoderParameter& parameter, std::uint32_t& value)
{
    if (parameter.Type != EncoderParameterValueTypeLong || parameter.NumberOfValues != 1 || !parameter.Value)
        return fail(InvalidParameter);
    std::memcpy(&value, parameter.Value, sizeof value);
    return Ok;
}

} // namespace engine
