/*
 * Exercises multi-frame saving. A save begun with the MultiFrame flag through
 * GdipSaveImageToStream or GdipSaveImageToFile stays open on its first image. GdipSaveAddImage and
 * GdipSaveAdd append frames along the page or time dimension, and Flush, LastFrame or deleting the
 * image ends the save and writes the file. TIFF results are decoded back through the engine page
 * by page, and GIF results through giflib. SaveFlag builds the one-entry parameter list each call
 * takes, FrameBitmaps paints the three `frames`, and references() shows which objects hold a
 * stream, including bitmaps loaded from one.
 */
#include "engine_fixture.h"
#include "memory_streams.h"
#include "pixel_expectations.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using raster_test::decode;
using raster_test::gifEncoder;
using raster_test::hex;
using raster_test::MemoryStream;
using raster_test::OwnedBitmap;
using raster_test::pageDimension;
using raster_test::pixelsAre;
using raster_test::pngEncoder;
using raster_test::saveFlagCategory;
using raster_test::tiffEncoder;

using Bytes = std::vector<std::uint8_t>;

class MultiFrameSaving : public EngineTest { };

// A parameter list holding one SaveFlag of `value`, of the Long type unless
// a test says otherwise.
struct SaveFlag {
    // `type` lets a test pass a page flag in a type the encoder must refuse, as the Short case
    // does; the list always counts exactly one parameter carrying one value.
    explicit SaveFlag(ULONG flag, ULONG type = EncoderParameterValueTypeLong) : value(flag)
    {
        list.Count = 1;
        list.Parameter[0].Guid = saveFlagCategory;
        list.Parameter[0].NumberOfValues = 1;
        list.Parameter[0].Type = type;
        // The parameter points at this object's own `value`, so the object must stay alive for
        // every call it is passed to; each test keeps its flags in scope across the whole save.
        list.Parameter[0].Value = &value;
    }
    // A copy would keep pointing at the source's `value`, so copying is removed.
    SaveFlag(const SaveFlag&) = delete;
    SaveFlag& operator=(const SaveFlag&) = delete;
    const EncoderParameters* get() const { return &list; }

    ULONG value;
    EncoderParameters list{};
};

// One frame of a test: its size, the colour filling it and the colour of
// its top-right pixel, which shows a flip or a shift.
struct Frame {
    int width;
    int height;
    ARGB fill;
    ARGB corner;

    // Only the top-right pixel differs: for frames[0] (10 by 20), pixel (9, 0) is 0xFF000080 and
    // every other is 0xFFFF0000, so a horizontal flip would move it to (0, 0), a vertical one to
    // (9, 19), and a shift elsewhere.
    ARGB expected(int x, int y) const { return x == width - 1 && y == 0 ? corner : fill; }
};

// The sizes differ so that a page read back in the wrong order or size fails. The widest (30) and
// the tallest (20) come from different frames, which is why the GIF screen must be 30 by 20.
const Frame frames[] = {
    {10, 20, 0xFFFF0000, 0xFF000080},
    {30, 15, 0xFF00FF00, 0xFF400000},
    {7, 9, 0xFF0000FF, 0xFFFFFF00},
};

void paint(GpBitmap* bitmap, const Frame& frame)
{
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x)
            ASSERT_EQ(GdipBitmapSetPixel(bitmap, x, y, frame.expected(x, y)), Ok);
    }
}

// bitmaps[i] is painted as frames[i]. Each OwnedBitmap sits on the heap, so the vector never moves
// one as it grows. Destroying a FrameBitmaps deletes all three images, which
// DeletingTheImageMidSaveWritesTheFramesAdded uses to end a save.
struct FrameBitmaps {
    FrameBitmaps()
    {
        for (const Frame& frame : frames) {
            bitmaps.emplace_back(std::make_unique<OwnedBitmap>(frame.width, frame.height));
            paint(bitmaps.back()->get(), frame);
        }
    }
    GpImage* operator[](std::size_t index) const { return bitmaps[index]->get(); }
    std::vector<std::unique_ptr<OwnedBitmap>> bitmaps;
};

// The references a stream holds: its count after one more AddRef, less one.
ULONG references(IStream* stream)
{
    // For a stream held only by its MemoryStream, AddRef raises the count to 2 and Release returns
    // 1, leaving the count as it was.
    stream->lpVtbl->AddRef(stream);
    return stream->lpVtbl->Release(stream);
}

