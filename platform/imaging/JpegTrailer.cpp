#include "JpegTrailer.h"

#include <cstring>

namespace {

constexpr uint8_t kSOI = 0xD8;
constexpr uint8_t kEOI = 0xD9;
constexpr uint8_t kSOS = 0xDA;
constexpr uint8_t kTEM = 0x01;

bool IsRestart(uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// The position of the marker that ends the entropy-coded data from pos
// on: in that data a 0xFF byte is stuffed as FF 00, and restart markers
// and fill bytes belong to it. size when the data runs to the end.
size_t EndOfEntropyCodedData(const uint8_t* data, size_t size, size_t pos)
{
    while (pos < size) {
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        if (!ff)
            return size;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        if (pos + 1 >= size)
            return size;
        const uint8_t next = data[pos + 1];
        if (next == 0x00 || IsRestart(next))
            pos += 2;
        else if (next == 0xFF)
            ++pos;
        else
            return pos;
    }
    return size;
}

} // namespace

std::optional<size_t> JpegPictureEnd(const uint8_t* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != kSOI)
        return std::nullopt;
    size_t pos = 2;
    for (;;) {
        if (pos >= size || data[pos] != 0xFF)
            return std::nullopt;
        while (pos < size && data[pos] == 0xFF)  // fill bytes
            ++pos;
        if (pos >= size)
            return std::nullopt;
        const uint8_t code = data[pos++];
        if (code == kEOI)
            return pos;
        if (code == kSOI)
            return std::nullopt;
        if (code == kTEM || IsRestart(code))
            continue;
        if (pos + 2 > size)
            return std::nullopt;
        const size_t length = size_t(data[pos]) << 8 | data[pos + 1];
        if (length < 2 || pos + length > size)
            return std::nullopt;
        pos += length;
        // A progressive picture has several scans, each followed by its
        // data; tables and restart intervals may stand between them.
        if (code == kSOS) {
            pos = EndOfEntropyCodedData(data, size, pos);
            if (pos >= size)
                return std::nullopt;
        }
    }
}
