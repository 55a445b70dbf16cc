#pragma once

#include "initial_design.h"
#include "picture_format.h"
#include "renderer.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillory {

// What one run of quillory-render is asked to do.
struct RenderRequest {
    int width = 0;
    int height = 0;
    std::string leftText;
    std::string rightText;
    std::string leftFont = kInitialFaceName;
    std::string rightFont = kInitialFaceName;
    ColorRef leftColor = kInitialTextColour;
    ColorRef rightColor = kInitialTextColour;
    ColorRef leftBackground = kInitialLeftBackground;
    ColorRef rightBackground = kInitialRightBackground;
    std::string output; // "-" is standard output
    // The format --format named; without it the output's extension decides.
    std::optional<PictureFormat> format;

    // The format the picture is written in.
    PictureFormat OutputFormat() const { return format.value_or(FormatForFileName(output)); }
};

struct HelpRequested { };

struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RenderRequest, HelpRequested, UsageError>;

// Reads the arguments after the program name.
ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments);

// Reads "RRGGBB" or "#RRGGBB" (hexadecimal red, green, blue) into a Windows
// colour value; false for anything else.
bool ParseHexColor(const std::string& text, ColorRef& color);

extern const char* const RenderUsage;

// Writes a rendered picture where `request` says and returns the exit
// status: 0 written; 1 when there is no picture, it could not be encoded in
// the request's format, or it could not be written, with `complaint` saying
// why. Nothing is written, and an existing file is left untouched, unless
// the picture holds encoded bytes.
int DeliverPicture(const RenderRequest& request, const EncodedPicture& picture, std::string& complaint);

// Runs the whole program; returns its exit status (0 done, 1 no picture or
// not written, 2 usage error).
int RunRenderCommand(const std::vector<std::string>& arguments);

} // namespace quillory
