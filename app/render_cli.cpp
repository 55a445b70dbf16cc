/*
 * Runs the command-line renderer: parses arguments into a RenderRequest, a help request or a usage
 * error, renders with the same RenderBackgroundAs the window's export uses, and delivers the bytes
 * to a file or standard output. ParseRenderCommandLine drives a table of per-option readers that
 * write straight into one request. RunRenderCommand maps the outcome to exit status 0, 1 or 2 and
 * keeps imaging started only around the render. DeliverPicture tells a render that drew nothing
 * apart from an encoding that produced no bytes.
 */
#include "render_cli.h"

#include "atomic_file.h"
#include "imaging_startup.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>

namespace quillory {

// Printed to standard output for --help, which then exits with status 0.
const char* const RenderUsage =
    "Usage: quillory-render --width N --height N [options] -o FILE\n"
    "\n"
    "Renders a two-column chat background at N x N pixels and writes it as an image file,\n"
    "exactly as the Quillory window exports it.\n"
    "\n"
    "  --width N               picture width in pixels (required, at least 1)\n"
    "  --height N              picture height in pixels (required, at least 1)\n"
    "  --left-text T           text of the left column (default: none)\n"
    "  --right-text T          text of the right column (default: none)\n"
    "  --left-font NAME        font family of the left text (default: 华康娃娃体W5)\n"
    "  --right-font NAME       font family of the right text (default: 华康娃娃体W5)\n"
    "  --left-color RRGGBB     left text colour (default: 000000)\n"
    "  --right-color RRGGBB    right text colour (default: 000000)\n"
    "  --left-background RRGGBB   left background colour (default: FF7D7D)\n"
    "  --right-background RRGGBB  right background colour (default: B7FF9B)\n"
    "  -o FILE, --output FILE  where to write the picture; - writes to standard output\n"
    "  --format F              write the picture as bmp, png, jpeg, gif or tiff, whatever\n"
    "                          the file is called (needed to get anything but BMP from -o -)\n"
    "  --help                  show this text\n"
    "\n"
    "Without --format the file's extension, in any case, chooses the format: .png, .jpg or\n"
    ".jpeg (quality 95), .gif, .tif or .tiff; .bmp, no extension or any other is a BMP file\n"
    "(32-bit, as the window has always written). A format the imaging engine cannot encode\n"
    "fails with exit status 1 and writes nothing.\n"
    "Colours are hexadecimal red, green, blue, with an optional leading #.\n"
    "A font that is not installed leaves its column without text.\n"
    "The file is replaced in one step: a failed run leaves an existing file untouched.\n"
    "\n"
    "Exit status: 0 written; 1 no picture could be rendered or encoded, or the file could\n"
    "not be written; 2 the command line is wrong.\n";

// Leaves `color` untouched when it answers false.
bool ParseHexColor(const std::string& text, ColorRef& color)
{
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    // Exactly six hex digits after an optional '#': "FFF" and "0xFF7D7D" both fail here, and
    // from_chars accepts no sign, so "+F7D7D" fails the end check below.
    if (digits.size() != 6)
        return false;
    std::uint32_t rgb = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    std::uint32_t red = (rgb >> 16) & 0xFF;
    std::uint32_t green = (rgb >> 8) & 0xFF;
    std::uint32_t blue = rgb & 0xFF;
    // Red goes to the low byte: "FF7D7D" reads as 0xFF7D7D, giving red 0xFF, green 0x7D, blue
    // 0x7D, and a stored value of 0x7D7DFF.
    color = red | (green << 8) | (blue << 16);
    return true;
}

namespace {

bool ParseSize(const std::string& text, int& size)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // from_chars accepts a leading '-', so "-5" parses here and is refused later by the at-least-1
    // check; "12px" fails the end check, and a number too large for int fails with out_of_range.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments)
{
    RenderRequest request;
    bool haveWidth = false;
    bool haveHeight = false;
    bool haveOutput = false;

    using Reader = std::function<std::string(const std::string& option, const std::string& value)>;
    // Each factory returns a reader bound by reference to one field of `request`, so parsing fills
    // the request in place; `request` and the table are locals of the same call.
    auto color = [](ColorRef& target) -> Reader {
        return [&target](const std::string& option, const std::string& value) -> std::string {
            if (!ParseHexColor(value, target))
                return "invalid colour for " + option + ": '" + value + "' (expected RRGGBB, e.g. FF7D7D)";
            return {};
        };
    };
    auto text = [](std::string& target) -> Reader {
        return [&target](const std::string&, const std::string& value) -> std::string {
            target = value;
            return {};
        };
    };
    // `seen` is set only after a successful parse, so a rejected value never counts as given.
    auto size = [](int& target, bool& seen) -> Reader {
        return [&target, &seen](const std::string& option, const std::string& value) -> std::string {
            if (!ParseSize(value, target))
                return "invalid number for " + option + ": '" + value + "'";
            seen = true;
            return {};
        };
    };
    const std::map<std::string, Reader> readers = {
        {"--width", size(request.width, haveWidth)},
        {"--height", size(request.height, haveHeight)},
        {"--left-text", text(request.leftText)},
        {"--right-text", text(request.rightText)},
        {"--left-font", text(request.leftFont)},
        {"--right-font", text(request.rightFont)},
        {"--left-color", color(request.leftColor)},
        {"--right-color", color(request.rightColor)},
        {"--left-background", color(request.leftBackground)},
        {"--right-background", color(request.rightBackground)},
        {"--format",
            [&](const std::string& option, const std::string& value) -> std::string {
                // A failed name leaves `format` empty, but the usage error returned at once
                // discards the request anyway.
                request.format = ParseFormatName(value);
                if (!request.format)
                    return "invalid format for " + option + ": '" + value + "' (expected bmp, png, jpeg, gif or tiff)";
                return {};
            }},
        {"-o",
            [&](const std::string&, const std::string& value) {
                // Both "-o" and "--output" reach this reader, through the renaming in the loop
                // below.
                request.output = value;
                haveOutput = true;
                return std::string();
            }},
    };

    // Asking for help wins over anything else on the line.
    for (const auto& argument : arguments)
        if (argument == "--help" || argument == "-h")
            return HelpRequested{};

    // A value is taken as it stands even when it starts with '-': "--left-text --width" makes the
    // text "--width".
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string option = arguments[index];
        std::optional<std::string> inlineValue;
        // Only long options split at the first '=': "--left-text=a=b" gives the value "a=b", an
        // empty value after '=' is allowed, and "-o=file" stays one word and is refused as
        // unknown.
        if (auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.erase(equals);
        }
        if (option == "--output")
            option = "-o";
        auto reader = readers.find(option);
        if (reader == readers.end())
            return UsageError{"unknown option: " + arguments[index]};
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            if (index + 1 >= arguments.size())
                return UsageError{"missing value for " + option};
            value = arguments[++index];
        }
        // A repeated option simply runs its reader again, so the last value wins.
        if (std::string failure = reader->second(option, value); !failure.empty())
            return UsageError{failure};
    }

