#pragma once

#include "codecs/frame_writer.h"

namespace engine {

// A TIFF file of several pages through libtiff: each page added becomes one
// directory (TIFFWriteDirectory), written with the Compression and
// ColorDepth parameters given with it as encodeTiffWithParameters reads
// them, and marked as a page of a multi-page file.
std::unique_ptr<FrameWriter> createTiffFrameWriter();

} // namespace engine
