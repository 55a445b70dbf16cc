// quillory-render: its command line, and the program run as a user runs it.

#include "render_cli.h"

#include "device_node.h"
#include "pipe_reader.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace quillory {
namespace {

namespace fs = std::filesystem;

// Six hex digits, with an optional single leading '#', are read red first. The value is packed
// with red in the low byte, as a Windows COLORREF (0x00BBGGRR). For example, "FF7D7D" gives red
// FF, green 7D and blue 7D, which is 0x7D7DFF, and "abcdef" gives 0xEFCDAB.
TEST(ParseHexColor, ReadsRedGreenBlueIntoAWindowsColour)
{
    struct Case {
        const char* text;
        bool valid;
        ColorRef expected;
    };
    // Rejected rows cover empty text, a lone '#', five or seven digits, a non-hex letter, a
    // doubled '#', a sign and an inner space.
    const Case cases[] = {
        {"FF7D7D", true, 0x7D7DFF},
        {"#B7FF9B", true, 0x9BFFB7},
        {"000000", true, 0x000000},
        {"abcdef", true, 0xEFCDAB},
        {"", false, 0},
        {"#", false, 0},
        {"FF7D7", false, 0},
        {"FF7D7D0", false, 0},
        {"GG0000", false, 0},
        {"##FF7D7D", false, 0},
        {"+F7D7D", false, 0},
        {"FF 7D7", false, 0},
    };
    for (const auto& row : cases) {
        // A sentinel value, so a valid parse that left the colour unwritten would fail the
        // comparison.
        ColorRef color = 0x12345678;
        EXPECT_EQ(ParseHexColor(row.text, color), row.valid) << row.text;
        // For rejected rows the colour is not checked; the test sets no rule for what it holds
        // then.
        if (row.valid) {
            EXPECT_EQ(color, row.expected) << row.text;
        }
    }
}

TEST(ParseRenderCommandLine, TakesEveryOptionAndKeepsTheWindowDefaults)
{
    // Options are accepted both as "--name value" and as "--name=value", and "-o" is the short
    // form of the output option.
    auto parsed = ParseRenderCommandLine({"--width", "1080", "--height=1920", "--left-text", "早", "-o", "out.bmp"});
    ASSERT_TRUE(std::holds_alternative<RenderRequest>(parsed));
    const auto& request = std::get<RenderRequest>(parsed);
    EXPECT_EQ(request.width, 1080);
    EXPECT_EQ(request.height, 1920);
    EXPECT_EQ(request.leftText, "早");
    EXPECT_EQ(request.rightText, "");
    EXPECT_EQ(request.leftFont, "华康娃娃体W5");
    EXPECT_EQ(request.rightFont, "华康娃娃体W5");
    EXPECT_EQ(request.leftColor, 0u);
    // The background defaults are ParseHexColor's results for "FF7D7D" and "B7FF9B" from the table
    // above.
    EXPECT_EQ(request.leftBackground, 0x7D7DFFu);
    EXPECT_EQ(request.rightBackground, 0x9BFFB7u);
    EXPECT_EQ(request.output, "out.bmp");

    // The second call mixes a '#' prefix with lowercase digits, and "-" names standard output.
    auto colours = std::get<RenderRequest>(ParseRenderCommandLine({"--width", "2", "--height", "3", "--right-color",
        "#FF0000", "--left-background", "0000ff", "--right-font", "DejaVu Sans", "--output", "-"}));
    // "#FF0000" puts red in the low byte, giving 0x0000FF; "0000ff" puts blue in the high byte,
    // giving 0xFF0000.
    EXPECT_EQ(colours.rightColor, 0x0000FFu);
    EXPECT_EQ(colours.leftBackground, 0xFF0000u);
    EXPECT_EQ(colours.rightFont, "DejaVu Sans");
    EXPECT_EQ(colours.output, "-");
}

TEST(ParseRenderCommandLine, NamesTheBadOptionOrValue)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // Each row must fail with a message that names the offending option, or quotes the bad value.
    // The rows cover a missing width, height or output; non-numbers; zero and negative sizes; an
    // unknown option; an option left without its value; and an unknown or empty format.
    const Case cases[] = {
        {{"--height", "10", "-o", "x"}, "--width"},
        {{"--width", "10", "-o", "x"}, "--height"},
        {{"--width", "ten", "--height", "10", "-o", "x"}, "'ten'"},
        {{"--width", "10px", "--height", "10", "-o", "x"}, "'10px'"},
        {{"--width", "0", "--height", "10", "-o", "x"}, "--width"},
        {{"--width", "10", "--height", "-3", "-o", "x"}, "--height"},
        {{"--width", "10", "--height", "10"}, "-o"},
        {{"--width", "10", "--height", "10", "-o", "x", "--left-color", "red"}, "--left-color"},
        {{"--width", "10", "--height", "10", "-o", "x", "--right-background", "#12345"}, "'#12345'"},
        {{"--width", "10", "--height", "10", "-o", "x", "--shadow"}, "--shadow"},
        {{"--width", "10", "--height", "10", "-o"}, "-o"},
        {{"--width", "10", "--height", "10", "-o", "x", "--format", "webp"}, "--format"},
        {{"--width", "10", "--height", "10", "-o", "x", "--format="}, "--format"},
        {{"--width", "10", "--height", "10", "-o", "x", "--format"}, "--format"},
    };
    for (const auto& row : cases) {
        auto parsed = ParseRenderCommandLine(row.arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << row.mentions;
        EXPECT_NE(std::get<UsageError>(parsed).message.find(row.mentions), std::string::npos)
            << std::get<UsageError>(parsed).message;
    }
    // Help is answered even when an invalid value appears earlier on the line, so the parse does
    // not stop at the first error.
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(ParseRenderCommandLine({"--width", "x", "--help"})));
}

