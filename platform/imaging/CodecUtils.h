#pragma once
// Helpers the picture codecs share: error messages that name the format,
// the size checks that keep a damaged header from making us allocate
// without limit, bounds-checked reading of little- and big-endian fields,
// and alpha handling.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ImageCodec.h"

// "Cannot read PNG picture: <problem>".
EImageError ReadError(const char* format, const std::string& problem);
// "Cannot write PNG picture: <problem>".
EImageError WriteError(const char* format, const std::string& problem);

// Refuses to encode an empty bitmap, or one with a side longer than
// maxSide when the format has such a limit (0: none).
void CheckEncodable(const char* format, const TBitmap& bitmap, int32_t maxSide = 0);

// Refuses a declared size that is not positive or has more than kMaxPixels
// pixels ("... is too large").
void CheckDeclaredSize(const char* format, int64_t width, int64_t height);
// Refuses a declared size that the data cannot hold: the coding packs at
// most maxPixelsPerByte pixels into one byte of the available data.
void CheckDataHolds(const char* format, int64_t width, int64_t height, size_t available, double maxPixelsPerByte);

// Reads fields from a buffer; running past its end raises "data truncated".
class TByteReader {
public:
    TByteReader(const uint8_t* data, size_t size, const char* format) : data_(data), size_(size), format_(format) {}

    size_t Pos() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    const char* Format() const { return format_; }

    void Seek(size_t pos);
    void Skip(size_t count);
    // Makes sure count more bytes are there and returns where they start.
    const uint8_t* Take(size_t count);

    uint8_t U8() { return *Take(1); }
    uint16_t U16LE();
    uint32_t U32LE();
    int32_t S32LE() { return int32_t(U32LE()); }
    uint16_t U16BE();
    uint32_t U32BE();

    [[noreturn]] void Truncated() const;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    const char* format_;
};

void PutU16LE(std::vector<uint8_t>& out, uint16_t v);
void PutU32LE(std::vector<uint8_t>& out, uint32_t v);

// True when some pixel is not fully opaque.
bool HasTransparentPixels(const TBitmap& bitmap);
// Turns an RGBA bitmap into RGB, keeping the colours.
void DropAlpha(TBitmap& bitmap);
// Many writers leave the fourth byte of 32-bit pixels at zero: an alpha
// channel that is zero everywhere carries no transparency and is dropped.
void DropAlphaIfAllZero(TBitmap& bitmap);
