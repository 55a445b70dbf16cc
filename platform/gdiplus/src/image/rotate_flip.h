#pragma once

// Turning and mirroring whole images by the interface's RotateFlipType:
// quarter turns clockwise, then an optional mirror of the columns. Pixels
// are moved as the bits their format gives them, so the turn is exact for
// every format the engine stores, indexed ones included (an index moves
// with its pixel and the palette stays as it is).

#include <gdiplus/flat_types.h>

#include <memory>

namespace engine {

class Bitmap;
class PixelSurface;

// Whether `type` (a member of RotateFlipType) turns by a quarter or three
// quarters, exchanging the image's width and height.
bool exchangesAxes(RotateFlipType type);

// A new surface of `source`'s format holding its pixels turned by `type`, a
// member of RotateFlipType; `source` is only read. OutOfMemory when the new
// pixels cannot be allocated, leaving `result` as it was.
GpStatus rotateFlipPixels(PixelSurface& source, RotateFlipType type, std::shared_ptr<PixelSurface>& result);

// Turns `bitmap` by `type`: new pixels in the same format, and the two
// resolutions exchanged with the axes. InvalidParameter for a value outside
// RotateFlipType, WrongState while the bitmap is locked; a failure leaves
// the bitmap as it was. A caller's memory
// the bitmap was made over is not written: the turned pixels are the
// bitmap's own from then on. Drawing contexts already open on the bitmap
// keep drawing on the pixels as they were before the turn.
GpStatus rotateFlip(Bitmap& bitmap, RotateFlipType type);

} // namespace engine
