/*
 * Scripts the fake's two encoder routines from a fixed list of encoders. The size query is
 * answered with a count and a byte size, and the list call by writing records into the caller's
 * buffer. ScriptedEncoder holds one encoder's texts and bytes as owned values. Size() counts the
 * records plus every text with its terminator and every signature byte, and WriteInto packs those
 * texts and bytes after the records and points each record's fields at them. Install captures
 * this, so a listing must outlive every call the fake makes through it.
 */
#pragma once

// A scripted encoder list for the fake: the platform's codec records laid out
// as the platform lays them out, records first and every text and signature
// they point to after them in the same caller buffer.

#include "recording_fake.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quillory::testing {

// One encoder's fields, with texts held without terminators; Size and WriteInto add one terminator
// for each text.
struct ScriptedEncoder {
    GUID clsid;
    GUID format;
    std::u16string codecName;
    std::u16string dllName;
    std::u16string formatDescription;
    std::u16string filenameExtension;
    std::u16string mimeType;
    DWORD flags = 0;
    DWORD version = 0;
    DWORD sigCount = 0;
    DWORD sigSize = 0;
    std::vector<BYTE> sigPattern; // sigCount * sigSize bytes
    // In the ready-made encoders this is as long as sigPattern; when it is empty, WriteInto leaves
    // the record's SigMask null.
    std::vector<BYTE> sigMask;
};

// GUIDs in structure form. The clsid texts below are what the codec tests expect GuidToText to
// make of the clsid structures.
inline constexpr GUID BmpFormatGuid = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID PngFormatGuid = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID MemoryBmpFormatGuid = {
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID BmpEncoderClsid = {0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID PngEncoderClsid = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr const char* BmpEncoderClsidText = "{557CF400-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr const char* PngEncoderClsidText = "{557CF406-1A04-11D3-9A73-0000F81EF32E}";

// What the platform's own encoders report: encoders and decoders of bitmaps
// that come with it.
inline constexpr DWORD BuiltInEncoderFlags =
    ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;

// The values follow ScriptedEncoder's field order, so flags, version 1, sigCount 1, sigSize 2,
// then pattern and mask, land by position.
inline ScriptedEncoder BmpEncoder()
{
    return {BmpEncoderClsid, BmpFormatGuid, u"Built-in BMP Codec", u"", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp",
        BuiltInEncoderFlags, 1, 1, 2, {0x42, 0x4D}, {0xFF, 0xFF}};
}

inline ScriptedEncoder PngEncoder()
{
    return {PngEncoderClsid, PngFormatGuid, u"Built-in PNG Codec", u"", u"PNG", u"*.PNG", u"image/png",
        BuiltInEncoderFlags, 1, 1, 8, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, std::vector<BYTE>(8, 0xFF)};
}

class EncoderListing {
public:
    explicit EncoderListing(std::vector<ScriptedEncoder> encoders) : encoders_(std::move(encoders)) { }

    UINT Count() const { return static_cast<UINT>(encoders_.size()); }

    // Each record adds sizeof(ImageCodecInfo), each of its five texts adds its length plus one in
    // WCHARs, and each signature byte adds one. For example, mimeType u"x" takes two WCHARs.
    UINT Size() const
    {
        std::size_t size = encoders_.size() * sizeof(ImageCodecInfo);
        for (const auto& encoder : encoders_) {
            for (const auto* text : Texts(encoder))
                size += (text->size() + 1) * sizeof(WCHAR);
            size += encoder.sigPattern.size() + encoder.sigMask.size();
        }
        return static_cast<UINT>(size);
    }

    // Fills a buffer of Size() bytes; every address points into it.
    void WriteInto(ImageCodecInfo* records) const
    {
        // The tail starts just after the last record header; texts and signatures are packed there
        // in record order with no padding.
        auto* tail = reinterpret_cast<BYTE*>(records + encoders_.size());
        for (std::size_t index = 0; index < encoders_.size(); ++index) {
            const auto& encoder = encoders_[index];
            ImageCodecInfo& record = records[index];
            record.Clsid = encoder.clsid;
            record.FormatID = encoder.format;
            // These slots line up one for one with the order Texts() returns, so the two lists
            // must change together.
            const WCHAR** addresses[] = {&record.CodecName, &record.DllName, &record.FormatDescription,
                &record.FilenameExtension, &record.MimeType};
            const auto texts = Texts(encoder);
            for (std::size_t text = 0; text < texts.size(); ++text) {
                const std::size_t bytes = (texts[text]->size() + 1) * sizeof(WCHAR);
                // Copying size() + 1 units brings the terminator from c_str() into the buffer.
                std::memcpy(tail, texts[text]->c_str(), bytes);
                *addresses[text] = reinterpret_cast<const WCHAR*>(tail);
                tail += bytes;
            }
            record.Flags = encoder.flags;
            record.Version = encoder.version;
            record.SigCount = encoder.sigCount;
            record.SigSize = encoder.sigSize;
            // Place moves tail past the pattern, so the mask lands right after it.
            record.SigPattern = Place(tail, encoder.sigPattern);
            record.SigMask = Place(tail, encoder.sigMask);
        }
    }

    // Scripts the size query and the list call to answer this listing.
    void Install(RecordingFake& fake) const
    {
        // The handlers capture this, so the listing must outlive the fake's use of them.
        fake.on.GdipGetImageEncodersSize = [this](UINT* count, UINT* size) {
            *count = Count();
            *size = Size();
            return GpStatus{Ok};
        };
        fake.on.GdipGetImageEncoders = [this](UINT count, UINT size, ImageCodecInfo* records) {
            // The list call is refused unless it gets back the count and size the query reported
            // and a buffer; the codec tests rely on this.
            if (count != Count() || size != Size() || !records)
                return GpStatus{InvalidParameter};
            WriteInto(records);
            return GpStatus{Ok};
        };
    }

private:
    // The five texts, in the order of the record's text fields used by WriteInto.
    static std::vector<const std::u16string*> Texts(const ScriptedEncoder& encoder)
    {
        return {&encoder.codecName, &encoder.dllName, &encoder.formatDescription, &encoder.filenameExtension,
            &encoder.mimeType};
    }

    // tail is taken by reference so each placement moves it on. Empty bytes copy nothing and give
    // a null pointer instead of an address in the tail.
    static const BYTE* Place(BYTE*& tail, const std::vector<BYTE>& bytes)
    {
        if (bytes.empty())
            return nullptr;
        std::memcpy(tail, bytes.data(), bytes.size());
        const BYTE* placed = tail;
        tail += bytes.size();
        return placed;
    }

    std::vector<ScriptedEncoder> encoders_;
};

} // namespace quillory::testing