class TemporaryPath {
public:
    TemporaryPath()
    {
        // The process id and a per-process counter keep names apart between the passes of a loop
        // and between test processes sharing the temporary directory.
        path_ = std::filesystem::temp_directory_path() /
            ("multi-frame-saving-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".tif");
        // Kept as a member so the pointer that wide() hands out stays valid while this object
        // lives.
        wide_ = std::u16string(path_.u16string());
    }
    ~TemporaryPath() { std::filesystem::remove(path_); }
    const WCHAR* wide() const { return reinterpret_cast<const WCHAR*>(wide_.c_str()); }
    Bytes read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool exists() const { return std::filesystem::exists(path_); }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
    std::u16string wide_;
};

// Reads `file` back and expects its pages to be `expected`, each selected
// in turn with its size and every pixel.
void expectTiffPages(const Bytes& file, std::span<const Frame> expected)
{
    OwnedBitmap loaded;
    ASSERT_EQ(decode(file, loaded), Ok);
    UINT count = 0;
    ASSERT_EQ(GdipImageGetFrameCount(loaded.get(), &pageDimension, &count), Ok);
    // ASSERT rather than EXPECT: a count other than expected.size() stops here, before the loop
    // indexes past `expected`.
    ASSERT_EQ(count, expected.size());
    for (UINT page = 0; page < count; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Selecting a page changes what the width, height and pixel calls below report.
        ASSERT_EQ(GdipImageSelectActiveFrame(loaded.get(), &pageDimension, page), Ok);
        UINT width = 0;
        UINT height = 0;
        EXPECT_EQ(GdipGetImageWidth(loaded.get(), &width), Ok);
        EXPECT_EQ(GdipGetImageHeight(loaded.get(), &height), Ok);
        EXPECT_EQ(width, static_cast<UINT>(expected[page].width));
        EXPECT_EQ(height, static_cast<UINT>(expected[page].height));
        const Frame& frame = expected[page];
        EXPECT_TRUE(pixelsAre(loaded.get(), [&](int x, int y) { return frame.expected(x, y); }));
    }
}

TEST_F(MultiFrameSaving, BadArgumentsAndSavesNotBegunAreRefused)
{
    OwnedBitmap image(4, 4);
    OwnedBitmap other(4, 4);
    SaveFlag flush(EncoderValueFlush);
    SaveFlag page(EncoderValueFrameDimensionPage);
    struct Case {
        const char* what;
        GpStatus status;
        GpStatus expected;
    };
    // Each call runs as the array is built, in the listed order, before any check. The
    // null-parameters rows use images that never began a save and still answer InvalidParameter,
    // so arguments are checked before the save state. The Win32Error rows show that an image
    // without a running multi-frame save is refused.
    const Case cases[] = {
        {"SaveAdd, null image", GdipSaveAdd(nullptr, flush.get()), InvalidParameter},
        {"SaveAdd, null parameters", GdipSaveAdd(image.get(), nullptr), InvalidParameter},
        {"SaveAddImage, null image", GdipSaveAddImage(nullptr, other.get(), page.get()), InvalidParameter},
        {"SaveAddImage, null new image", GdipSaveAddImage(image.get(), nullptr, page.get()), InvalidParameter},
        {"SaveAddImage, null parameters", GdipSaveAddImage(image.get(), other.get(), nullptr), InvalidParameter},
        {"SaveAdd before any multi-frame save", GdipSaveAdd(image.get(), flush.get()), Win32Error},
        {"SaveAddImage before any multi-frame save", GdipSaveAddImage(image.get(), other.get(), page.get()),
            Win32Error},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.status, row.expected) << row.what;
}

// The same three pages, saved through a stream and through a file name, and
// ended by Flush or by LastFrame on the last page.
TEST_F(MultiFrameSaving, TiffPagesReadBackPageByPage)
{
    // All four pairs of destination and ending. Each pass builds fresh bitmaps, a fresh stream and
    // a fresh path, so no save is left open from the pass before.
    for (const bool toFile : {false, true}) {
        for (const bool lastFrame : {false, true}) {
            SCOPED_TRACE(std::string(toFile ? "file" : "stream") + (lastFrame ? ", LastFrame" : ", Flush"));
            FrameBitmaps bitmaps;
            MemoryStream stream;
            TemporaryPath path;
            SaveFlag multiFrame(EncoderValueMultiFrame);
            SaveFlag page(EncoderValueFrameDimensionPage);
            SaveFlag last(EncoderValueLastFrame);
            SaveFlag flush(EncoderValueFlush);
            if (toFile)
                ASSERT_EQ(GdipSaveImageToFile(bitmaps[0], path.wide(), &tiffEncoder, multiFrame.get()), Ok);
            else
                ASSERT_EQ(GdipSaveImageToStream(bitmaps[0], stream.get(), &tiffEncoder, multiFrame.get()), Ok);
            ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], page.get()), Ok);
            // Nothing reaches the destination before the save ends.
            EXPECT_FALSE(path.exists());
            // The stream's block starts empty, so its size stays 0 until the save writes.
            EXPECT_EQ(stream.contents().size(), 0u);
            // LastFrame on the third page ends the save by itself; otherwise the page is added
            // plainly and Flush ends the save.
            if (lastFrame) {
                ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[2], last.get()), Ok);
            } else {
                ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[2], page.get()), Ok);
                ASSERT_EQ(GdipSaveAdd(bitmaps[0], flush.get()), Ok);
            }
            // contents() copies the whole block whatever the stream position, so the position the
            // save leaves does not matter.
            expectTiffPages(toFile ? path.read() : stream.contents(), frames);
            // The save is over: nothing more is added.
            EXPECT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], page.get()), Win32Error);
            EXPECT_EQ(GdipSaveAdd(bitmaps[0], flush.get()), Win32Error);
        }
    }
}

