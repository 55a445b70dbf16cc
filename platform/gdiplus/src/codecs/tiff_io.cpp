#include "codecs/tiff_io.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// No single block libtiff allocates for us (a strip's or tile's buffer, a
// tag's array) may exceed this: what a real picture needs is well below it,
// and a lying file cannot make libtiff reserve more.
constexpr tmsize_t MostLibraryBlockBytes = tmsize_t{256} << 20;

// Writing positions past this are refused: the engine never writes files
// of 4 GiB.
constexpr std::uint64_t MostOutputBytes = std::uint64_t{1} << 32;

struct OptionsOwner {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~OptionsOwner() { TIFFOpenOptionsFree(options); }
};

} // namespace

TiffHandle::TiffHandle(std::span<const std::uint8_t> file)
{
    memory_.input = file;
    // The bytes are handed to libtiff as a mapped file (see map()): reading
    // tiles through copies is broken in some libtiff releases.
    open("r");
}

TiffHandle::TiffHandle(std::vector<std::uint8_t>& output)
{
    output.clear();
    memory_.output = &output;
    open("wm");
}

TiffHandle::~TiffHandle()
{
    if (tiff_)
        TIFFClose(tiff_);
}

void TiffHandle::open(const char* mode)
{
    memory_.failed = &failed_;
    OptionsOwner owner;
    if (!owner.options) {
        failed_ = true;
        return;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(owner.options, MostLibraryBlockBytes);
    TIFFOpenOptionsSetErrorHandlerExtR(owner.options, recordError, &failed_);
    TIFFOpenOptionsSetWarningHandlerExtR(owner.options, ignoreWarning, nullptr);
    tiff_ = TIFFClientOpenExt("memory", mode, &memory_, read, write, seek, close, size, map, unmap, owner.options);
}

bool TiffHandle::finish()
{
    if (tiff_) {
        TIFFClose(tiff_);
        tiff_ = nullptr;
    }
    return !failed_;
}

tmsize_t TiffHandle::read(thandle_t handle, void* target, tmsize_t count)
{
    auto* memory = static_cast<Memory*>(handle);
    if (count < 0)
        return -1;
    std::span<const std::uint8_t> bytes = memory->input;
    if (memory->output)
        bytes = *memory->output;
    if (memory->position >= bytes.size())
        return 0;
    const std::uint64_t copied =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(count), bytes.size() - memory->position);
    std::memcpy(target, bytes.data() + memory->position, copied);
    memory->position += copied;
    return static_cast<tmsize_t>(copied);
}

tmsize_t TiffHandle::write(thandle_t handle, void* source, tmsize_t count)
{
    auto* memory = static_cast<Memory*>(handle);
    if (!memory->output || count < 0)
        return -1;
    const std::uint64_t end = memory->position + static_cast<std::uint64_t>(count);
    if (end > MostOutputBytes)
        return -1;
    std::vector<std::uint8_t>& output = *memory->output;
    if (output.size() < end)
        output.resize(end);
    std::memcpy(output.data() + memory->position, source, static_cast<std::size_t>(count));
    memory->position = end;
    return count;
}

toff_t TiffHandle::seek(thandle_t handle, toff_t offset, int whence)
{
    auto* memory = static_cast<Memory*>(handle);
    const std::uint64_t end = memory->output ? memory->output->size() : memory->input.size();
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = memory->position;
    else if (whence == SEEK_END)
        base = end;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // A position past the end is allowed, as for any file: reading there
    // gives nothing, writing there grows the file.
    const std::uint64_t position = base + offset;
    if (position < base || position > MostOutputBytes)
        return static_cast<toff_t>(-1);
    memory->position = position;
    return position;
}

int TiffHandle::close(thandle_t)
{
    return 0;
}

toff_t TiffHandle::size(thandle_t handle)
{
    auto* memory = static_cast<Memory*>(handle);
    return memory->output ? memory->output->size() : memory->input.size();
}

// A file being read is "mapped" as the bytes it already is. libtiff only
// reads mapped memory and checks every offset against the size given.
int TiffHandle::map(thandle_t handle, void** base, toff_t* size)
{
    auto* memory = static_cast<Memory*>(handle);
    if (memory->output || memory->input.empty())
        return 0;
    *base = const_cast<std::uint8_t*>(memory->input.data());
    *size = memory->input.size();
    return 1;
}

void TiffHandle::unmap(thandle_t, void*, toff_t)
{
}

int TiffHandle::recordError(TIFF*, void* userData, const char*, const char*, va_list)
{
    *static_cast<bool*>(userData) = true;
    return 1;
}

int TiffHandle::ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace engine
