#pragma once

#include "codecs/byte_sink.h"

#include <gdiplus/flat_types.h>

#include <cstdint>
#include <memory>
#include <span>

namespace engine {

class Bitmap;
struct ParameterDescription;

// Decodes a whole file. The result is a bitmap with its pixels, raw format
// and resolution; on failure `result` is left as it was.
using DecodeFunction = GpStatus (*)(std::span<const std::uint8_t> file, std::unique_ptr<Bitmap>& result);

// Encodes `bitmap` as a whole file into `sink`.
using EncodeFunction = GpStatus (*)(Bitmap& bitmap, ByteSink& sink);

// Encodes `bitmap` following the caller's encoder parameters (null: the
// encoder's defaults).
using ParameterizedEncodeFunction = GpStatus (*)(Bitmap& bitmap, const EncoderParameters* parameters, ByteSink& sink);

// The parameters an encoder accepts, as its parameter list reports them.
using ParameterListFunction = std::span<const ParameterDescription> (*)();

// One built-in codec: what the codec lists report and the functions doing
// the work. Texts are NUL-terminated UTF-16.
struct Codec {
    CLSID clsid;
    GUID formatId;
    const char16_t* codecName;
    const char16_t* formatDescription;
    const char16_t* filenameExtension;
    const char16_t* mimeType;
    DWORD flags; // ImageCodecFlags bits
    DWORD signatureCount;
    DWORD signatureSize;
    const std::uint8_t* signaturePatterns; // signatureCount × signatureSize bytes
    const std::uint8_t* signatureMasks;    // the same size
    DecodeFunction decode;                 // null while this format's decoder is not written
    EncodeFunction encode;                 // null for decode-only codecs and while the encoder is not written
    // For an encoder that takes parameters, the encode reading them and the
    // list it reports; null for encoders that take none, which ignore any
    // a caller passes.
    ParameterizedEncodeFunction encodeWithParameters = nullptr;
    ParameterListFunction parameterList = nullptr;
    // For a format whose listed signature is shorter than what tells its
    // files apart, the further check a file starting with a signature must
    // pass; null where the signature says enough.
    bool (*confirms)(std::span<const std::uint8_t> file) = nullptr;

    // Whether `file` starts with one of the signatures and passes the
    // further check, if the codec has one.
    bool recognizes(std::span<const std::uint8_t> file) const;
};

} // namespace engine
