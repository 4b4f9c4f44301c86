#include "JpegMarkers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kPhotoshopHeader[] = "Photoshop 3.0";  // and its zero byte
constexpr size_t kHeaderSize = sizeof kPhotoshopHeader;
constexpr uint16_t kIPTCResource = 0x0404;
// A segment's length field counts itself: 65535 - 2 bytes of payload.
constexpr size_t kMaxSegmentPayload = 65533;

bool IsPhotoshopBlock(const TJpegMarker& marker)
{
    return marker.Code == kMarkerAPP13 && marker.Data.size() >= kHeaderSize &&
           std::memcmp(marker.Data.data(), kPhotoshopHeader, kHeaderSize) == 0;
}

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// One image resource of a Photoshop block, as offsets into the block.
struct TResource {
    bool IsIPTC = false;
    size_t Begin = 0;  // the signature
    size_t End = 0;    // after the padding of the data
    // The data; its size stands in the four bytes before it.
    size_t DataBegin = 0;
    size_t DataEnd = 0;
};

// The resources in block order. A resource whose data runs past the block
// is cut at its end; anything after that cannot be told apart from damage.
std::vector<TResource> ParseResources(const std::vector<uint8_t>& block)
{
    static const char* const signatures[] = {"8BIM", "PHUT", "AgHg", "DCSR"};
    std::vector<TResource> resources;
    size_t pos = kHeaderSize;
    while (pos + 12 <= block.size()) {
        const uint8_t* p = block.data() + pos;
        const auto known = std::find_if(std::begin(signatures), std::end(signatures),
                                        [p](const char* s) { return std::memcmp(p, s, 4) == 0; });
        if (known == std::end(signatures))
            break;
        TResource r;
        r.Begin = pos;
        const uint16_t id = uint16_t(p[4] << 8 | p[5]);
        r.IsIPTC = std::memcmp(p, "8BIM", 4) == 0 && id == kIPTCResource;
        // The name is a Pascal string padded to an even size.
        const size_t nameField = (size_t(p[6]) + 2) & ~size_t(1);
        const size_t sizeAt = pos + 6 + nameField;
        if (sizeAt + 4 > block.size())
            break;
        const size_t size = BigEndian32(block.data() + sizeAt);
        r.DataBegin = sizeAt + 4;
        r.DataEnd = r.DataBegin + std::min(size, block.size() - r.DataBegin);
        r.End = std::min(r.DataEnd + (size & 1), block.size());
        resources.push_back(r);
        pos = r.End;
    }
    return resources;
}