TEST(ParseRenderCommandLine, FormatOptionWinsOverTheExtension)
{
    struct Case {
        std::vector<std::string> extra;
        PictureFormat expected;
    };
    // An explicit format beats the output's extension, in either order and in any case. Standard
    // output with no format falls back to BMP.
    const Case cases[] = {
        {{"-o", "out.png"}, PictureFormat::Png},
        {{"-o", "out.png", "--format", "bmp"}, PictureFormat::Bmp},
        {{"--format=jpeg", "-o", "out.bmp"}, PictureFormat::Jpeg},
        {{"--format", "GIF", "-o", "-"}, PictureFormat::Gif},
        {{"-o", "-"}, PictureFormat::Bmp},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments = {"--width", "2", "--height", "2"};
        arguments.insert(arguments.end(), row.extra.begin(), row.extra.end());
        auto parsed = ParseRenderCommandLine(arguments);
        ASSERT_TRUE(std::holds_alternative<RenderRequest>(parsed)) << arguments.back();
        EXPECT_EQ(std::get<RenderRequest>(parsed).OutputFormat(), row.expected) << arguments.back();
    }
}

// Runs a program with its standard output and error captured.
struct ProgramRun {
    // -1 stays when the program did not exit normally, for example when a signal killed it.
    int status = -1;
    std::string output;
    std::string errors;
};

ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& scratch)
{
    // The program and each argument are wrapped in single quotes so the shell passes spaces and
    // non-ASCII text through whole. Standard output and error are redirected into files in the
    // scratch folder.
    std::string command = "'" + program.string() + "'";
    for (const auto& argument : arguments)
        command += " '" + argument + "'";
    command += " >'" + (scratch / "stdout").string() + "' 2>'" + (scratch / "stderr").string() + "'";
    ProgramRun run;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, so the exit code is taken out of it only for a normal
    // exit.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Both capture files are overwritten by every run, so they hold only the latest run's output.
    run.output = slurp(scratch / "stdout");
    run.errors = slurp(scratch / "stderr");
    return run;
}

class QuilloryRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder named after the process id, created before each test and removed after it. The
        // directory counts below include its two capture files once any program has run.
        scratch_ = fs::temp_directory_path() / ("quillory-render-test-" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
        // The program under test is looked for in the folder of the running test binary.
        program_ = fs::read_symlink("/proc/self/exe").parent_path() / "quillory-render";
    }
    void TearDown() override { fs::remove_all(scratch_); }

    ProgramRun Render(const std::vector<std::string>& arguments) { return RunProgram(program_, arguments, scratch_); }

    // A missing file reads as an empty string, since the stream never opens and yields no bytes.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path scratch_;
    fs::path program_;
};