TEST_F(MultiFrameSaving, RefusedStepsLeaveTheSaveAsItWas)
{
    FrameBitmaps bitmaps;
    MemoryStream stream;
    SaveFlag multiFrame(EncoderValueMultiFrame);
    SaveFlag page(EncoderValueFrameDimensionPage);
    SaveFlag time(EncoderValueFrameDimensionTime);
    SaveFlag resolution(EncoderValueFrameDimensionResolution);
    // The right dimension value in the Short type, so only the type makes it wrong.
    SaveFlag shortFlag(EncoderValueFrameDimensionPage, EncoderParameterValueTypeShort);
    SaveFlag flush(EncoderValueFlush);
    ASSERT_EQ(GdipSaveImageToStream(bitmaps[0], stream.get(), &tiffEncoder, multiFrame.get()), Ok);
    struct Case {
        const char* what;
        const EncoderParameters* parameters;
    };
    // A TIFF's pages run along the page dimension; a flag of another type is
    // not one the encoder reads.
    const Case refused[] = {
        {"time dimension", time.get()},
        {"resolution dimension", resolution.get()},
        {"flag of type Short", shortFlag.get()},
    };
    // Each refusal must add nothing: the file below holds frames[0] and frames[2] only, with no
    // trace of the refused frames[1].
    for (const Case& row : refused)
        EXPECT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], row.parameters), InvalidParameter) << row.what;
    ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[2], page.get()), Ok);
    ASSERT_EQ(GdipSaveAdd(bitmaps[0], flush.get()), Ok);
    expectTiffPages(stream.contents(), std::vector<Frame>{frames[0], frames[2]});
}

// Without an image of its own, SaveAdd adds the image itself again.
TEST_F(MultiFrameSaving, SaveAddAddsTheImageItself)
{
    FrameBitmaps bitmaps;
    MemoryStream stream;
    SaveFlag multiFrame(EncoderValueMultiFrame);
    SaveFlag page(EncoderValueFrameDimensionPage);
    SaveFlag flush(EncoderValueFlush);
    ASSERT_EQ(GdipSaveImageToStream(bitmaps[1], stream.get(), &tiffEncoder, multiFrame.get()), Ok);
    // The page flag with no new image appends bitmaps[1] itself, so the file has frames[1] twice.
    ASSERT_EQ(GdipSaveAdd(bitmaps[1], page.get()), Ok);
    ASSERT_EQ(GdipSaveAdd(bitmaps[1], flush.get()), Ok);
    expectTiffPages(stream.contents(), std::vector<Frame>{frames[1], frames[1]});
}

