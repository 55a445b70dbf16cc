// Exif blocks from arbitrary bytes: each input is an APP1 payload as a JPEG
// file would carry it. Its entries become property items, which must all be
// well formed; the items are written back as a block, which must fit one
// segment, and that block read again must give items for the same ids.

#include "fuzz_support.h"

#include "codecs/exif_properties.h"

#include <string>

namespace {

using quillory::fuzz::Expect;

void checkWellFormed(const engine::PropertyItems& items)
{
    for (const engine::StoredProperty& property : items.items()) {
        const std::size_t element = engine::PropertyItems::elementBytes(property.type);
        Expect(element != 0, "an item of type " + std::to_string(property.type));
        Expect(property.value.size() % element == 0, "an item whose length is not whole elements");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::PropertyItems items;
    engine::readExifProperties({data, size}, items);
    checkWellFormed(items);

    std::vector<std::uint8_t> block;
    engine::writeExifBlock(items, block);
    Expect(block.size() <= 65533, "a block larger than one segment");
    engine::PropertyItems again;
    engine::readExifProperties(block, again);
    checkWellFormed(again);
    for (const engine::StoredProperty& property : again.items())
        Expect(items.find(property.id) != nullptr, "an item the block read first did not have");
    return 0;
}