TEST_F(QuilloryRender, WritesTheBmpFileAndStandardOutputAlike)
{
    auto file = scratch_ / "picture.bmp";
    ProgramRun written = Render(
        {"--width", "23", "--height", "17", "--left-text", "Hi", "--left-font", "DejaVu Sans", "-o", file.string()});
    ASSERT_EQ(written.status, 0) << written.errors;
    std::string bytes = Read(file);
    // 54 header bytes plus 23 × 17 pixels of 4 bytes each gives 1618 bytes.
    ASSERT_EQ(bytes.size(), 54u + 23 * 17 * 4);
    EXPECT_EQ(bytes.substr(0, 2), "BM");

    ProgramRun piped =
        Render({"--width", "23", "--height", "17", "--left-text", "Hi", "--left-font", "DejaVu Sans", "-o", "-"});
    ASSERT_EQ(piped.status, 0) << piped.errors;
    // Standard output must carry exactly the bytes the file got, and the second run must write
    // nothing to standard error.
    EXPECT_EQ(piped.output, bytes);
    EXPECT_TRUE(fs::is_empty(scratch_ / "stderr"));
}

// The format a file's first bytes show, or "unknown".
std::string FormatOf(const std::string& bytes)
{
    // Compares the file's first bytes against the well-known signatures. None of these signatures
    // starts another, so their order does not matter, and empty input gives "unknown".
    if (bytes.starts_with("BM"))
        return "bmp";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n"))
        return "png";
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return "gif";
    // The TIFF signatures contain a NUL, so they are built with an explicit length; a plain
    // literal would end at the NUL.
    if (bytes.starts_with(std::string("II*\0", 4)) || bytes.starts_with(std::string("MM\0*", 4)))
        return "tiff";
    return "unknown";
}

// The picture's size as its header states it, for the formats that state it
// at a fixed place.
std::pair<long, long> SizeStated(const std::string& bytes, const std::string& format)
{
    // at() throws on input too short for the header, which fails the test instead of reading past
    // the end. The cast through unsigned char keeps bytes of 0x80 and above from turning negative.
    auto byte = [&bytes](std::size_t at) { return static_cast<long>(static_cast<unsigned char>(bytes.at(at))); };
    // BMP stores width at offset 18 and height at offset 22, little-endian. Only the two low bytes
    // are read, which is enough for sizes below 65536; for example, 23 is stored as 0x17 then
    // 0x00.
    if (format == "bmp")
        return {byte(18) | byte(19) << 8, byte(22) | byte(23) << 8};
    // PNG stores its width and height big-endian at offsets 16 and 20. Reading bytes 18 to 19 and
    // 22 to 23 takes their low halves; for example, 1440 arrives as 0x05 then 0xA0, giving 0x05A0.
    if (format == "png")
        return {byte(18) << 8 | byte(19), byte(22) << 8 | byte(23)};
    // GIF stores its screen width at offset 6 and height at offset 8, little-endian.
    if (format == "gif")
        return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
    return {-1, -1};
}

