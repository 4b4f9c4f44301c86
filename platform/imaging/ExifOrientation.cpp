#include "ExifOrientation.h"

#include <cstring>

namespace {

constexpr uint8_t kAPP1 = 0xE1;
constexpr char kExifHeader[] = "Exif\0";  // and the second zero byte
constexpr size_t kExifHeaderSize = 6;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;

// IFD0 of the TIFF structure that follows the EXIF header; every offset is
// checked against the data. Some writers store the tag as a LONG; readers
// take it as they take a SHORT. 0 for a value no camera writes.
int OrientationInTiff(const uint8_t* tiff, size_t size)
{
    if (size < 8)
        return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [tiff, little](size_t at) {
        return uint16_t(little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&u16, little](size_t at) {
        return little ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
    };
    if (u16(2) != 42)
        return 1;
    const size_t ifd = u32(4);
    if (ifd < 8 || ifd > size - 2)
        return 1;
    const size_t count = u16(ifd);
    for (size_t i = 0; i < count && ifd + 2 + i * 12 + 12 <= size; ++i) {
        const size_t entry = ifd + 2 + i * 12;
        if (u16(entry) != kOrientationTag)
            continue;
        const uint16_t type = u16(entry + 2);
        if (u32(entry + 4) < 1 || (type != kShortType && type != kLongType))
            return 1;
        const uint32_t value = type == kShortType ? u16(entry + 8) : u32(entry + 8);
        return value <= 8 ? int(value) : 0;
    }
    return 1;
}

} // namespace

int ExifOrientationTag(const std::vector<TJpegMarker>& markers)
{
    for (const TJpegMarker& m : markers) {
        if (m.Code != kAPP1 || m.Data.size() < kExifHeaderSize
            || std::memcmp(m.Data.data(), kExifHeader, kExifHeaderSize) != 0)
            continue;
        const int tag = OrientationInTiff(m.Data.data() + kExifHeaderSize, m.Data.size() - kExifHeaderSize);
        return tag >= 1 && tag <= 8 ? tag : 1;
    }
    return 1;
}
