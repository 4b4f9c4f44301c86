/*
 * Finds marker codes the way the decoder finds them between segments, and walks the segments
 * before the first scan with it. WalkJpegHeader checks the leading SOI, then repeatedly asks
 * NextJpegMarker for the next code, records each length-bearing segment as a TJpegSegmentSpan and
 * stops at SOS, reporting damage through the damage pointer on any bad marker or short file.
 */
#include "JpegWalk.h"

#include <cstring>

namespace {

constexpr uint8_t kSOI = 0xD8;
constexpr uint8_t kEOI = 0xD9;
constexpr uint8_t kSOS = 0xDA;
constexpr uint8_t kTEM = 0x01;

} // namespace

size_t NextJpegMarker(const uint8_t* data, size_t size, size_t pos)
{
    while (pos < size) {
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        if (!ff)
            return size;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        // A run of 0xFF is fill: pos lands on the byte after the last one, the code.
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return size;
        // FF 00 is no marker: the decoder passes over it as over any
        // other stray byte.
        if (data[pos] != 0x00)
            return pos;
        ++pos;
    }
    return size;
}

bool WalkJpegHeader(const uint8_t* data, size_t size, std::vector<TJpegSegmentSpan>& segments, size_t& scan,
                    const char** damage)
{
    if (size < 4 || data[0] != 0xFF || data[1] != kSOI) {
        *damage = "Not a JPEG file";
        return false;
    }
    size_t pos = 2;
    for (;;) {
        pos = NextJpegMarker(data, size, pos);
        if (pos >= size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        const uint8_t code = data[pos];
        if (code == kSOS) {
            // The marker offset is the 0xFF just before the code, so any fill bytes before it are
            // not counted.
            scan = pos - 1;
            return true;
        }
        if (code == kEOI || code == kSOI) {
            *damage = "Unexpected marker before the image data";
            return false;
        }
        // TEM and the restart markers RST0 to RST7 carry no length field, so only the code byte is
        // passed.
        if (code == kTEM || (code >= 0xD0 && code <= 0xD7)) {
            ++pos;
            continue;
        }
        if (pos + 3 > size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        // The big-endian length counts its own two bytes: for FF E1 00 10 with the code at pos,
        // the payload starts at pos+3 and the segment ends at pos+17.
        const size_t length = size_t(data[pos + 1]) << 8 | data[pos + 2];
        if (length < 2 || pos + 1 + length > size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        segments.push_back(TJpegSegmentSpan{code, pos - 1, pos + 3, pos + 1 + length});
        pos += 1 + length;
    }
}
