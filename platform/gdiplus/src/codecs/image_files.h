#pragma once

// Image files in and out: the work behind the loading and saving routines,
// from reading the encoded bytes to handing a decoded bitmap back, and from
// choosing an encoder to the last byte written.

#include "image/bitmap.h"

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

// Decodes the bytes of `stream` from its current position to its end. The
// bitmap is decoded at once, so it never reads the stream again and stays
// valid whatever the caller does with the stream afterwards.
// InvalidParameter for a null stream; OutOfMemory for data no decoder
// recognises (empty data included), the interface's status for data it
// cannot make an image from; NotImplemented for a format whose decoder is
// not written yet; otherwise the reader's or decoder's failure. On failure
// `result` is left as it was.
GpStatus loadImage(IStream* stream, std::unique_ptr<Bitmap>& result);

// The same for the file named `filename` (NUL-terminated UTF-16):
// InvalidParameter for a null name or one that is not valid UTF-16,
// FileNotFound, AccessDenied, as the file system answers.
GpStatus loadImage(const WCHAR* filename, std::unique_ptr<Bitmap>& result);

// Encodes `image` with the encoder whose class id is `encoder`, from the
// stream's current position, following the caller's encoder `parameters`
// (null: the encoder's defaults; an encoder that takes none ignores them). InvalidParameter for a null stream or class
// id or a class id no encoder has; NotImplemented for an encoder or an image kind not written yet; otherwise the
// encoder's or stream's failure.
GpStatus saveImage(Image& image, IStream* stream, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

// The same into a new file named `filename`, replacing one of that name.
GpStatus saveImage(
    Image& image, const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

} // namespace engine
