// Runs a sequence of stream operations, decoded from the input, on a stream
// over global memory and its clones, and checks each answer against a plain
// model: one byte vector shared by all the streams and one position each.
// Any difference aborts.
//
// Sizes, counts and moves are kept within a few tens of kilobytes, so that a
// sequence costs microseconds and never asks for more memory than it uses;
// CopyTo still crosses its 64 KiB chunk size.

#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace quillory::fuzz {
namespace {

// Clone stops at this count, so the first stream and at most three clones share the block at any
// time.
constexpr std::size_t MostStreams = 4;
// Seek offsets are drawn from minus to plus this, and counts for Read, SetSize and CopyTo go up to
// LargestCount; 70000 is above 65536, so one CopyTo can take two pieces.
constexpr int LargestMove = 70000;
constexpr std::uint32_t LargestCount = 70000;
// Seeks beyond this are not made, so that many moves in a row cannot make a
// later write grow the block to more than the model can cheaply compare.
constexpr std::int64_t FarthestPosition = std::int64_t{1} << 20;
// CopyTo moves its bytes in pieces of this size; the model does the same,
// since a copy onto the same block sees the bytes its earlier pieces wrote.
constexpr std::uint64_t CopyPieceBytes = std::uint64_t{64} << 10;

// bytes stands for the one block that every stream reads and writes; positions[i] belongs to
// streams[i], and Clone and Release change both vectors at the same index so they stay parallel.
struct Model {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> positions; // one per open stream

    // Writes `data` at `position`, first filling any gap past the end with zeros.
    void write(std::uint64_t position, const std::uint8_t* data, std::size_t count)
    {
        // Without this return, a zero-length write at a position past the end would lengthen the
        // model to that position.
        if (count == 0)
            return;
        // For example, 10 bytes, position 15 and count 3: the model grows to 18 bytes, with 10 to
        // 14 zeros and 15 to 17 the data.
        if (bytes.size() < position + count)
            bytes.resize(position + count, 0);
        std::copy(data, data + count, bytes.begin() + static_cast<std::ptrdiff_t>(position));
    }

