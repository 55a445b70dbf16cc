#pragma once

// JPEG files for the decoder tests, written by libjpeg itself so that what
// the engine reads does not depend on the engine's own encoder.

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace raster_test {

// One compression from start to end: the constructor sets libjpeg's
// defaults for the size and colour space, the test adjusts `info` (quality,
// sampling, density, progression), start() begins the file (markers may
// follow), finish() writes the rows and returns the file.
class JpegFileWriter {
public:
    JpegFileWriter(int width, int height, int components, J_COLOR_SPACE space)
    {
        info.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &memory_, &size_);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = components;
        info.in_color_space = space;
        jpeg_set_defaults(&info);
    }
    ~JpegFileWriter()
    {
        jpeg_destroy_compress(&info);
        std::free(memory_);
    }
    JpegFileWriter(const JpegFileWriter&) = delete;
    JpegFileWriter& operator=(const JpegFileWriter&) = delete;

    // Every component sampled at full resolution, so that each 8x8 block of
    // one colour decodes to within a step or two of it.
    void withoutSubsampling()
    {
        for (int component = 0; component < info.num_components; ++component) {
            info.comp_info[component].h_samp_factor = 1;
            info.comp_info[component].v_samp_factor = 1;
        }
    }

    void start() { jpeg_start_compress(&info, TRUE); }

    // Writes row y as `row(y)` gives its samples, and the end of the file.
    std::vector<std::uint8_t> finish(const std::function<const JSAMPLE*(int)>& row)
    {
        while (info.next_scanline < info.image_height) {
            JSAMPROW pointer = const_cast<JSAMPROW>(row(static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &pointer, 1);
        }
        jpeg_finish_compress(&info);
        return std::vector<std::uint8_t>(memory_, memory_ + size_);
    }

    jpeg_compress_struct info{};

private:
    jpeg_error_mgr errors_{};
    unsigned char* memory_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace raster_test
