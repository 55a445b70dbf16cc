/*
 * Holds the table of built-in codecs and answers lookups over it: the encoder list, an encoder by
 * class id, and a decoder chosen by a file's leading bytes. `recognizes` compares a file's first
 * bytes, masked, with each of a codec's signature patterns and, on a match, defers to the codec's
 * further check. Every lookup walks the table in order and returns the first entry that fits.
 * Returned pointers point into the static table and stay valid for the program's life.
 */
#include "codecs/codec_table.h"

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "image/image_format_ids.h"

#include <array>

namespace engine {

// Patterns sit back to back, so GIF's second signature ("GIF87a", count 2, size 6) starts at
// offset 6.
bool Codec::recognizes(std::span<const std::uint8_t> file) const
{
    // A file shorter than the signature never matches; a one-byte file is not taken as BMP.
    if (file.size() < signatureSize)
        return false;
    for (DWORD signature = 0; signature < signatureCount; ++signature) {
        const std::uint8_t* pattern = signaturePatterns + signature * signatureSize;
        const std::uint8_t* mask = signatureMasks + signature * signatureSize;
        bool matches = true;
        for (DWORD index = 0; index < signatureSize && matches; ++index)
            matches = (file[index] & mask[index]) == pattern[index];
        // The first signature that matches decides; if the further check then fails, the remaining
        // signatures are not tried.
        if (matches)
            return !confirms || confirms(file);
    }
    return false;
}

namespace {

// The built-in codecs share one class-id pattern, differing in Data1.
constexpr CLSID codecClassId(std::uint32_t data1)
{
    // For example, Data1 0x557CF401 gives the JPEG codec's class id.
    return CLSID{data1, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

constexpr DWORD DecodeOnly = ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
// Adds the encoder flag to the decoder flags, so both-way codecs appear in both the encoder and
// the decoder lookups.
constexpr DWORD BothWays = ImageCodecFlagsEncoder | DecodeOnly;

constexpr std::uint8_t bmpPattern[] = {'B', 'M'};
constexpr std::uint8_t bmpMask[] = {0xFF, 0xFF};
constexpr std::uint8_t jpegPattern[] = {0xFF, 0xD8};
constexpr std::uint8_t jpegMask[] = {0xFF, 0xFF};
constexpr std::uint8_t gifPattern[] = {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'};
constexpr std::uint8_t gifMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The TIFF list entry names the byte-order marks alone; a file is taken as
// TIFF when the version that follows, 42, is written in that order.
constexpr std::uint8_t tiffPattern[] = {'I', 'I', 'M', 'M'};
constexpr std::uint8_t tiffMask[] = {0xFF, 0xFF, 0xFF, 0xFF};
// "II*\0" gives 0x2A | 0x00 << 8 = 42, and "MM\0*" gives 0x2A | 0x00 << 8 = 42. Any first byte
// other than 'I' is read as big-endian, since the signature already required "II" or "MM". The
// size check covers bytes 2 and 3, which the two-byte signature does not.
bool tiffVersionFollows(std::span<const std::uint8_t> file)
{
    if (file.size() < 4)
        return false;
    const bool littleEndian = file[0] == 'I';
    const unsigned version = littleEndian ? file[2] | file[3] << 8 : file[3] | file[2] << 8;
    return version == 42;
}
constexpr std::uint8_t pngPattern[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t pngMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// An enhanced metafile carries " EMF" at offset 40 of its header record.
constexpr std::array<std::uint8_t, 44> emfSignature(bool mask)
{
    // Bytes 0 to 39 stay zero in both pattern and mask, so they match anything.
    std::array<std::uint8_t, 44> bytes{};
    constexpr std::uint8_t tag[] = {' ', 'E', 'M', 'F'};
    for (std::size_t index = 0; index < 4; ++index)
        bytes[40 + index] = mask ? 0xFF : tag[index];
    return bytes;
}
constexpr auto emfPattern = emfSignature(false);
constexpr auto emfMask = emfSignature(true);
// The key of a placeable metafile header.
constexpr std::uint8_t wmfPattern[] = {0xD7, 0xCD, 0xC6, 0x9A};
constexpr std::uint8_t wmfMask[] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t icoPattern[] = {0x00, 0x00, 0x01, 0x00};
constexpr std::uint8_t icoMask[] = {0xFF, 0xFF, 0xFF, 0xFF};

// `findDecoder` can return the EMF or WMF entries, whose decode function is null.
const Codec codecs[] = {
    {codecClassId(0x557CF400), image_format::BMP, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp",
        BothWays, 1, 2, bmpPattern, bmpMask, decodeBmp, encodeBmp},
    {codecClassId(0x557CF401), image_format::JPEG, u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF",
        u"image/jpeg", BothWays, 1, 2, jpegPattern, jpegMask, decodeJpeg, encodeJpeg, encodeJpegWithParameters,
        jpegParameterList},
    {codecClassId(0x557CF402), image_format::GIF, u"Built-in GIF Codec", u"GIF", u"*.GIF", u"image/gif", BothWays, 2, 6,
        gifPattern, gifMask, decodeGif, encodeGif},
    {codecClassId(0x557CF403), image_format::EMF, u"Built-in EMF Codec", u"EMF", u"*.EMF", u"image/x-emf", DecodeOnly,
        1, 44, emfPattern.data(), emfMask.data(), nullptr, nullptr},
    {codecClassId(0x557CF404), image_format::WMF, u"Built-in WMF Codec", u"WMF", u"*.WMF", u"image/x-wmf", DecodeOnly,
        1, 4, wmfPattern, wmfMask, nullptr, nullptr},
    {codecClassId(0x557CF405), image_format::TIFF, u"Built-in TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff",
        BothWays, 2, 2, tiffPattern, tiffMask, decodeTiff, encodeTiff, encodeTiffWithParameters, tiffParameterList,
        tiffVersionFollows},
    {codecClassId(0x557CF406), image_format::PNG, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png", BothWays, 1, 8,
        pngPattern, pngMask, decodePng, encodePng},
    {codecClassId(0x557CF407), image_format::Icon, u"Built-in ICO Codec", u"ICO", u"*.ICO", u"image/x-icon", DecodeOnly,
        1, 4, icoPattern, icoMask, decodeIco, nullptr},
};

} // namespace

std::span<const Codec> builtinCodecs()
{
    return codecs;
}

// Yields BMP, JPEG, GIF, TIFF and PNG, in table order; ICO and the metafile entries lack the
// encoder flag.
std::vector<const Codec*> encoders()
{
    std::vector<const Codec*> result;
    for (const Codec& codec : codecs) {
        if (codec.flags & ImageCodecFlagsEncoder)
            result.push_back(&codec);
    }
    return result;
}

// Null for an unknown class id and for a decode-only codec's id, such as ICO's.
const Codec* findEncoder(const CLSID& clsid)
{
    for (const Codec& codec : codecs) {
        if ((codec.flags & ImageCodecFlagsEncoder) && sameGuid(codec.clsid, clsid))
            return &codec;
    }
    return nullptr;
}

// Null when no signature matches, including for a file shorter than every signature.
const Codec* findDecoder(std::span<const std::uint8_t> file)
{
    for (const Codec& codec : codecs) {
        if ((codec.flags & ImageCodecFlagsDecoder) && codec.recognizes(file))
            return &codec;
    }
    return nullptr;
}

} // namespace engine
