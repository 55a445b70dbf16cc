/*
 * Keeps an image's property items as owned copies and lays them out in the flat buffers the
 * interface hands back. Checked input goes through set(const PropertyItem&), which validates the
 * type and length, bounds the size of the whole record and copies the value bytes. It then passes
 * the copy to the unchecked set, which replaces the item with the same id in place or appends it.
 * itemBytes and totalBytes size the buffers that writeItem and writeAll then fill, so a buffer
 * must be sized by the matching method before it is written.
 */
#include "image/property_items.h"

#include "core/failure.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

namespace {

// Sizes are reported as UINTs, so all records and values together are capped at the largest UINT.
constexpr std::uint64_t MaximumTotalBytes = std::numeric_limits<UINT>::max();

// A record in the flat layout is one PropertyItem followed by its value bytes; for example, a
// Short value of 3 elements adds 6 bytes to sizeof(PropertyItem).
std::uint64_t wholeBytes(const StoredProperty& property)
{
    return sizeof(PropertyItem) + std::uint64_t{property.value.size()};
}

} // namespace

std::size_t PropertyItems::elementBytes(WORD type)
{
    switch (type) {
    case PropertyTagTypeByte:
    case PropertyTagTypeASCII:
    case PropertyTagTypeUndefined:
        return 1;
    case PropertyTagTypeShort:
        return 2;
    case PropertyTagTypeLong:
    case PropertyTagTypeSLONG:
        return 4;
    case PropertyTagTypeRational:
    case PropertyTagTypeSRational:
        return 8;
    default:
        return 0;
    }
}

GpStatus PropertyItems::set(const PropertyItem& item)
{
    const std::size_t element = elementBytes(item.type);
    // A zero length passes with a null value; a Rational of length 12 fails because 12 % 8 is 4.
    if (element == 0 || item.length % element != 0 || (item.length != 0 && !item.value))
        return fail(InvalidParameter);
    // The sizes the interface reports are UINTs, so the whole record must
    // stay countable with the new item in place of any it replaces.
    std::uint64_t total = sizeof(PropertyItem) + std::uint64_t{item.length};
    // The item being replaced is skipped, so its old size never counts against the new value.
    for (const StoredProperty& property : items_) {
        if (property.id != item.id)
            total += wholeBytes(property);
    }
    if (total > MaximumTotalBytes)
        return fail(InvalidParameter);

    StoredProperty copy{item.id, item.type, {}};
    const auto* bytes = static_cast<const std::uint8_t*>(item.value);
    copy.value.assign(bytes, bytes + item.length);
    set(std::move(copy));
    return Ok;
}

void PropertyItems::set(StoredProperty property)
{
    auto found = std::find_if(
        items_.begin(), items_.end(), [&](const StoredProperty& existing) { return existing.id == property.id; });
    if (found != items_.end())
        *found = std::move(property);
    else
        items_.push_back(std::move(property));
}

GpStatus PropertyItems::remove(PROPID id)
{
    auto found =
        std::find_if(items_.begin(), items_.end(), [&](const StoredProperty& existing) { return existing.id == id; });
    if (found == items_.end())
        return fail(PropertyNotFound);
    items_.erase(found);
    return Ok;
}

const StoredProperty* PropertyItems::find(PROPID id) const
{
    auto found =
        std::find_if(items_.begin(), items_.end(), [&](const StoredProperty& existing) { return existing.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

std::uint64_t PropertyItems::itemBytes(const StoredProperty& property)
{
    return wholeBytes(property);
}

std::uint64_t PropertyItems::totalBytes() const
{
    std::uint64_t total = 0;
    for (const StoredProperty& property : items_)
        total += wholeBytes(property);
    return total;
}

void PropertyItems::writeItem(const StoredProperty& property, PropertyItem* buffer)
{
    // The value goes directly after the single record, which is why the buffer must be exactly
    // itemBytes long.
    auto* values = reinterpret_cast<std::uint8_t*>(buffer + 1);
    buffer->id = property.id;
    buffer->length = static_cast<ULONG>(property.value.size());
    buffer->type = property.type;
    buffer->value = property.value.empty() ? nullptr : values;
    if (!property.value.empty())
        std::memcpy(values, property.value.data(), property.value.size());
}

void PropertyItems::writeAll(PropertyItem* buffer) const
{
    // Values start after all the records and are packed in item order, so an empty value takes no
    // room and gets a null pointer.
    auto* values = reinterpret_cast<std::uint8_t*>(buffer + items_.size());
    for (std::size_t index = 0; index < items_.size(); ++index) {
        const StoredProperty& property = items_[index];
        PropertyItem& record = buffer[index];
        record.id = property.id;
        record.length = static_cast<ULONG>(property.value.size());
        record.type = property.type;
        record.value = property.value.empty() ? nullptr : values;
        if (!property.value.empty())
            std::memcpy(values, property.value.data(), property.value.size());
        values += property.value.size();
    }
}

} // namespace engine