    // Presence is checked before range, so a line lacking both sizes reports only the width.
    if (!haveWidth)
        return UsageError{"missing --width"};
    if (!haveHeight)
        return UsageError{"missing --height"};
    if (request.width < 1)
        return UsageError{"--width must be at least 1, not " + std::to_string(request.width)};
    if (request.height < 1)
        return UsageError{"--height must be at least 1, not " + std::to_string(request.height)};
    // "-o ''" is refused just like a missing -o.
    if (!haveOutput || request.output.empty())
        return UsageError{"missing -o FILE (use - for standard output)"};
    return request;
}

int RunRenderCommand(const std::vector<std::string>& arguments)
{
    ParsedCommandLine parsed = ParseRenderCommandLine(arguments);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        std::fputs(RenderUsage, stdout);
        return 0;
    }
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "quillory-render: %s\nTry 'quillory-render --help'.\n", usage->message.c_str());
        return 2;
    }
    const auto& request = std::get<RenderRequest>(parsed);

    // Imaging is stopped as soon as the render returns, before any output is written.
    StartImaging();
    EncodedPicture picture = RenderBackgroundAs(request.OutputFormat(), request.width, request.height, request.leftFont,
        request.rightFont, request.leftText, request.rightText, request.leftColor, request.rightColor,
        request.leftBackground, request.rightBackground);
    StopImaging();
    std::string complaint;
    // On failure DeliverPicture fills `complaint`, which goes to standard error with the program
    // name.
    const int status = DeliverPicture(request, picture, complaint);
    if (status != 0) {
        std::fprintf(stderr, "quillory-render: %s\n", complaint.c_str());
    }
    return status;
}

int DeliverPicture(const RenderRequest& request, const EncodedPicture& picture, std::string& complaint)
{
    // `drawn` false means no picture at the requested size; empty bytes with `drawn` true means
    // encoding failed, and `failure` gives the engine's reason.
    if (!picture.drawn) {
        complaint =
            "no picture could be rendered at " + std::to_string(request.width) + " x " + std::to_string(request.height);
        return 1;
    }
    if (picture.bytes.empty()) {
        complaint = std::string("cannot make a ") + FormatName(request.OutputFormat()) +
            " file, nothing was written: " + picture.failure;
        return 1;
    }
    // Standard output is written directly as bytes arrive: unlike a file, a failure may leave part
    // of the picture already written.
    if (request.output == "-") {
        if (!WriteAllBytes(STDOUT_FILENO, picture.bytes)) {
            complaint = "cannot write to standard output";
            return 1;
        }
        return 0;
    }
    // WriteFileAtomically answers an empty text on success, so the complaint doubles as the status
    // test.
    complaint = WriteFileAtomically(request.output, picture.bytes);
    return complaint.empty() ? 0 : 1;
}

} // namespace quillory