// Index of the marker whose Photoshop block holds the IPTC resource, else
// of the first Photoshop block; -1 when there is none.
int FindPhotoshopBlock(const std::vector<TJpegMarker>& markers, bool requireIPTC)
{
    int first = -1;
    for (size_t i = 0; i < markers.size(); ++i) {
        if (!IsPhotoshopBlock(markers[i]))
            continue;
        const std::vector<TResource> resources = ParseResources(markers[i].Data);
        if (std::any_of(resources.begin(), resources.end(), [](const TResource& r) { return r.IsIPTC; }))
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return requireIPTC ? -1 : first;
}

void AppendIPTCResource(std::vector<uint8_t>& out, const std::vector<uint8_t>& iim)
{
    const uint8_t head[] = {'8', 'B', 'I', 'M', kIPTCResource >> 8, kIPTCResource & 0xFF, 0, 0};
    out.insert(out.end(), std::begin(head), std::end(head));
    PutBigEndian32(out, uint32_t(iim.size()));
    out.insert(out.end(), iim.begin(), iim.end());
    if (iim.size() & 1)
        out.push_back(0);
}

// The block with its first IPTC resource replaced by iim (or iim added at
// its end), later IPTC resources dropped and the other resources kept.
std::vector<uint8_t> RebuildBlock(const std::vector<uint8_t>& block, const std::vector<uint8_t>& iim)
{
    std::vector<uint8_t> out(kPhotoshopHeader, kPhotoshopHeader + kHeaderSize);
    bool placed = false;
    for (const TResource& r : ParseResources(block)) {
        if (!r.IsIPTC) {
            // Copied with the size it really has: a size that claimed more
            // than the block holds would swallow what follows.
            out.insert(out.end(), block.begin() + long(r.Begin), block.begin() + long(r.DataBegin - 4));
            PutBigEndian32(out, uint32_t(r.DataEnd - r.DataBegin));
            out.insert(out.end(), block.begin() + long(r.DataBegin), block.begin() + long(r.DataEnd));
            if ((r.DataEnd - r.DataBegin) & 1)
                out.push_back(0);
        } else if (!placed) {
            if (!iim.empty())
                AppendIPTCResource(out, iim);
            placed = true;
        }
    }
    if (!placed && !iim.empty())
        AppendIPTCResource(out, iim);
    return out;
}

bool IsLeadingAppSegment(uint8_t code) { return code >= 0xE0 && code < kMarkerAPP13; }

constexpr char kExifHeader[] = "Exif\0";  // and the second zero byte
constexpr size_t kExifHeaderSize = 6;
constexpr uint8_t kMarkerAPP1 = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

bool IsExifSegment(uint8_t code, const uint8_t* data, size_t size)
{
    return code == kMarkerAPP1 && size >= kExifHeaderSize && std::memcmp(data, kExifHeader, kExifHeaderSize) == 0;
}

// The EXIF data after its header: a TIFF structure whose IFD0 describes
// the picture and IFD1 the EXIF thumbnail. Offsets are checked against the
// data; a damaged structure is left alone.
bool ResetOrientationInTiff(uint8_t* tiff, size_t size)
{
    if (size < 8)
        return false;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return false;
    const auto u16 = [tiff, little](size_t at) {
        return uint16_t(little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&u16, little](size_t at) {
        return little ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
    };
    if (u16(2) != 42)
        return false;
    bool changed = false;
    size_t ifd = u32(4);
    for (int index = 0; index < 2 && ifd >= 8 && ifd + 2 <= size; ++index) {
        const size_t count = u16(ifd);
        if (ifd + 2 + count * 12 + 4 > size)
            break;
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + i * 12;
            if (u16(entry) == kOrientationTag && u16(entry + 2) == kShortType && u32(entry + 4) == 1
                && u16(entry + 8) != 1) {
                tiff[entry + 8] = little ? 1 : 0;
                tiff[entry + 9] = little ? 0 : 1;
                changed = true;
            }
        }
        ifd = u32(ifd + 2 + count * 12);
    }
    return changed;
}

[[noreturn]] void RaiseDamaged(const char* what) { throw EImageError(std::string("Damaged JPEG picture: ") + what); }

// The namespaces that open the XMP segments, with their zero byte.
constexpr char kXMPMain[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kXMPExtension[] = "http://ns.adobe.com/xmp/extension/";

bool StartsWithText(const uint8_t* data, size_t size, const char* text, size_t textSize)
{
    return size >= textSize && std::memcmp(data, text, textSize) == 0;
}

bool IsXMPSegment(uint8_t code, const uint8_t* data, size_t size)
{
    return code == kMarkerAPP1 && (StartsWithText(data, size, kXMPMain, sizeof kXMPMain)
                                   || StartsWithText(data, size, kXMPExtension, sizeof kXMPExtension));
}

bool IsMainXMPSegment(uint8_t code, const uint8_t* data, size_t size)
{
    return code == kMarkerAPP1 && StartsWithText(data, size, kXMPMain, sizeof kXMPMain);
}

// The segments of a JPEG file before its first scan, and where that scan's
// marker starts; false when the file is not a JPEG or its segments are
// damaged.
bool SplitJpegSegments(const std::vector<uint8_t>& jpeg, std::vector<TJpegMarker>& segments, size_t& scan,
                       const char** damage)
{
    const size_t size = jpeg.size();
    if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        *damage = "Not a JPEG file";
        return false;
    }
    size_t pos = 2;
    for (;;) {
        if (pos >= size || jpeg[pos] != 0xFF) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        while (pos < size && jpeg[pos] == 0xFF)  // fill bytes
            ++pos;
        if (pos >= size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        const uint8_t code = jpeg[pos];
        if (code == 0xDA) {
            scan = pos - 1;
            return true;
        }
        if (code == 0xD9 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            *damage = "Unexpected marker before the image data";
            return false;
        }
        if (pos + 3 > size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        const size_t length = size_t(jpeg[pos + 1]) << 8 | jpeg[pos + 2];
        if (length < 2 || pos + 1 + length > size) {
            *damage = "Premature end of JPEG file";
            return false;
        }
        segments.push_back(
            TJpegMarker{code, std::vector<uint8_t>(jpeg.begin() + long(pos + 3), jpeg.begin() + long(pos + 1 + length))});
        pos += 1 + length;
    }
}

std::vector<uint8_t> JoinJpegSegments(const std::vector<TJpegMarker>& segments, const std::vector<uint8_t>& jpeg,
                                      size_t scan)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    out.reserve(jpeg.size() + 1024);
    for (const TJpegMarker& m : segments) {
        const size_t length = m.Data.size() + 2;
        out.insert(out.end(), {0xFF, m.Code, uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), m.Data.begin(), m.Data.end());
    }
    out.insert(out.end(), jpeg.begin() + long(scan), jpeg.end());
    return out;
}

} // namespace

TIPTCList IPTCFromMarkers(const std::vector<TJpegMarker>& markers)
{
    const int index = FindPhotoshopBlock(markers, true);
    if (index < 0)
        return TIPTCList();
    const std::vector<uint8_t>& block = markers[size_t(index)].Data;
    for (const TResource& r : ParseResources(block))
        if (r.IsIPTC)
            return ParseIIMDatasets(block.data() + r.DataBegin, r.DataEnd - r.DataBegin);
    return TIPTCList();
}

void StoreIPTCInMarkers(std::vector<TJpegMarker>& markers, const TIPTCList& list)
{
    const std::vector<uint8_t> iim = BuildIIMDatasets(list);
    const int index = FindPhotoshopBlock(markers, false);
    const std::vector<uint8_t> block = RebuildBlock(index < 0 ? std::vector<uint8_t>() : markers[size_t(index)].Data, iim);
    if (block.size() > kMaxSegmentPayload)
        throw EImageError("The IPTC information is too large for a JPEG file");
    const bool emptyBlock = block.size() == kHeaderSize;
    if (index >= 0) {
        if (emptyBlock)
            markers.erase(markers.begin() + index);
        else
            markers[size_t(index)].Data = block;
    } else if (!emptyBlock) {
        const auto at = std::find_if(markers.begin(), markers.end(),
                                     [](const TJpegMarker& m) { return !IsLeadingAppSegment(m.Code); });
        markers.insert(at, TJpegMarker{kMarkerAPP13, block});
    }
}

std::vector<TJpegMarker> MarkersForWriting(const TPictureMeta& meta)
{
    std::vector<TJpegMarker> markers = meta.Markers;
    if (meta.IPTC.Modified() || (!meta.IPTC.Empty() && FindPhotoshopBlock(markers, true) < 0))
        StoreIPTCInMarkers(markers, meta.IPTC);
    return markers;
}

bool ResetExifOrientation(std::vector<TJpegMarker>& markers)
{
    bool changed = false;
    for (TJpegMarker& m : markers)
        if (IsExifSegment(m.Code, m.Data.data(), m.Data.size()))
            changed |= ResetOrientationInTiff(m.Data.data() + kExifHeaderSize, m.Data.size() - kExifHeaderSize);
    return changed;
}

bool ResetJpegFileExifOrientation(std::vector<uint8_t>& jpeg)
{
    const size_t size = jpeg.size();
    if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    bool changed = false;
    // The segments before the first scan, where EXIF stands.
    size_t pos = 2;
    while (pos + 4 <= size && jpeg[pos] == 0xFF) {
        const uint8_t code = jpeg[pos + 1];
        if (code == 0xFF) {  // a fill byte
            ++pos;
            continue;
        }
        if (code == 0xDA || code == 0xD9 || code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            break;
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            break;
        uint8_t* data = jpeg.data() + pos + 4;
        if (IsExifSegment(code, data, length - 2))
            changed |= ResetOrientationInTiff(data + kExifHeaderSize, length - 2 - kExifHeaderSize);
        pos += 2 + length;
    }
    return changed;
}

bool DropExtraXMP(std::vector<TJpegMarker>& markers)
{
    bool mainKept = false;
    std::vector<TJpegMarker> kept;
    kept.reserve(markers.size());
    for (TJpegMarker& m : markers) {
        if (IsXMPSegment(m.Code, m.Data.data(), m.Data.size())) {
            if (mainKept || !IsMainXMPSegment(m.Code, m.Data.data(), m.Data.size()))
                continue;
            mainKept = true;
        }
        kept.push_back(std::move(m));
    }
    const bool dropped = kept.size() != markers.size();
    markers = std::move(kept);
    return dropped;
}

bool DropJpegFileExtraXMP(std::vector<uint8_t>& jpeg)
{
    std::vector<TJpegMarker> segments;
    size_t scan = 0;
    const char* damage = nullptr;
    if (!SplitJpegSegments(jpeg, segments, scan, &damage) || !DropExtraXMP(segments))
        return false;
    jpeg = JoinJpegSegments(segments, jpeg, scan);
    return true;
}

std::vector<uint8_t> ReplaceJpegIPTC(const std::vector<uint8_t>& jpeg, const TIPTCList& list)
{
    // Every segment before the first scan, then the scan data as it is.
    std::vector<TJpegMarker> segments;
    size_t scan = 0;
    const char* damage = nullptr;
    if (!SplitJpegSegments(jpeg, segments, scan, &damage))
        RaiseDamaged(damage);
    StoreIPTCInMarkers(segments, list);
    return JoinJpegSegments(segments, jpeg, scan);
}
