#pragma once

#include <tiffio.h>

#include <cstdarg>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A libtiff handle over a file held in memory, closed on every path.
// libtiff's errors and warnings are kept on the handle instead of being
// printed, so a malformed file costs nothing but a status.
class TiffHandle {
public:
    // Opens `file` for reading; tiff() is null when libtiff refuses its
    // header. The bytes must outlive the handle; nothing reads past them.
    explicit TiffHandle(std::span<const std::uint8_t> file);
    // Opens an empty file for writing into `output`, which must outlive the
    // handle and receives the whole file once finish() succeeds.
    explicit TiffHandle(std::vector<std::uint8_t>& output);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* tiff() const { return tiff_; }
    // Whether libtiff has reported an error since the handle was opened.
    bool failed() const { return failed_; }
    // Writes what is pending and closes the handle; false when libtiff
    // reported an error at any point.
    bool finish();

private:
    // The bytes libtiff sees and where it is in them. Reading never goes
    // past `input`; writing grows `output`.
    struct Memory {
        std::span<const std::uint8_t> input;
        std::vector<std::uint8_t>* output = nullptr;
        std::uint64_t position = 0;
        bool* failed = nullptr;
    };

    static tmsize_t read(thandle_t memory, void* target, tmsize_t count);
    static tmsize_t write(thandle_t memory, void* source, tmsize_t count);
    static toff_t seek(thandle_t memory, toff_t offset, int whence);
    static int close(thandle_t memory);
    static toff_t size(thandle_t memory);
    static int map(thandle_t memory, void** base, toff_t* size);
    static void unmap(thandle_t memory, void* base, toff_t size);
    static int recordError(TIFF* tiff, void* userData, const char* module, const char* format, va_list arguments);
    static int ignoreWarning(TIFF* tiff, void* userData, const char* module, const char* format, va_list arguments);

    void open(const char* mode);

    Memory memory_;
    TIFF* tiff_ = nullptr;
    bool failed_ = false;
};

} // namespace engine
