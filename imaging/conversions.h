#pragma once

// Text and GUIDs as they cross the platform boundary: the library's UTF-8
// text against the platform's NUL-terminated UTF-16LE, and GUIDs between
// their registry text, 16 bytes and the platform's record.

#include "imaging_types.h"

#include <string>

namespace quillory {

// UTF-16LE of `text` (UTF-8) with one zero unit after it; two zero bytes for
// an empty text. Text after an embedded NUL is not converted. A missing text
// (null) gives empty Bytes, which reach the platform as a null string.
Bytes AnsiToWide(const char* text);
Bytes AnsiToWide(const std::string& text);

// The UTF-8 text of a NUL-terminated UTF-16 string; empty for null.
std::string WideToAnsi(const WCHAR* text);

// The registry form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in
// upper case. Refuses (InvalidParameter, empty text) Bytes shorter than 16.
std::string GuidToText(const Bytes& guid);

// The 16 bytes of a GUID in registry form; 16 zero bytes for empty text or
// text that is not a GUID.
Bytes TextToGuid(const std::string& text);

// The platform's GUID record as 16 bytes, and back; fewer than 16 bytes give
// the all-zero GUID.
Bytes GuidBytes(const GUID& guid);
GUID GuidFromBytes(const Bytes& bytes);

// Units of UTF-16 text in `wide` before its first NUL unit, never counting
// past the end of the buffer; 0 for empty Bytes.
int WideLength(const Bytes& wide);

// True when `wide` holds a zero UTF-16 unit within its whole units, so a
// reader that stops at the first NUL stays inside the buffer.
bool HoldsWideTerminator(const Bytes& wide);

// The address of UTF-16 text held in Bytes, null when they hold nothing.
const WCHAR* WideText(const Bytes& wide);

} // namespace quillory
