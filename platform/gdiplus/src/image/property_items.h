#pragma once

#include <gdiplus/flat_types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// One property item as an image keeps it: its tag, its type code and its
// value bytes, elements in little-endian order as the interface hands them out.
struct StoredProperty {
    PROPID id = 0;
    WORD type = 0;
    std::vector<std::uint8_t> value;
};

// The property items of one image, in the order they were added (a decoder
// adds them in file order). Ids are unique: setting an id already present
// replaces its item in place.
class PropertyItems {
public:
    // The bytes one element of `type` takes, or 0 for a code that is not a
    // property type.
    static std::size_t elementBytes(WORD type);

    // Checks `item` and adds it or replaces the item of its id with a copy.
    // InvalidParameter for a type that is not one, a length that is not a
    // whole number of elements, a value missing for a nonzero length, or an
    // item that would make the record of all items larger than a UINT can
    // count; nothing changes then.
    GpStatus set(const PropertyItem& item);
    // Adds or replaces without the size checks of `set`, for decoders whose
    // values come whole from their library.
    void set(StoredProperty property);
    // PropertyNotFound when no item has `id`.
    GpStatus remove(PROPID id);

    const StoredProperty* find(PROPID id) const;
    std::span<const StoredProperty> items() const { return items_; }
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Bytes of the buffer GdipGetPropertyItem fills for `property`: the record
    // followed by its value.
    static std::uint64_t itemBytes(const StoredProperty& property);
    // Bytes of the buffer GdipGetAllPropertyItems fills: every record, then
    // every value. Items added by `set(const PropertyItem&)` keep it within
    // a UINT; a caller reporting it checks that all the same.
    std::uint64_t totalBytes() const;

    // Writes `property` into a buffer of exactly itemBytes(property) bytes,
    // its value pointer pointing just after the record.
    static void writeItem(const StoredProperty& property, PropertyItem* buffer);
    // Writes every item into a buffer of exactly totalBytes() bytes: the
    // records in order, then their values in the same order.
    void writeAll(PropertyItem* buffer) const;

private:
    std::vector<StoredProperty> items_;
};

} // namespace engine
