#pragma once

#include "win32/win32_types.h"

namespace quillory::win32 {

// Whether `dc` is a screen device context GetDC handed out and ReleaseDC
// has not taken back.
bool IsScreenDeviceContext(HDC dc);

} // namespace quillory::win32