// An image deleted in the middle of its save ends it: the pages added so
// far make a whole file, and the stream is no longer held.
TEST_F(MultiFrameSaving, DeletingTheImageMidSaveWritesTheFramesAdded)
{
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "stream");
        MemoryStream stream;
        TemporaryPath path;
        SaveFlag multiFrame(EncoderValueMultiFrame);
        SaveFlag page(EncoderValueFrameDimensionPage);
        {
            FrameBitmaps bitmaps;
            if (toFile) {
                ASSERT_EQ(GdipSaveImageToFile(bitmaps[0], path.wide(), &tiffEncoder, multiFrame.get()), Ok);
            } else {
                ASSERT_EQ(GdipSaveImageToStream(bitmaps[0], stream.get(), &tiffEncoder, multiFrame.get()), Ok);
                // 2 is the MemoryStream's own reference plus the one the running save keeps.
                EXPECT_EQ(references(stream.get()), 2u) << "the stream is held while the save runs";
            }
            ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], page.get()), Ok);
        }
        // Back to the MemoryStream's one reference. In the file pass the stream was never given to
        // a save, so it reads 1 as well.
        EXPECT_EQ(references(stream.get()), 1u);
        expectTiffPages(toFile ? path.read() : stream.contents(), std::vector<Frame>{frames[0], frames[1]});
    }
}

// The GIF read back with giflib itself: a screen holding the largest frame,
// the loop count, and each frame's size, local colours, pixels and delay.
TEST_F(MultiFrameSaving, GifFramesCarryTheirDelaysColoursAndTheLoopCount)
{
    FrameBitmaps bitmaps;
    // One delay per frame, each set as a Long property on its own bitmap and expected back in that
    // frame's graphics control block.
    const LONG delays[] = {10, 250, 7};
    for (std::size_t index = 0; index < std::size(delays); ++index) {
        LONG delay = delays[index];
        PropertyItem item{0x5100, sizeof delay, PropertyTagTypeLong, &delay};
        ASSERT_EQ(GdipSetPropertyItem(bitmaps[index], &item), Ok);
    }
    // The loop count is set as a Short on the first image only, and is expected back in the
    // NETSCAPE2.0 block before the first frame.
    std::uint16_t loops = 3;
    PropertyItem loopItem{0x5101, sizeof loops, PropertyTagTypeShort, &loops};
    ASSERT_EQ(GdipSetPropertyItem(bitmaps[0], &loopItem), Ok);

    MemoryStream stream;
    SaveFlag multiFrame(EncoderValueMultiFrame);
    SaveFlag time(EncoderValueFrameDimensionTime);
    SaveFlag page(EncoderValueFrameDimensionPage);
    SaveFlag flush(EncoderValueFlush);
    ASSERT_EQ(GdipSaveImageToStream(bitmaps[0], stream.get(), &gifEncoder, multiFrame.get()), Ok);
    // The page dimension is refused and adds nothing, so the file below still has exactly three
    // frames.
    EXPECT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], page.get()), InvalidParameter) << "a GIF's frames are times";
    ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[1], time.get()), Ok);
    ASSERT_EQ(GdipSaveAddImage(bitmaps[0], bitmaps[2], time.get()), Ok);
    ASSERT_EQ(GdipSaveAdd(bitmaps[0], flush.get()), Ok);
    const Bytes file = stream.contents();

    struct Reader {
        const Bytes& bytes;
        std::size_t at = 0;
        // giflib's input callback copies up to `count` bytes from `at` and returns how many it
        // copied, fewer at the end. For example, with 100 bytes and `at` at 95, a request for 10
        // gives 5, and any later request gives 0.
        static int read(GifFileType* gif, GifByteType* target, int count)
        {
            auto* reader = static_cast<Reader*>(gif->UserData);
            const int available = static_cast<int>(std::min<std::size_t>(count, reader->bytes.size() - reader->at));
            std::memcpy(target, reader->bytes.data() + reader->at, static_cast<std::size_t>(available));
            reader->at += static_cast<std::size_t>(available);
            return available;
        }
    } reader{file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, Reader::read, &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 30);
    EXPECT_EQ(gif->SHeight, 20);
    // A null global map, with a non-null local one per frame (checked below), means each frame's
    // colours come from its own table.
    EXPECT_EQ(gif->SColorMap, nullptr) << "every frame carries its own colours";
    ASSERT_EQ(gif->ImageCount, 3);

    // The NETSCAPE2.0 block before the first frame: sub-block 1, then the
    // count little-endian.
    int loopCount = -1;
    const SavedImage& first = gif->SavedImages[0];
    for (int block = 0; block + 1 < first.ExtensionBlockCount; ++block) {
        const ExtensionBlock& leader = first.ExtensionBlocks[block];
        if (leader.Function == APPLICATION_EXT_FUNC_CODE && leader.ByteCount == 11 &&
            std::memcmp(leader.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = first.ExtensionBlocks[block + 1];
            ASSERT_EQ(data.ByteCount, 3);
            EXPECT_EQ(data.Bytes[0], 1);
            // Bytes 1 and 2 are the count's low and high byte: 03 00 gives 3.
            loopCount = data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    EXPECT_EQ(loopCount, 3);

    for (int index = 0; index < gif->ImageCount; ++index) {
        SCOPED_TRACE("frame " + std::to_string(index));
        const SavedImage& image = gif->SavedImages[index];
        const Frame& frame = frames[index];
        EXPECT_EQ(image.ImageDesc.Left, 0);
        EXPECT_EQ(image.ImageDesc.Top, 0);
        ASSERT_EQ(image.ImageDesc.Width, frame.width);
        ASSERT_EQ(image.ImageDesc.Height, frame.height);
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, index, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[index]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        const ColorMapObject* map = image.ImageDesc.ColorMap;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                // RasterBits holds one palette index per pixel, in rows of the frame's width.
                const int index = image.RasterBits[y * frame.width + x];
                ASSERT_LT(index, map->ColorCount);
                const GifColorType colour = map->Colors[index];
                const ARGB actual = 0xFF000000u | colour.Red << 16 | colour.Green << 8 | colour.Blue;
                // Every pixel must come back exactly, corner included, which also catches a
                // flipped or shifted frame.
                ASSERT_EQ(hex(actual), hex(frame.expected(x, y))) << "at " << x << ", " << y;
            }
        }
    }
    DGifCloseFile(gif, &error);
}

