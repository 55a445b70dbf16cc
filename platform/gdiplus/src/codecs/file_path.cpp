/*
 * Converts a NUL-terminated wide string into a UTF-8 std::string, answering InvalidParameter for a
 * null pointer or any text the conversion rejects.
 */
#include "codecs/file_path.h"

#include "core/failure.h"

#include <win32/win32.h>

namespace engine {

GpStatus pathFromWide(const WCHAR* name, std::string& path)
{
    if (!name)
        return fail(InvalidParameter);
    // With length -1 this sizing call counts the terminating NUL too, so an empty name still gives
    // 1.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return fail(InvalidParameter);
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, converted.data(), bytes, nullptr, nullptr) !=
        bytes)
        return fail(InvalidParameter);
    converted.pop_back(); // the NUL the conversion included
    // `path` changes only on success.
    path = std::move(converted);
    return Ok;
}

} // namespace engine
