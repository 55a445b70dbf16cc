// The flat routines of codecs: the encoder list.

#include "codecs/codec_list.h"
#include "codecs/codec_table.h"
#include "core/boundary.h"

#include <gdiplus/flat_api.h>

#include <vector>

using engine::Codec;
using engine::codecListBytes;
using engine::encoders;
using engine::fail;
using engine::guarded;
using engine::refuse;
using engine::writeCodecList;

GpStatus GdipGetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    return guarded([&]() -> GpStatus {
        if (!numEncoders || !size)
            return refuse();
        const std::vector<const Codec*> list = encoders();
        *numEncoders = static_cast<UINT>(list.size());
        *size = static_cast<UINT>(codecListBytes(list));
        return Ok;
    });
}

GpStatus GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoderList)
{
    return guarded([&]() -> GpStatus {
        const std::vector<const Codec*> list = encoders();
        // The caller must pass exactly what the size routine reported, and
        // somewhere to put it; the platform answers both mistakes alike.
        if (!encoderList || numEncoders != list.size() || size != codecListBytes(list))
            return fail(GenericError);
        writeCodecList(list, encoderList);
        return Ok;
    });
}
