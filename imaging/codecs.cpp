/*
 * Copies the platform's encoder list and encoder parameter lists into library records, and builds
 * the platform's parameter layout back from such records. GetImageEncoders asks for the list's
 * size, lets the platform fill one zeroed buffer, and copies each record out through
 * FromPlatformRecord, turning GUIDs into registry text and wide strings into UTF-8.
 * FindEncoderClsid searches a fresh copy. ReadEncoderParameters parses a raw parameter list with
 * memcpy and bounds checks, sizing values with EncoderValueSize. NativeEncoderParameters does the
 * reverse, pointing each entry at its item's bytes.
 */
#include "codecs.h"

#include "conversions.h"
#include "gdiplus_binding.h"
#include "status_kit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quillory {
namespace {

Bytes CopyOf(const BYTE* memory, std::uint64_t count)
{
    // A null pointer or a zero count gives empty Bytes, so a record without signatures carries
    // none.
    if (!memory || count == 0)
        return {};
    return Bytes(memory, memory + count);
}

CodecInfo FromPlatformRecord(const ImageCodecInfo& codec)
{
    CodecInfo record;
    record.Clsid = GuidToText(GuidBytes(codec.Clsid));
    record.FormatID = GuidToText(GuidBytes(codec.FormatID));
    record.CodecName = WideToAnsi(codec.CodecName);
    record.DllName = WideToAnsi(codec.DllName);
    record.FormatDescription = WideToAnsi(codec.FormatDescription);
    record.FilenameExtension = WideToAnsi(codec.FilenameExtension);
    record.MimeType = WideToAnsi(codec.MimeType);
    record.Flags = codec.Flags;
    record.Version = codec.Version;
    record.SigCount = codec.SigCount;
    record.SigSize = codec.SigSize;
    // The product is taken in 64 bits so two 32-bit fields cannot overflow. For example, 2
    // signatures of 8 bytes copy 16 bytes each of pattern and mask.
    const std::uint64_t signatureBytes = std::uint64_t{codec.SigCount} * codec.SigSize;
    record.SigPattern = CopyOf(codec.SigPattern, signatureBytes);
    record.SigMask = CopyOf(codec.SigMask, signatureBytes);
    return record;
}

} // namespace

int GetImageEncoders(std::vector<CodecInfo>& records)
{
    UINT count = 0;
    UINT size = 0;
    if (!Act(Flat().GdipGetImageEncodersSize, &count, &size))
        return 0;

    // The records hold pointers, so the buffer is allocated with the
    // alignment they need rather than as plain bytes.
    std::unique_ptr<void, FreeMemory> buffer(std::calloc(std::max<std::size_t>(size, 1), 1));
    // The max(size, 1) above keeps a zero size from looking like a failed allocation, since calloc
    // of 0 may return null.
    if (!buffer) {
        StoreStatus(OutOfMemory);
        return 0;
    }
    auto* codecs = static_cast<ImageCodecInfo*>(buffer.get());
    // A failed listing leaves a zeroed buffer, which must not pass for a list
    // of encoders.
    if (!Act(Flat().GdipGetImageEncoders, count, size, codecs))
        return 0;

    // Only the records the buffer really holds are read, whatever count the
    // platform reported; the text addresses point into the same buffer.
    const std::size_t held = std::min<std::size_t>(count, size / sizeof(ImageCodecInfo));
    // listed keeps count entries. If count is 5 but the buffer holds only 3 records, the last 2
    // stay default-constructed and the return is still 5.
    std::vector<CodecInfo> listed(count);
    for (std::size_t index = 0; index < held; ++index)
        listed[index] = FromPlatformRecord(codecs[index]);
    // records is replaced only after every record has been copied.
    records = std::move(listed);
    return static_cast<int>(count);
}

std::string FindEncoderClsid(const std::string& format)
{
    std::vector<CodecInfo> encoders;
    // A failed enumeration leaves encoders empty, so the search falls through to empty text.
    GetImageEncoders(encoders);
    for (const auto& encoder : encoders)
        if (encoder.FormatID == format)
            return encoder.Clsid;
    return {};
}

