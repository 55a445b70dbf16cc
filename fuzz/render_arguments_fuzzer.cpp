// Reads arbitrary command lines as quillory-render would: the input is split
// at NUL bytes into arguments. Besides the sanitizers' checks, a parsed
// request must hold a picture size of at least 1 x 1, and a colour accepted
// by ParseHexColor must be six hexadecimal digits after an optional '#'
// whose value it holds.

#include "fuzz_support.h"
#include "render_cli.h"

#include <cctype>
#include <string>
#include <variant>

namespace quillory::fuzz {
namespace {

constexpr std::size_t MostArguments = 64;

int DigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    return std::tolower(static_cast<unsigned char>(digit)) - 'a' + 10;
}

void ExpectColourReadRight(const std::string& text)
{
    ColorRef colour = 0xDEADBEEF;
    if (!ParseHexColor(text, colour)) {
        Expect(colour == 0xDEADBEEF, "ParseHexColor changed the colour while refusing \"" + text + "\"");
        return;
    }
    std::string digits = !text.empty() && text.front() == '#' ? text.substr(1) : text;
    Expect(digits.size() == 6, "ParseHexColor accepted \"" + text + "\", which is not six digits");
    for (char digit : digits)
        Expect(
            std::isxdigit(static_cast<unsigned char>(digit)), "ParseHexColor accepted a non-digit in \"" + text + "\"");
    const ColorRef red = static_cast<ColorRef>(DigitValue(digits[0]) * 16 + DigitValue(digits[1]));
    const ColorRef green = static_cast<ColorRef>(DigitValue(digits[2]) * 16 + DigitValue(digits[3]));
    const ColorRef blue = static_cast<ColorRef>(DigitValue(digits[4]) * 16 + DigitValue(digits[5]));
    Expect(colour == (red | green << 8 | blue << 16), "ParseHexColor read \"" + text + "\" as another colour");
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillory;
    using namespace quillory::fuzz;
    std::vector<std::string> arguments(1);
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == 0) {
            if (arguments.size() == MostArguments)
                break;
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[index]));
        }
    }
    if (size == 0)
        arguments.clear();

    for (const std::string& argument : arguments)
        ExpectColourReadRight(argument);

    ParsedCommandLine parsed = ParseRenderCommandLine(arguments);
    if (const auto* request = std::get_if<RenderRequest>(&parsed)) {
        Expect(request->width >= 1 && request->height >= 1, "a parsed request has an empty picture");
        Expect(!request->output.empty(), "a parsed request has no output");
    } else if (const auto* error = std::get_if<UsageError>(&parsed)) {
        Expect(!error->message.empty(), "a usage error says nothing");
    }
    return 0;
}
