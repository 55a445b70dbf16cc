#pragma once

#include <optional>
#include <string>

namespace quillory {

// The file formats a picture can be exported in. BMP is what the program has
// always written and what it writes when a name asks for nothing else.
enum class PictureFormat { Bmp, Png, Jpeg, Gif, Tiff };

// The quality a JPEG export is encoded at, 0 to 100.
inline constexpr int kJpegExportQuality = 95;

// The format's short name as users write it: "BMP", "PNG", "JPEG", "GIF", "TIFF".
const char* FormatName(PictureFormat format);

// The format's file format identifier, as the imaging library names formats
// (GUID text in upper-case registry form).
const char* FormatIdentifier(PictureFormat format);

// The format a file name asks for by its extension, in any case: .png, .jpg,
// .jpeg, .gif, .tif and .tiff name their formats; .bmp, no extension and any
// other extension mean BMP.
PictureFormat FormatForFileName(const std::string& name);

// Reads a format named on the command line: bmp, png, jpeg (or jpg), gif,
// tiff (or tif), in any case. Nothing for any other text.
std::optional<PictureFormat> ParseFormatName(const std::string& text);

} // namespace quillory
