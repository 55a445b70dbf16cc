#pragma once

// Owners of the Windows objects the engine makes or is handed while it
// converts to and from GDI bitmaps, so that no failure part-way leaks one.

#include <win32/win32.h>

namespace engine {

class GdiObjectOwner {
public:
    explicit GdiObjectOwner(HGDIOBJ object = nullptr) : object_(object) { }
    GdiObjectOwner(const GdiObjectOwner&) = delete;
    GdiObjectOwner& operator=(const GdiObjectOwner&) = delete;
    ~GdiObjectOwner()
    {
        if (object_)
            DeleteObject(object_);
    }

    HGDIOBJ get() const { return object_; }
    // Gives the object up to the caller, who deletes it from then on.
    HGDIOBJ release()
    {
        HGDIOBJ object = object_;
        object_ = nullptr;
        return object;
    }

private:
    HGDIOBJ object_;
};

// A screen device context, for the routines that read bitmaps through one.
class ScreenContext {
public:
    ScreenContext() : context_(GetDC(nullptr)) { }
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;
    ~ScreenContext()
    {
        if (context_)
            ReleaseDC(nullptr, context_);
    }

    HDC get() const { return context_; }

private:
    HDC context_;
};

} // namespace engine