TEST_F(QuilloryRender, TheExtensionChoosesTheFormat)
{
    struct Case {
        const char* name;
        const char* format;
    };
    // Extensions match without regard to case. A missing or unknown extension, such as .webp,
    // gives BMP.
    const Case cases[] = {
        {"picture.png", "png"},
        {"picture.PNG", "png"},
        {"picture.jpg", "jpeg"},
        {"picture.jpeg", "jpeg"},
        {"picture.gif", "gif"},
        {"picture.tif", "tiff"},
        {"picture.TIFF", "tiff"},
        {"picture.bmp", "bmp"},
        {"picture.BMP", "bmp"},
        {"picture", "bmp"},
        {"picture.webp", "bmp"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto file = scratch_ / row.name;
        ProgramRun run = Render({"--width", "23", "--height", "17", "--left-text", "Hi", "--left-font", "DejaVu Sans",
            "-o", file.string()});
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string bytes = Read(file);
        EXPECT_EQ(FormatOf(bytes), row.format);
        // Only BMP, PNG and GIF state their size at a fixed offset. JPEG is checked for its end
        // marker instead, and TIFF only for its signature.
        if (std::string(row.format) == "bmp" || std::string(row.format) == "png" || std::string(row.format) == "gif") {
            EXPECT_EQ(SizeStated(bytes, row.format), std::make_pair(23L, 17L));
        } else if (std::string(row.format) == "jpeg") {
            EXPECT_TRUE(bytes.ends_with("\xFF\xD9")) << "a whole JPEG file ends with its end marker";
        }
        // Each output is removed so the scratch folder holds at most one picture at a time.
        fs::remove(file);
    }
}

TEST_F(QuilloryRender, FormatOptionWritesStandardOutputAndWinsOverTheExtension)
{
    // With "-o -" only the format option can choose the format; each of the five must come out on
    // standard output.
    for (const char* format : {"bmp", "png", "jpeg", "gif", "tiff"}) {
        SCOPED_TRACE(format);
        ProgramRun piped = Render({"--width", "9", "--height", "7", "--format", format, "-o", "-"});
        ASSERT_EQ(piped.status, 0) << piped.errors;
        EXPECT_EQ(FormatOf(piped.output), format);
    }
    struct Case {
        const char* name;
        const char* format;
    };
    // Each name carries one format's extension while asking for another, and the written bytes
    // must follow the option.
    for (const Case row :
        {Case{"named.bmp", "png"}, Case{"named.png", "bmp"}, Case{"named.gif", "jpeg"}, Case{"named.tif", "gif"}}) {
        SCOPED_TRACE(row.name);
        auto file = scratch_ / row.name;
        ProgramRun run = Render({"--width", "9", "--height", "7", "--format", row.format, "-o", file.string()});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(FormatOf(Read(file)), row.format);
    }
}

TEST_F(QuilloryRender, ABadFormatExitsTwoNamingTheOption)
{
    auto file = scratch_ / "picture.png";
    // A usage error must exit with 2, name the option, quote the value, and leave no file.
    ProgramRun run = Render({"--width", "9", "--height", "7", "--format", "webp", "-o", file.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--format"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("'webp'"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(file));
}

// A picture that could not be made or encoded is never written: no empty
// file, no file of another format under the name, an existing file as it was.
TEST_F(QuilloryRender, APictureNotEncodedIsNeverWritten)
{
    struct Case {
        const char* why;
        EncodedPicture picture;
        const char* complaint;
    };
    // The first row has no bytes and a false flag. The complaint then names the requested size, 9
    // x 7. The second row has a true flag, no bytes and a message, and the complaint wraps that
    // message after a prefix naming the format.
    const Case cases[] = {
        {"no picture", {{}, false, ""}, "no picture could be rendered at 9 x 7"},
        {"the encoder failed", {{}, true, "the TIFF encoder answered NotImplemented (6)"},
            "cannot make a TIFF file, nothing was written: the TIFF encoder answered NotImplemented (6)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        auto fresh = scratch_ / "fresh.tif";
        auto existing = scratch_ / "existing.TIFF";
        {
            // Rewritten for each case, so every case starts with the same existing file.
            std::ofstream(existing) << "precious";
        }
        // Both a name that does not exist and an existing file are tried. Each call must answer 1
        // and set the complaint.
        for (const fs::path& target : {fresh, existing}) {
            RenderRequest request;
            request.width = 9;
            request.height = 7;
            request.output = target.string();
            std::string complaint;
            EXPECT_EQ(DeliverPicture(request, row.picture, complaint), 1);
            EXPECT_EQ(complaint, row.complaint);
        }
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(Read(existing), "precious");
        // No program runs in this test, so no capture files exist, and the one entry must be the
        // existing file.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 1)
            << "only the existing file";
    }

    RenderRequest request;
    request.width = 9;
    request.height = 7;
    request.output = (scratch_ / "encoded.tif").string();
    // A successful delivery must clear a complaint left from earlier.
    std::string complaint = "stale";
    // The five encoded bytes include a NUL, so the comparison string is built with an explicit
    // length.
    const EncodedPicture encoded{{'I', 'I', '*', 0, 8}, true, ""};
    EXPECT_EQ(DeliverPicture(request, encoded, complaint), 0);
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(Read(request.output), std::string("II*\0\x08", 5)) << "encoded bytes are written as they are";
}

// A phone-sized picture is mostly two flat colours: a PNG of it is a small
// part of the 14.7 MB the BMP takes.
TEST_F(QuilloryRender, APhoneSizedPngIsAFractionOfTheBmp)
{
    auto png = scratch_ / "phone.png";
    ProgramRun run = Render({"--width", "1440", "--height", "2560", "--left-text", "早上好", "--right-text", "晚安",
        "--left-font", "DejaVu Sans", "--right-font", "DejaVu Sans", "-o", png.string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string bytes = Read(png);
    EXPECT_EQ(FormatOf(bytes), "png");
    EXPECT_EQ(SizeStated(bytes, "png"), std::make_pair(1440L, 2560L));
    // The BMP would take 54 + 1440 × 2560 × 4 = 14,745,654 bytes. The PNG must stay under a
    // twentieth of that, 737,282 bytes.
    const std::uintmax_t bmpSize = 54u + 1440u * 2560u * 4u;
    EXPECT_LT(bytes.size(), bmpSize / 20) << bytes.size() << " bytes";
}

TEST_F(QuilloryRender, ReplacesAnExistingFileCompletely)
{
    auto file = scratch_ / "picture.bmp";
    {
        std::ofstream(file) << std::string(100000, 'x');
    }
    ASSERT_EQ(Render({"--width", "4", "--height", "4", "-o", file.string()}).status, 0);
    // 54 + 4 × 4 × 4 = 118 bytes. Any part of the 100,000-byte file left behind would make the
    // size larger.
    EXPECT_EQ(fs::file_size(file), 54u + 4 * 4 * 4);
}

TEST_F(QuilloryRender, UsageErrorsExitTwoAndWriteNothing)
{
    auto file = scratch_ / "picture.bmp";
    ProgramRun run = Render({"--width", "12", "--height", "abc", "-o", file.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--height"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(file));

    // An option the program does not know is also a usage error, even with none of the required
    // options given.
    EXPECT_EQ(Render({"--colour", "red"}).status, 2);
}

TEST_F(QuilloryRender, HelpExplainsEveryOption)
{
    ProgramRun run = Render({"--help"});
    EXPECT_EQ(run.status, 0);
    // Help goes to standard output with exit 0. It must mention every option, each extension that
    // chooses a format, and the quality setting.
    for (const char* option : {"--width", "--height", "--left-text", "--right-text", "--left-font", "--right-font",
             "--left-color", "--right-color", "--left-background", "--right-background", "-o", "--format", ".png",
             ".jpg", ".jpeg", ".gif", ".tif", ".tiff", "quality 95"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST_F(QuilloryRender, UnwritableTargetExitsOneAndLeavesNoFile)
{
    // A folder that does not exist is a failure to write, exit 1, and it is not created on the
    // way.
    ProgramRun run = Render({"--width", "4", "--height", "4", "-o", (scratch_ / "missing" / "picture.bmp").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("missing"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(scratch_ / "missing"));
}

TEST_F(QuilloryRender, NoPictureExitsOneAndLeavesAnExistingFileUntouched)
{
    // Beyond what a bitmap can hold: the engine refuses it, so nothing renders.
    auto file = scratch_ / "picture.bmp";
    {
        std::ofstream(file) << "precious";
    }
    // 100000 × 100000 pixels of 4 bytes would be 40,000,000,000 bytes. Rendering fails, and the
    // existing file keeps its contents.
    ProgramRun run = Render({"--width", "100000", "--height", "100000", "-o", file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("no picture"), std::string::npos) << run.errors;
    EXPECT_EQ(Read(file), "precious");
    // Three entries: the untouched file and the two capture files.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 3)
        << "only the file and the captured output";
}

// Regression: a text holding U+FFFF after another character aborted the
// program inside the line breaker, which reads U+FFFF as its end of text.
TEST_F(QuilloryRender, TextsWithNoncharactersRender)
{
    // Each text renders a full-size BMP, 54 + 60 × 40 × 4 = 9654 bytes.
    for (const char* text : {"a\xEF\xBF\xBF", "\xEF\xBF\xBF", "x \xEF\xBF\xBE y", "\xEF\xB7\x90z"}) {
        SCOPED_TRACE(text);
        auto file = scratch_ / "picture.bmp";
        ProgramRun run = Render({"--width", "60", "--height", "40", "--left-font", "DejaVu Sans", "--left-text", text,
            "-o", file.string()});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(fs::file_size(file), 54u + 60 * 40 * 4);
    }
}

// -o names where the picture goes; when that is a pipe or a device, the
// picture goes into it and the node stays what it was. Regression: the
// program renamed a new regular file over it, so that run as root
// "-o /dev/null" replaced /dev/null with a picture.
TEST_F(QuilloryRender, APipeTargetReceivesThePictureAndStaysAPipe)
{
    const std::vector<std::string> picture = {
        "--width", "23", "--height", "17", "--left-text", "Hi", "--left-font", "DejaVu Sans", "-o"};
    auto withOutput = [&](const std::string& output) {
        auto arguments = picture;
        arguments.push_back(output);
        return arguments;
    };
    auto file = scratch_ / "picture.bmp";
    // A first run into a regular file gives the reference bytes the pipe must receive.
    ASSERT_EQ(Render(withOutput(file.string())).status, 0);

    auto pipe = scratch_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // The reader opens the pipe before the program runs, so the program's open for writing does
    // not wait for a reader.
    PipeReader reader(pipe.string());
    ASSERT_TRUE(reader.Opened());
    ProgramRun run = Render(withOutput(pipe.string()));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Finish waits until the program closes its end of the pipe, then returns everything it wrote.
    EXPECT_EQ(reader.Finish(), Read(file));
    EXPECT_TRUE(IsNamedPipe(pipe.string()));
}

TEST_F(QuilloryRender, ADeviceTargetIsWrittenAndStaysADevice)
{
    // Device nodes can only be made as root, so the test is skipped otherwise.
    if (!MayMakeDevices())
        GTEST_SKIP() << "making device nodes needs root";
    auto null = scratch_ / "null";
    auto full = scratch_ / "full";
    ASSERT_TRUE(MakeCharacterDevice(null.string(), NullDevice)) << std::strerror(errno);
    ASSERT_TRUE(MakeCharacterDevice(full.string(), FullDevice)) << std::strerror(errno);

    ProgramRun discarded = Render({"--width", "40", "--height", "30", "-o", null.string()});
    EXPECT_EQ(discarded.status, 0) << discarded.errors;
    EXPECT_TRUE(IsCharacterDevice(null.string(), NullDevice));

    ProgramRun refused = Render({"--width", "40", "--height", "30", "-o", full.string()});
    // The full device refuses the bytes with ENOSPC. The program reports that reason, exits with
    // 1, and the node stays the same device.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find(std::strerror(ENOSPC)), std::string::npos) << refused.errors;
    EXPECT_TRUE(IsCharacterDevice(full.string(), FullDevice));

    // Four entries: the two device nodes and the two capture files. No temporary file may be left
    // beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 4)
        << "only the two devices and the captured output";
}

TEST_F(QuilloryRender, AFolderTargetExitsOneAndStaysAnEmptyFolder)
{
    auto folder = scratch_ / "folder";
    fs::create_directories(folder);
    // A folder as the target exits with 1, names the folder in the error, and leaves it empty and
    // still a folder. Three entries remain: the folder and the two capture files.
    ProgramRun run = Render({"--width", "4", "--height", "4", "-o", folder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(folder.string()), std::string::npos) << run.errors;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), fs::directory_iterator()), 3);
}

TEST_F(QuilloryRender, MissingEngineIsFatalBeforeAnythingRuns)
{
    // The program alone, beside every library of ours it links (the Windows
    // stand-ins and what they use) but without its engine.
    auto folder = scratch_ / "alone";
    fs::create_directories(folder);
    auto bin = program_.parent_path();
    fs::copy_file(program_, folder / "quillory-render");
    // Every libquillory-*.so from the program's folder is copied except the engine library, so the
    // copy lacks only the engine.
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("libquillory-") && name.ends_with(".so") && name != "libquillory-engine.so")
            fs::copy_file(entry.path(), folder / name);
    }
    auto file = scratch_ / "picture.bmp";
    // The copy runs with its output captured in the scratch folder. It must fail, name the engine
    // library and GdiplusStartup in its errors, and write no picture.
    ProgramRun run =
        RunProgram(folder / "quillory-render", {"--width", "4", "--height", "4", "-o", file.string()}, scratch_);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("libquillory-engine.so"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("GdiplusStartup"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace quillory
