#include "bitmap.h"

#include "gdiplus_binding.h"

namespace quillory {

Bitmap::~Bitmap()
{
    Dispose();
}

void Bitmap::SetSubclassHandle(Handle handle)
{
    BitmapHandle = handle;
}

bool Bitmap::Dispose()
{
    if (!BitmapHandle)
        return false;
    LoadStream.Close();
    return ReleaseFrom(*this, BitmapHandle, Flat().GdipDisposeImage);
}

bool Bitmap::Create(std::int32_t width, std::int32_t height, PixelFormat format)
{
    // Stride 0 and no memory: the platform allocates the pixels itself.
    return CreateInto(*this, BitmapHandle, Flat().GdipCreateBitmapFromScan0, width, height, 0, format, nullptr);
}

} // namespace quillory
