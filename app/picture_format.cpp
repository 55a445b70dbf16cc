#include "picture_format.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace quillory {
namespace {

struct FormatEntry {
    PictureFormat format;
    const char* name;
    const char* identifier;
};

const FormatEntry kFormats[] = {
    {PictureFormat::Bmp, "BMP", "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}"},
    {PictureFormat::Png, "PNG", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}"},
    {PictureFormat::Jpeg, "JPEG", "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}"},
    {PictureFormat::Gif, "GIF", "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}"},
    {PictureFormat::Tiff, "TIFF", "{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}"},
};

// The words that name a format, in extensions and on the command line alike.
struct FormatWord {
    std::string_view word;
    PictureFormat format;
};

const FormatWord kWords[] = {
    {"bmp", PictureFormat::Bmp},
    {"png", PictureFormat::Png},
    {"jpeg", PictureFormat::Jpeg},
    {"jpg", PictureFormat::Jpeg},
    {"gif", PictureFormat::Gif},
    {"tiff", PictureFormat::Tiff},
    {"tif", PictureFormat::Tiff},
};

const FormatEntry& EntryOf(PictureFormat format)
{
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format)
            return entry;
    }
    return kFormats[0];
}

// Lower-cases ASCII letters only, so that a name in another script is never
// mistaken for a format word.
std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](char letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter; });
    return lower;
}

} // namespace

const char* FormatName(PictureFormat format)
{
    return EntryOf(format).name;
}

const char* FormatIdentifier(PictureFormat format)
{
    return EntryOf(format).identifier;
}

std::optional<PictureFormat> ParseFormatName(const std::string& text)
{
    const std::string lower = AsciiLower(text);
    for (const FormatWord& word : kWords) {
        if (word.word == lower)
            return word.format;
    }
    return std::nullopt;
}

PictureFormat FormatForFileName(const std::string& name)
{
    // The last part of the name decides: a folder called "shots.png" holding
    // "picture" asks for nothing, and a name that is all extension (".png")
    // is a hidden file without one.
    const std::string extension = std::filesystem::path(name).extension().string();
    if (extension.size() < 2)
        return PictureFormat::Bmp;
    return ParseFormatName(extension.substr(1)).value_or(PictureFormat::Bmp);
}

} // namespace quillory
