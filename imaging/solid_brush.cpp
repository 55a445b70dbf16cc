/*
 * Wraps a platform solid brush: each method is one routine-table call through the status kit,
 * which records its status in LastStatus.
 */
#include "solid_brush.h"

#include "gdiplus_binding.h"

namespace quillory {

SolidBrush::~SolidBrush()
{
    Delete();
}

void SolidBrush::SetClassHandle(Handle handle)
{
    ClassHandle = handle;
    // Keeps SolidFillHandle equal to ClassHandle, because colour calls use the former while Delete
    // uses the latter.
    SetSubclassHandle(ClassHandle);
}

void SolidBrush::SetSubclassHandle(Handle handle)
{
    SolidFillHandle = handle;
}

bool SolidBrush::Delete()
{
    return ReleaseFrom(*this, ClassHandle, Flat().GdipDeleteBrush);
}

bool SolidBrush::Create(std::uint32_t color)
{
    return CreateInto(*this, SolidFillHandle, Flat().GdipCreateSolidFill, color);
}

bool SolidBrush::SetColor(std::uint32_t color)
{
    return Act(Flat().GdipSetSolidFillColor, SolidFillHandle, color);
}

std::uint32_t SolidBrush::GetColor() const
{
    return Get(Flat().GdipGetSolidFillColor, SolidFillHandle);
}

} // namespace quillory
