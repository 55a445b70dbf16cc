#pragma once

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

class Bitmap;

// The pages of a file an image was decoded from, for a format that holds
// several (TIFF). The source keeps the file's bytes, not the pages' pixels:
// a page is decoded only when it is selected, reading that page's data.
class PageSource {
public:
    virtual ~PageSource() = default;

    // How many pages the file holds; at least 2.
    virtual UINT count() const = 0;

    // Decodes page `index` (below count()) as a bitmap of its own; the
    // decoder's failure status otherwise, leaving `result` as it was.
    virtual GpStatus decode(UINT index, std::unique_ptr<Bitmap>& result) const = 0;
};

} // namespace engine