std::size_t EncoderValueSize(std::uint32_t type)
{
    // Rationals and long ranges are two 32-bit numbers, and a rational range is two rationals.
    switch (type) {
    case EncoderParameterValueTypeByte:
    case EncoderParameterValueTypeASCII:
    case EncoderParameterValueTypeUndefined:
        return 1;
    case EncoderParameterValueTypeShort:
        return 2;
    case EncoderParameterValueTypeLong:
        return 4;
    case EncoderParameterValueTypeRational:
    case EncoderParameterValueTypeLongRange:
        return 8;
    case EncoderParameterValueTypeRationalRange:
        return 16;
    default:
        return 0;
    }
}

EncoderParameterSet ReadEncoderParameters(const void* list, std::size_t size)
{
    EncoderParameterSet set;
    const std::size_t entriesOffset = offsetof(EncoderParameters, Parameter);
    // A buffer too small even for Count gives the empty set with Count 0.
    if (!list || size < entriesOffset)
        return set;
    const auto* bytes = static_cast<const std::uint8_t*>(list);
    UINT count = 0;
    // memcpy is used instead of a cast because list need not be aligned for the platform's record.
    std::memcpy(&count, bytes + offsetof(EncoderParameters, Count), sizeof(count));
    // For example, a count of 10 in a buffer with room for 2 entries reads 2.
    const std::size_t held = std::min<std::size_t>(count, (size - entriesOffset) / sizeof(EncoderParameter));

    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t end = start + size;
    set.Parameters.resize(held);
    for (std::size_t index = 0; index < held; ++index) {
        EncoderParameter entry;
        std::memcpy(&entry, bytes + entriesOffset + index * sizeof(EncoderParameter), sizeof(entry));
        EncoderParameterItem& item = set.Parameters[index];
        item.Guid = GuidToText(GuidBytes(entry.Guid));
        item.NumberOfValues = entry.NumberOfValues;
        item.Type = entry.Type;
        // An address outside the buffer cannot be checked, so it is not read.
        const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(entry.Value);
        if (value < start || value >= end)
            continue;
        const std::uint64_t wanted = std::uint64_t{entry.NumberOfValues} * EncoderValueSize(entry.Type);
        // The copy is clipped at the buffer's end. For example, 4 Long values starting 8 bytes
        // before the end copy 8 bytes, and a type of size 0 copies nothing.
        const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, end - value));
        const std::uint8_t* values = bytes + (value - start);
        item.Value.assign(values, values + copied);
    }
    // Count is set to the entries actually read, which keeps it equal to Parameters.size().
    set.Count = static_cast<std::int32_t>(held);
    return set;
}

NativeEncoderParameters::NativeEncoderParameters(const EncoderParameterSet& set)
{
    // A refused set leaves list_ null, so Valid reports false.
    if (set.Count < 0 || static_cast<std::size_t>(set.Count) != set.Parameters.size())
        return;
    for (const auto& item : set.Parameters) {
        const std::uint64_t needed = std::uint64_t{item.NumberOfValues} * EncoderValueSize(item.Type);
        if (needed > item.Value.size())
            return;
    }

    const std::size_t entriesOffset = offsetof(EncoderParameters, Parameter);
    // At least a whole record is allocated, so an empty set still yields a list with Count 0.
    const std::size_t bytes =
        std::max(sizeof(EncoderParameters), entriesOffset + set.Parameters.size() * sizeof(EncoderParameter));
    list_.reset(std::calloc(1, bytes));
    if (!list_)
        return;
    auto* list = static_cast<EncoderParameters*>(list_.get());
    list->Count = static_cast<UINT>(set.Count);
    // Entries are addressed from Parameter's offset, so entries past the record's declared array
    // land in the extra bytes allocated above.
    auto* entries = reinterpret_cast<EncoderParameter*>(static_cast<std::byte*>(list_.get()) + entriesOffset);
    for (std::size_t index = 0; index < set.Parameters.size(); ++index) {
        const auto& item = set.Parameters[index];
        entries[index].Guid = GuidFromBytes(TextToGuid(item.Guid));
        entries[index].NumberOfValues = item.NumberOfValues;
        entries[index].Type = item.Type;
        // The platform only reads the values, through the interface's
        // non-const pointer.
        entries[index].Value = item.Value.empty() ? nullptr : const_cast<std::uint8_t*>(item.Value.data());
    }
}

} // namespace quillory
