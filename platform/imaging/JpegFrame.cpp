#include "JpegFrame.h"

#include "FileOps.h"

namespace {

// A photo carries a handful of segments before its frame header; a file
// that has hundreds is not worth walking further.
constexpr int kMaxSegments = 256;

uint16_t be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

} // namespace

std::optional<TJpegFrame> ReadJpegFrame(const TReadOnlyFile& file)
{
    uint8_t head[2];
    if (file.ReadAt(0, head, 2) != 2 || head[0] != 0xFF || head[1] != 0xD8)
        return std::nullopt;
    uint64_t offset = 2;
    for (int i = 0; i < kMaxSegments; ++i) {
        uint8_t marker[4];
        if (file.ReadAt(offset, marker, 4) != 4 || marker[0] != 0xFF)
            return std::nullopt;
        // Fill bytes before a marker.
        if (marker[1] == 0xFF) {
            ++offset;
            continue;
        }
        const uint8_t code = marker[1];
        // Markers without a length: TEM and RSTn.
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            offset += 2;
            continue;
        }
        const uint16_t length = be16(marker + 2);
        if (length < 2)
            return std::nullopt;
        // SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC).
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            uint8_t sof[5];
            if (length < 7 || file.ReadAt(offset + 4, sof, 5) != 5)
                return std::nullopt;
            TJpegFrame frame;
            frame.Height = be16(sof + 1);
            frame.Width = be16(sof + 3);
            // SOF2, SOF6, SOF10 and SOF14 are the progressive processes.
            frame.Progressive = (code & 0x03) == 0x02;
            return frame;
        }
        // Scan data or the end came before any frame header.
        if (code == 0xDA || code == 0xD9)
            return std::nullopt;
        offset += 2 + uint64_t(length);
    }
    return std::nullopt;
}
