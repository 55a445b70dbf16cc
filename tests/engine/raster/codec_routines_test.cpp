/*
 * Checks that the engine's public file and stream routines save and load pictures consistently and
 * return the expected status for bad input. A fixture gives each test its own temporary folder and
 * removes it afterwards. Tests compare bytes written to a file with those written to a stream,
 * feed invalid names, encoders and streams to the routines, and confirm that a failed load leaves
 * its output null. Loading is checked to start at the stream's current position and to produce a
 * bitmap that outlives the stream.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using raster_test::bmpEncoder;
using raster_test::jpegEncoder;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::pixelsAre;
using raster_test::qualityCategory;

using Bytes = std::vector<std::uint8_t>;

// Widens each char to one WCHAR and appends a terminator. The returned vector is a temporary, so
// callers use `.data()` within the same full expression, where the buffer is still alive.
std::vector<WCHAR> wide(const std::string& text)
{
    // Test paths are ASCII apart from the one case that says otherwise.
    std::vector<WCHAR> result(text.begin(), text.end());
    result.push_back(0);
    return result;
}

class CodecRoutines : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The random seed and test name make the folder unique per test run, so parallel or
        // repeated runs do not share files.
        folder_ = std::filesystem::temp_directory_path() /
            ("quillory-codec-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is created only after the base fixture is set up.
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        // Removes the folder and everything the test wrote into it.
        std::filesystem::remove_all(folder_);
        EngineTest::TearDown();
    }
    // Joins a bare file name onto the test's folder. The name may include subfolders that do not
    // exist.
    std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

TEST_F(CodecRoutines, SavesAndLoadsFiles)
{
    OwnedBitmap bitmap(2, 1);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 0, 0, 0xFF102030), Ok);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 1, 0, 0xFF405060), Ok);
    const std::string path = pathOf("picture.bmp");
    // The `.bmp` name does not pick the format; the encoder passed does.
    ASSERT_EQ(GdipSaveImageToFile(bitmap.get(), wide(path).data(), &bmpEncoder, nullptr), Ok);

    MemoryStream stream;
    ASSERT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &bmpEncoder, nullptr), Ok);
    std::ifstream written(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Saving to a file and saving to a stream must produce identical bytes.
    EXPECT_EQ(file, stream.contents()) << "the file holds what a stream gets";

    // All three file-loading routines read the same file and must yield the same two pixels.
    for (auto* load : {&GdipLoadImageFromFile, &GdipLoadImageFromFileICM, &GdipCreateBitmapFromFile}) {
        OwnedBitmap loaded;
        ASSERT_EQ(load(wide(path).data(), loaded.out()), Ok);
        EXPECT_TRUE(pixelsAre(loaded.get(), [](int x, int) { return x == 0 ? 0xFF102030u : 0xFF405060u; }));
    }
}

TEST_F(CodecRoutines, FileFailuresHaveTheirStatuses)
{
    OwnedBitmap bitmap(1, 1);
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromFile(wide(pathOf("missing.bmp")).data(), &image), FileNotFound);
    // The save does not create missing folders, so a path through a nonexistent directory reports
    // FileNotFound.
    EXPECT_EQ(GdipSaveImageToFile(bitmap.get(), wide(pathOf("no/such/folder.bmp")).data(), &bmpEncoder, nullptr),
        FileNotFound);
    EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
    const WCHAR loneSurrogate[] = {'a', 0xD800, 0};
    // 0xD800 with no low surrogate after it is not valid UTF-16, so the name cannot be converted
    // into a path.
    EXPECT_EQ(GdipLoadImageFromFile(loneSurrogate, &image), InvalidParameter) << "no path can be that name";
    std::ofstream(pathOf("text.bmp")) << "not a picture";
    // The content is checked, not the extension. Unrecognised bytes give OutOfMemory, matching the
    // stream cases below.
    EXPECT_EQ(GdipLoadImageFromFile(wide(pathOf("text.bmp")).data(), &image), OutOfMemory);
    // None of the failed loads above wrote anything to `image`.
    EXPECT_EQ(image, nullptr);
}

TEST_F(CodecRoutines, ARefusedSaveLeavesAnExistingFileAsItWas)
{
    OwnedBitmap bitmap(2, 2);
    const std::string path = pathOf("kept.jpg");
    std::ofstream(path, std::ios::binary) << "the user's earlier picture";
    // A quality beyond 100 is refused by the encoder, after the file name
    // and the encoder were accepted.
    ULONG quality = 101;
    EncoderParameters parameters{};
    parameters.Count = 1;
    // A single long value in the quality category, pointing at `quality`.
    parameters.Parameter[0] = EncoderParameter{qualityCategory, 1, EncoderParameterValueTypeLong, &quality};
    EXPECT_EQ(
        GdipSaveImageToFile(bitmap.get(), wide(path).data(), &raster_test::jpegEncoder, &parameters), InvalidParameter);
    // The earlier file must still hold its old text, so the encoder's refusal comes before the
    // file is replaced.
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
        "the user's earlier picture");
}

TEST_F(CodecRoutines, SavingChecksItsArguments)
{
    OwnedBitmap bitmap(1, 1);
    MemoryStream stream;
    const CLSID unknown{};
    const CLSID emfDecoder{0x557CF403, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &unknown, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), nullptr, &bmpEncoder, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSaveImageToStream(nullptr, stream.get(), &bmpEncoder, nullptr), InvalidParameter);
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &emfDecoder, nullptr), InvalidParameter)
        << "a codec that only decodes is no encoder";
    const GUID memoryBmp{0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &memoryBmp, nullptr), InvalidParameter)
        << "a format identifier is no encoder";
    // After all six refused calls, the stream is still empty.
    EXPECT_TRUE(stream.contents().empty()) << "no refused save wrote anything";
}

TEST_F(CodecRoutines, LoadingChecksItsInput)
{
    const struct {
        const char* why;
        Bytes file;
        GpStatus expected;
    } cases[] = {
        {"an empty stream", {}, OutOfMemory},
        {"bytes no decoder knows", {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, OutOfMemory},
        {"a recognised format whose decoder is not written", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0},
            NotImplemented},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.why);
        for (auto* load : {&GdipLoadImageFromStream, &GdipLoadImageFromStreamICM, &GdipCreateBitmapFromStream}) {
            // A fresh stream for each routine, because loading reads from the current position and
            // an earlier attempt may have moved it.
            MemoryStream stream(row.file);
            GpImage* image = nullptr;
            EXPECT_EQ(load(stream.get(), &image), row.expected);
            // A failed load leaves the output pointer null.
            EXPECT_EQ(image, nullptr);
        }
    }
    MemoryStream stream;
    GpImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
    // A null stream and a null output pointer are both refused.
    EXPECT_EQ(GdipLoadImageFromStream(stream.get(), nullptr), InvalidParameter);
}

TEST_F(CodecRoutines, LoadingReadsFromTheCurrentPositionAndOutlivesTheStream)
{
    OwnedBitmap bitmap(1, 1);
    ASSERT_EQ(GdipBitmapSetPixel(bitmap.get(), 0, 0, 0xFFCAFE00), Ok);
    Bytes file;
    {
        MemoryStream stream;
        ASSERT_EQ(GdipSaveImageToStream(bitmap.get(), stream.get(), &bmpEncoder, nullptr), Ok);
        file = stream.contents();
    }
    Bytes prefixed = {'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), file.begin(), file.end());
    OwnedBitmap loaded;
    {
        MemoryStream stream(prefixed);
        // Skips the three prefix bytes, so the load only succeeds if it starts at the current
        // position rather than at zero.
        stream.seek(3);
        ASSERT_EQ(GdipLoadImageFromStream(stream.get(), loaded.out()), Ok);
    }
    EXPECT_TRUE(pixelsAre(loaded.get(), [](int, int) { return 0xFFCAFE00u; })) << "after the stream is gone";
}

} // namespace