    // A position at or past the end gives 0 rather than wrapping: with 10 bytes, position 12 gives
    // 0.
    std::size_t available(std::uint64_t position) const
    {
        return position < bytes.size() ? bytes.size() - position : 0;
    }
};

// The operation byte is drawn from 0 to OperationCount - 1, so OperationCount itself is never
// chosen.
enum Operation : std::uint8_t {
    Write,
    Read,
    SeekSet,
    SeekCurrent,
    SeekEnd,
    SeekBadOrigin,
    SetSize,
    Stat,
    Clone,
    CopyTo,
    Commit,
    Revert,
    Release,
    OperationCount
};

// Prefixes each message with its step, so an abort tells which operation in the sequence broke.
std::string At(std::size_t step, const char* what)
{
    return "step " + std::to_string(step) + ": " + what;
}

} // namespace
} // namespace quillory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillory::fuzz;
    FuzzedDataProvider input(data, size);

    std::vector<StreamOwner> streams;
    streams.push_back(EmptyStream());
    // The block is taken once, from the first stream, and every step's check reads it; this is why
    // Release never removes index 0.
    HGLOBAL block = nullptr;
    Expect(GetHGlobalFromStream(streams.front().get(), &block) == S_OK && block != nullptr,
        "GetHGlobalFromStream failed on a new stream");
    Model model;
    model.positions.push_back(0);

    // Each step consumes at least the operation byte, so the loop ends when the input runs out.
    for (std::size_t step = 0; input.remaining_bytes() > 0; ++step) {
        const auto operation = static_cast<Operation>(input.ConsumeIntegralInRange<int>(0, OperationCount - 1));
        // With one stream the range is 0 to 0 and no byte is needed.
        const std::size_t which = input.ConsumeIntegralInRange<std::size_t>(0, streams.size() - 1);
        IStream* stream = streams[which].get();
        std::uint64_t& position = model.positions[which];

        switch (operation) {
        case Write: {
            std::vector<std::uint8_t> bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 600));
            // 12345 is a sentinel: a Write that leaves the count untouched fails the next check.
            ULONG written = 12345;
            // An empty vector may give a null pointer, so the input itself is passed with a count
            // of 0.
            HRESULT result = stream->lpVtbl->Write(
                stream, bytes.data() == nullptr ? data : bytes.data(), static_cast<ULONG>(bytes.size()), &written);
            Expect(result == S_OK, At(step, "Write failed"));
            Expect(written == bytes.size(), At(step, "Write wrote fewer bytes than given"));
            model.write(position, bytes.data(), bytes.size());
            position += bytes.size();
            break;
        }
        case Read: {
            const auto count = input.ConsumeIntegralInRange<std::uint32_t>(0, LargestCount);
            // One byte more than asked, all 0xA5, so buffer[read] shows whether Read wrote past
            // what it reported.
            std::vector<std::uint8_t> buffer(count + 1, 0xA5);
            ULONG read = 12345;
            Expect(stream->lpVtbl->Read(stream, buffer.data(), count, &read) == S_OK, At(step, "Read failed"));
            // For example, 100 bytes, position 90 and count 50: 10 bytes are expected.
            const std::size_t expected = std::min<std::size_t>(count, model.available(position));
            Expect(read == expected, At(step, "Read read a different count"));
            // The start is clamped to the end so the iterator stays valid when the position lies
            // past the end; read is then 0.
            Expect(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read),
                       model.bytes.begin() +
                           static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, model.bytes.size()))),
                At(step, "Read read different bytes"));
            Expect(buffer[read] == 0xA5, At(step, "Read wrote past the bytes it reported"));
            position += read;
            break;
        }
        case SeekSet:
        case SeekCurrent:
        case SeekEnd:
        case SeekBadOrigin: {
            // A bad origin is drawn from 3 upward, above the three standard origins.
            const DWORD origin = operation == SeekSet ? STREAM_SEEK_SET
                : operation == SeekCurrent            ? STREAM_SEEK_CUR
                : operation == SeekEnd                ? STREAM_SEEK_END
                                                      : input.ConsumeIntegralInRange<DWORD>(3, 0xFFFFFFFFu);
            const LARGE_INTEGER move{input.ConsumeIntegralInRange<int>(-LargestMove, LargestMove)};
            const std::int64_t base = operation == SeekSet ? 0
                : operation == SeekCurrent                 ? static_cast<std::int64_t>(position)
                                                           : static_cast<std::int64_t>(model.bytes.size());
            // For example, position 100 with SeekCurrent and move -150 gives -50, which must be
            // refused and leaves the model's position as it was.
            const std::int64_t target = base + move.QuadPart;
            // Skipped before Seek is called, so the stream and the model keep the same position.
            if (target > FarthestPosition)
                break;
            ULARGE_INTEGER reported{0xDEADBEEFu};
            HRESULT result = stream->lpVtbl->Seek(stream, move, origin, &reported);
            if (operation == SeekBadOrigin || target < 0) {
                Expect(result == STG_E_INVALIDFUNCTION, At(step, "a bad Seek was not refused"));
            } else {
                Expect(result == S_OK, At(step, "Seek failed"));
                Expect(reported.QuadPart == static_cast<std::uint64_t>(target),
                    At(step, "Seek reported another position"));
                position = static_cast<std::uint64_t>(target);
            }
            break;
        }
        case SetSize: {
            // The model truncates or pads with zeros; no position is changed, even one now past
            // the end.
            const ULARGE_INTEGER wanted{input.ConsumeIntegralInRange<std::uint32_t>(0, LargestCount)};
            Expect(stream->lpVtbl->SetSize(stream, wanted) == S_OK, At(step, "SetSize failed"));
            model.bytes.resize(wanted.QuadPart, 0);
            break;
        }
        case Stat: {
            STATSTG stat{};
            // Either flag must leave the name null.
            const DWORD flag = input.ConsumeBool() ? STATFLAG_DEFAULT : STATFLAG_NONAME;
            Expect(stream->lpVtbl->Stat(stream, &stat, flag) == S_OK, At(step, "Stat failed"));
            Expect(stat.type == STGTY_STREAM, At(step, "Stat gave another type"));
            Expect(stat.cbSize.QuadPart == model.bytes.size(), At(step, "Stat gave another size"));
            Expect(stat.pwcsName == nullptr, At(step, "Stat named a memory stream"));
            break;
        }
        case Clone: {
            if (streams.size() == MostStreams)
                break;
            IStream* clone = nullptr;
            Expect(stream->lpVtbl->Clone(stream, &clone) == S_OK && clone != nullptr, At(step, "Clone failed"));
            // A clone starts at its source's position.
            const std::uint64_t clonePosition = position;
            streams.emplace_back(clone);
            model.positions.push_back(clonePosition);
            break;
        }
        case CopyTo: {
            // The target may be the source itself; then both position updates below fall on the
            // one entry, and each piece is written just after where it was read.
            const std::size_t targetIndex = input.ConsumeIntegralInRange<std::size_t>(0, streams.size() - 1);
            const auto count = input.ConsumeIntegralInRange<std::uint32_t>(0, LargestCount);
            ULARGE_INTEGER read{0xDEADBEEFu};
            ULARGE_INTEGER written{0xDEADBEEFu};
            HRESULT result =
                stream->lpVtbl->CopyTo(stream, streams[targetIndex].get(), ULARGE_INTEGER{count}, &read, &written);
            Expect(result == S_OK, At(step, "CopyTo failed"));
            std::uint64_t copied = 0;
            // Each piece is the least of what is left to copy, what the source has left and 64
            // KiB: 70000 of 70000 available gives 65536 and then 4464.
            while (copied < count) {
                const std::uint64_t piece =
                    std::min<std::uint64_t>({count - copied, model.available(model.positions[which]), CopyPieceBytes});
                // The source has reached its end, so the copy stops short of count.
                if (piece == 0)
                    break;
                // The piece is copied out first, because the write may resize the vector and may
                // overlap the range being read.
                std::vector<std::uint8_t> bytes(
                    model.bytes.begin() + static_cast<std::ptrdiff_t>(model.positions[which]),
                    model.bytes.begin() + static_cast<std::ptrdiff_t>(model.positions[which] + piece));
                model.positions[which] += piece;
                model.write(model.positions[targetIndex], bytes.data(), bytes.size());
                model.positions[targetIndex] += piece;
                copied += piece;
            }
            // Both counts must equal what the model moved.
            Expect(read.QuadPart == copied && written.QuadPart == copied, At(step, "CopyTo copied another count"));
            break;
        }
        case Commit:
            // Any flags are drawn, and every one must succeed.
            Expect(stream->lpVtbl->Commit(stream, input.ConsumeIntegral<DWORD>()) == S_OK, At(step, "Commit failed"));
            break;
        case Revert:
            Expect(stream->lpVtbl->Revert(stream) == S_OK, At(step, "Revert failed"));
            break;
        case Release:
            // The first stream stays, so the block stays alive for the checks below.
            if (which == 0)
                break;
            // Erasing from both vectors at the same index shifts later streams and their positions
            // down together.
            streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(which));
            model.positions.erase(model.positions.begin() + static_cast<std::ptrdiff_t>(which));
            break;
        case OperationCount:
            break;
        }

        // The block under every stream always holds exactly the stream's bytes.
        Expect(GlobalSize(block) == model.bytes.size(), At(step, "GlobalSize differs from the stream's length"));
        // An empty block is checked only for its size.
        if (!model.bytes.empty()) {
            const auto* address = static_cast<const std::uint8_t*>(GlobalLock(block));
            Expect(address != nullptr, At(step, "GlobalLock failed"));
            const bool same = std::equal(model.bytes.begin(), model.bytes.end(), address);
            GlobalUnlock(block);
            Expect(same, At(step, "the block's bytes differ from the model's"));
        }
    }
    return 0;
}