// A bitmap loaded from a stream holds one reference to it while it lives;
// a clone holds none, and a refused load none either.
TEST_F(MultiFrameSaving, LoadedBitmapHoldsItsStream)
{
    OwnedBitmap source(3, 2);
    paint(source.get(), Frame{3, 2, 0xFF123456, 0xFF654321});
    // A small PNG made by the engine's own encoder gives the loads below a file they can read.
    const Bytes png = raster_test::encode(source.get(), raster_test::pngEncoder);
    MemoryStream stream(png);
    ASSERT_EQ(references(stream.get()), 1u);
    {
        OwnedBitmap loaded;
        ASSERT_EQ(GdipLoadImageFromStream(stream.get(), reinterpret_cast<GpImage**>(loaded.out())), Ok);
        // The loaded bitmap keeps one reference for as long as it lives.
        EXPECT_EQ(references(stream.get()), 2u);
        {
            OwnedBitmap copy;
            ASSERT_EQ(GdipCloneImage(loaded.get(), reinterpret_cast<GpImage**>(copy.out())), Ok);
            // A clone adds none, and deleting it at the end of this scope releases none.
            EXPECT_EQ(references(stream.get()), 2u);
        }
        OwnedBitmap created;
        // The first load may have moved the position; seeking to 0 lets the second read begin at
        // the file's first byte.
        stream.seek(0);
        ASSERT_EQ(GdipCreateBitmapFromStream(stream.get(), created.out()), Ok);
        EXPECT_EQ(references(stream.get()), 3u);
    }
    // Both bitmaps were deleted at the end of the scope and have released their references.
    EXPECT_EQ(references(stream.get()), 1u);

    // Three bytes no decoder takes; the refused load must keep no reference either.
    MemoryStream garbage(Bytes{0x01, 0x02, 0x03});
    GpImage* refused = nullptr;
    EXPECT_NE(GdipLoadImageFromStream(garbage.get(), &refused), Ok);
    EXPECT_EQ(references(garbage.get()), 1u);
}

} // namespace
