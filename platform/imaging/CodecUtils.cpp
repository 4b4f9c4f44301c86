/*
 * Holds the codec helpers. The error builders return the exception so that callers write throw
 * ReadError(...) and the compiler sees the throw. The size checks refuse a declared size before
 * any buffer is made. TByteReader keeps pos_ within size_ by routing every read through Take, and
 * Seek checks its target too. The alpha helpers assume 4-byte RGBA pixels laid out without
 * padding.
 */
#include "CodecUtils.h"

EImageError ReadError(const char* format, const std::string& problem)
{
    return EImageError(std::string("Cannot read ") + format + " picture: " + problem);
}

EImageError WriteError(const char* format, const std::string& problem)
{
    return EImageError(std::string("Cannot write ") + format + " picture: " + problem);
}

void CheckEncodable(const char* format, const TBitmap& bitmap, int32_t maxSide)
{
    if (bitmap.Empty())
        throw WriteError(format, "the picture is empty");
    // A maxSide of 0 turns this check off.
    if (maxSide > 0 && (bitmap.Width > maxSide || bitmap.Height > maxSide))
        throw WriteError(format, "the picture is larger than " + std::to_string(maxSide) + " pixels");
}

void CheckDeclaredSize(const char* format, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw ReadError(format, Format("invalid size %lldx%lld", (long long)width, (long long)height));
    // Checked in two steps so that the product cannot overflow.
    if (uint64_t(width) > kMaxPixels || uint64_t(height) > kMaxPixels || uint64_t(width) * uint64_t(height) > kMaxPixels)
        throw ReadError(format, Format("size %lldx%lld is too large", (long long)width, (long long)height));
}

// For example, 1000x1000 declared with 10000 bytes at 8 pixels per byte needs 1,000,000 pixels but
// can hold at most 80,000, so it is refused.
void CheckDataHolds(const char* format, int64_t width, int64_t height, size_t available, double maxPixelsPerByte)
{
    CheckDeclaredSize(format, width, height);
    if (double(width) * double(height) > double(available) * maxPixelsPerByte)
        throw ReadError(format, Format("size %lldx%lld does not fit the data", (long long)width, (long long)height));
}

void TByteReader::Truncated() const { throw ReadError(format_, "data truncated"); }

void TByteReader::Seek(size_t pos)
{
    // pos equal to size_ is allowed; it leaves nothing to read.
    if (pos > size_)
        Truncated();
    pos_ = pos;
}

void TByteReader::Skip(size_t count) { Take(count); }

const uint8_t* TByteReader::Take(size_t count)
{
    // Compared as count against size_ - pos_ rather than pos_ + count, so a huge count cannot wrap
    // and pass the check.
    if (count > size_ - pos_)
        Truncated();
    const uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
}

uint16_t TByteReader::U16LE()
{
    const uint8_t* p = Take(2);
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t TByteReader::U32LE()
{
    const uint8_t* p = Take(4);
    // Each byte is widened before shifting; shifting a byte of 0x80 or more left by 24 as an int
    // would overflow.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t TByteReader::U16BE()
{
    const uint8_t* p = Take(2);
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t TByteReader::U32BE()
{
    const uint8_t* p = Take(4);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutU16LE(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32LE(std::vector<uint8_t>& out, uint32_t v)
{
    // The low half goes first, so the result is little-endian.
    PutU16LE(out, uint16_t(v));
    PutU16LE(out, uint16_t(v >> 16));
}

bool HasTransparentPixels(const TBitmap& bitmap)
{
    if (!bitmap.HasAlpha())
        return false;
    // The alpha sample is the fourth byte of each 4-byte pixel.
    for (size_t i = 3; i < bitmap.Pixels.size(); i += 4)
        if (bitmap.Pixels[i] != 255)
            return true;
    return false;
}

void DropAlpha(TBitmap& bitmap)
{
    if (!bitmap.HasAlpha())
        return;
    const size_t count = size_t(bitmap.Width) * size_t(bitmap.Height);
    uint8_t* p = bitmap.Pixels.data();
    // Compacts in place from the front. The write position i*3 never passes the read position i*4,
    // so no sample is overwritten before it is read.
    for (size_t i = 0; i < count; ++i) {
        p[i * 3] = p[i * 4];
        p[i * 3 + 1] = p[i * 4 + 1];
        p[i * 3 + 2] = p[i * 4 + 2];
    }
    bitmap.Pixels.resize(count * 3);
    bitmap.Pixels.shrink_to_fit();
    bitmap.Channels = 3;
}

void DropAlphaIfAllZero(TBitmap& bitmap)
{
    if (!bitmap.HasAlpha())
        return;
    // A single nonzero alpha keeps the channel. An empty RGBA bitmap has no samples to check and
    // so is turned into RGB.
    for (size_t i = 3; i < bitmap.Pixels.size(); i += 4)
        if (bitmap.Pixels[i] != 0)
            return;
    DropAlpha(bitmap);
}
