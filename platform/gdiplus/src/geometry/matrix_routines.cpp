// The flat routines of matrices.

#include "core/boundary.h"
#include "geometry/matrix.h"

#include <gdiplus/flat_api.h>

GpStatus GdipCreateMatrix(GpMatrix** matrix)
{
    return engine::create(matrix, [] { return std::make_unique<engine::Matrix>(); });
}

GpStatus GdipDeleteMatrix(GpMatrix* matrix)
{
    return engine::deleteObject<engine::Matrix>(matrix);
}
