#include "JpegMarkers.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "JpegTrailer.h"
#include "JpegWalk.h"
#include "PhotoshopResources.h"
#include "RewriteProof.h"
#include "XmpOrientation.h"

namespace {

constexpr char kPhotoshopHeader[] = "Photoshop 3.0";  // and its zero byte
constexpr size_t kHeaderSize = sizeof kPhotoshopHeader;
// A segment's length field counts itself: 65535 - 2 bytes of payload.
constexpr size_t kMaxSegmentPayload = 65533;
// Of a Photoshop segment's payload, what is left beside its header.
constexpr size_t kMaxBlockPart = kMaxSegmentPayload - kHeaderSize;

bool IsPhotoshopBlock(const TJpegMarker& marker)
{
    return marker.Code == kMarkerAPP13 && marker.Data.size() >= kHeaderSize &&
           std::memcmp(marker.Data.data(), kPhotoshopHeader, kHeaderSize) == 0;
}

// A Photoshop block as one piece: a writer splits a block larger than a
// segment over consecutive APP13 segments, each opening with the header,
// and a resource may run on from one segment into the next.
struct TPhotoshopRun {
    size_t First = 0;  // the index of its first segment among the markers
    size_t Count = 0;
    std::vector<uint8_t> Block;  // the header, then the resources of every segment
};

std::vector<TPhotoshopRun> PhotoshopRuns(const std::vector<TJpegMarker>& markers)
{
    std::vector<TPhotoshopRun> runs;
    for (size_t i = 0; i < markers.size(); ++i) {
        if (!IsPhotoshopBlock(markers[i]))
            continue;
        if (!runs.empty() && runs.back().First + runs.back().Count == i) {
            std::vector<uint8_t>& block = runs.back().Block;
            block.insert(block.end(), markers[i].Data.begin() + long(kHeaderSize), markers[i].Data.end());
            ++runs.back().Count;
        } else {
            runs.push_back(TPhotoshopRun{i, 1, markers[i].Data});
        }
    }
    return runs;
}

// The block over as many segments as it needs.
std::vector<TJpegMarker> SplitBlock(const std::vector<uint8_t>& block)
{
    std::vector<TJpegMarker> segments;
    size_t pos = kHeaderSize;
    do {
        const size_t part = std::min(kMaxBlockPart, block.size() - pos);
        TJpegMarker segment{kMarkerAPP13, std::vector<uint8_t>(kPhotoshopHeader, kPhotoshopHeader + kHeaderSize)};
        segment.Data.insert(segment.Data.end(), block.begin() + long(pos), block.begin() + long(pos + part));
        segments.push_back(std::move(segment));
        pos += part;
    } while (pos < block.size());
    return segments;
}

// The resources of a block, after its header.
std::vector<TPhotoshopResource> ParseResources(const std::vector<uint8_t>& block)
{
    return ParsePhotoshopResources(block.data(), block.size(), kHeaderSize);
}

bool HoldsIPTC(const std::vector<uint8_t>& block)
{
    const std::vector<TPhotoshopResource> resources = ParseResources(block);
    return std::any_of(resources.begin(), resources.end(), [](const TPhotoshopResource& r) { return r.IsIPTC; });
}

// The run whose block holds the IPTC resource, else the first run; none
// when there is no Photoshop block (or none with IPTC, when required).
std::optional<TPhotoshopRun> FindPhotoshopBlock(const std::vector<TJpegMarker>& markers, bool requireIPTC)
{
    std::vector<TPhotoshopRun> runs = PhotoshopRuns(markers);
    for (TPhotoshopRun& run : runs)
        if (HoldsIPTC(run.Block))
            return std::move(run);
    if (requireIPTC || runs.empty())
        return std::nullopt;
    return std::move(runs.front());
}

// The block with its first IPTC resource replaced by iim, or iim added
// after its last whole resource (PhotoshopResources).
std::vector<uint8_t> RebuildBlock(const std::vector<uint8_t>& block, const std::vector<uint8_t>& iim)
{
    std::vector<uint8_t> out(kPhotoshopHeader, kPhotoshopHeader + kHeaderSize);
    out.reserve(block.size() + iim.size() + 16);
    const size_t skip = std::min(block.size(), kHeaderSize);
    AppendResourcesWithIPTC(out, block.data() + skip, block.size() - skip, iim);
    return out;
}

bool IsLeadingAppSegment(uint8_t code) { return code >= 0xE0 && code < kMarkerAPP13; }

// Where the IPTC goes among the markers: the Count markers from First on
// (the old block, or none) give way to Segments.
struct TIPTCPlacement {
    size_t First = 0;
    size_t Count = 0;
    std::vector<TJpegMarker> Segments;
};

TIPTCPlacement PlaceIPTC(const std::vector<TJpegMarker>& markers, const TIPTCList& list)
{
    const std::vector<uint8_t> iim = BuildIIMDatasets(list);
    const std::optional<TPhotoshopRun> run = FindPhotoshopBlock(markers, false);
    const std::vector<uint8_t> block = RebuildBlock(run ? run->Block : std::vector<uint8_t>(), iim);
    TIPTCPlacement placement;
    if (block.size() != kHeaderSize)
        placement.Segments = SplitBlock(block);
    if (run) {
        placement.First = run->First;
        placement.Count = run->Count;
    } else {
        placement.First = size_t(std::find_if(markers.begin(), markers.end(),
                                              [](const TJpegMarker& m) { return !IsLeadingAppSegment(m.Code); })
                                 - markers.begin());
    }
    return placement;
}

constexpr char kExifHeader[] = "Exif\0";  // and the second zero byte
constexpr size_t kExifHeaderSize = 6;
constexpr uint8_t kMarkerAPP1 = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;

bool IsExifSegment(uint8_t code, const uint8_t* data, size_t size)
{
    return code == kMarkerAPP1 && size >= kExifHeaderSize && std::memcmp(data, kExifHeader, kExifHeaderSize) == 0;
}

// The EXIF data after its header: a TIFF structure whose IFD0 describes
// the picture and IFD1 the EXIF thumbnail. Offsets are checked against the
// data; a damaged structure is left alone. Some writers store the tag as
// a LONG, which readers take as they take a SHORT: it is reset in its own
// type.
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
            if (u16(entry) != kOrientationTag || u32(entry + 4) != 1)
                continue;
            const uint16_t type = u16(entry + 2);
            const size_t width = type == kShortType ? 2 : type == kLongType ? 4 : 0;
            if (width == 0 || (width == 2 ? u16(entry + 8) : u32(entry + 8)) == 1)
                continue;
            std::fill_n(tiff + entry + 8, width, uint8_t(0));
            tiff[entry + 8 + (little ? 0 : width - 1)] = 1;
            changed = true;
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

// The orientation in EXIF, and in the main XMP packet, of a segment.
bool ResetOrientationInSegment(uint8_t code, uint8_t* data, size_t size)
{
    if (IsExifSegment(code, data, size))
        return ResetOrientationInTiff(data + kExifHeaderSize, size - kExifHeaderSize);
    if (IsMainXMPSegment(code, data, size))
        return ResetXmpOrientation(data + sizeof kXMPMain, size - sizeof kXMPMain);
    return false;
}

std::vector<TJpegMarker> SegmentsAt(const std::vector<uint8_t>& jpeg, const std::vector<TJpegSegmentSpan>& spans)
{
    std::vector<TJpegMarker> segments;
    segments.reserve(spans.size());
    for (const TJpegSegmentSpan& s : spans)
        segments.push_back(TJpegMarker{s.Code, std::vector<uint8_t>(jpeg.begin() + long(s.Data), jpeg.begin() + long(s.End))});
    return segments;
}

// The segments of a JPEG file before its first scan, as the decoder reads
// them, and where that scan's marker starts; false when the file is not a
// JPEG or its segments are damaged.
bool SplitJpegSegments(const std::vector<uint8_t>& jpeg, std::vector<TJpegMarker>& segments, size_t& scan,
                       const char** damage)
{
    std::vector<TJpegSegmentSpan> spans;
    if (!WalkJpegHeader(jpeg.data(), jpeg.size(), spans, scan, damage))
        return false;
    segments = SegmentsAt(jpeg, spans);
    return true;
}

// The segments, then the file's bytes from the first scan up to end.
std::vector<uint8_t> JoinJpegSegments(const std::vector<TJpegMarker>& segments, const std::vector<uint8_t>& jpeg,
                                      size_t scan, size_t end)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    out.reserve(jpeg.size() + 1024);
    for (const TJpegMarker& m : segments) {
        const size_t length = m.Data.size() + 2;
        out.insert(out.end(), {0xFF, m.Code, uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), m.Data.begin(), m.Data.end());
    }
    out.insert(out.end(), jpeg.begin() + long(scan), jpeg.begin() + long(end));
    return out;
}

constexpr uint8_t kMarkerAPP0 = 0xE0;
constexpr uint8_t kMarkerAPP2 = 0xE2;
constexpr uint8_t kMarkerAPP14 = 0xEE;
constexpr uint8_t kMarkerCOM = 0xFE;

bool IsAppSegment(uint8_t code) { return code >= kMarkerAPP0 && code <= 0xEF; }

// The segments a published copy keeps besides EXIF, XMP and IPTC: what
// tells how the picture is coded (the frame and its tables, JFIF, Adobe's
// colour transform), its colour profile and its comments. Every other
// application segment describes the source file rather than the picture
// as published: content credentials that no longer match it, the index of
// pictures the copy does not hold, a maker's notes, previews.
bool IsKeptForPublishing(const TJpegMarker& m)
{
    const uint8_t* data = m.Data.data();
    const size_t size = m.Data.size();
    if (m.Code == kMarkerCOM || !IsAppSegment(m.Code))
        return true;
    return (m.Code == kMarkerAPP0 && StartsWithText(data, size, "JFIF", 5))
           || (m.Code == kMarkerAPP2 && StartsWithText(data, size, "ICC_PROFILE", 12))
           || (m.Code == kMarkerAPP14 && StartsWithText(data, size, "Adobe", 5))
           || IsMainXMPSegment(m.Code, data, size);
}

} // namespace

TIPTCList IPTCFromMarkers(const std::vector<TJpegMarker>& markers)
{
    const std::optional<TPhotoshopRun> run = FindPhotoshopBlock(markers, true);
    if (!run)
        return TIPTCList();
    for (const TPhotoshopResource& r : ParseResources(run->Block))
        if (r.IsIPTC)
            return ParseIIMDatasets(run->Block.data() + r.DataBegin, r.DataEnd - r.DataBegin);
    return TIPTCList();
}

void StoreIPTCInMarkers(std::vector<TJpegMarker>& markers, const TIPTCList& list)
{
    TIPTCPlacement placement = PlaceIPTC(markers, list);
    const auto at = markers.erase(markers.begin() + long(placement.First),
                                  markers.begin() + long(placement.First + placement.Count));
    markers.insert(at, std::make_move_iterator(placement.Segments.begin()),
                   std::make_move_iterator(placement.Segments.end()));
}

std::vector<TJpegMarker> MarkersForWriting(const TPictureMeta& meta)
{
    std::vector<TJpegMarker> markers = meta.Markers;
    if (meta.IPTC.Modified() || (!meta.IPTC.Empty() && !FindPhotoshopBlock(markers, true)))
        StoreIPTCInMarkers(markers, meta.IPTC);
    return markers;
}

bool ResetExifOrientation(std::vector<TJpegMarker>& markers)
{
    bool changed = false;
    for (TJpegMarker& m : markers)
        changed |= ResetOrientationInSegment(m.Code, m.Data.data(), m.Data.size());
    return changed;
}

bool ResetJpegFileExifOrientation(std::vector<uint8_t>& jpeg)
{
    // The segments before the first scan, where EXIF and XMP stand; those
    // before any damage.
    std::vector<TJpegSegmentSpan> spans;
    size_t scan = 0;
    const char* damage = nullptr;
    WalkJpegHeader(jpeg.data(), jpeg.size(), spans, scan, &damage);
    bool changed = false;
    for (const TJpegSegmentSpan& s : spans)
        changed |= ResetOrientationInSegment(s.Code, jpeg.data() + s.Data, s.End - s.Data);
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

bool KeepPublishedMarkers(std::vector<TJpegMarker>& markers)
{
    bool changed = DropExtraXMP(markers);
    // Of the Photoshop resources only the IPTC: a published picture has no
    // use for a clipping path or Photoshop's own preview.
    const std::optional<TPhotoshopRun> run = FindPhotoshopBlock(markers, true);
    std::vector<TJpegMarker> iptcBlock;
    if (run) {
        std::vector<uint8_t> block(kPhotoshopHeader, kPhotoshopHeader + kHeaderSize);
        for (const TPhotoshopResource& r : ParseResources(run->Block))
            if (r.IsIPTC) {
                AppendIPTCResource(block, std::vector<uint8_t>(run->Block.begin() + long(r.DataBegin),
                                                               run->Block.begin() + long(r.DataEnd)));
                break;
            }
        changed |= run->Count != 1 || block != run->Block;
        iptcBlock = SplitBlock(block);
    }
    std::vector<TJpegMarker> kept;
    kept.reserve(markers.size());
    bool exifKept = false;
    for (size_t i = 0; i < markers.size(); ++i) {
        TJpegMarker& m = markers[i];
        if (run && i == run->First)
            kept.insert(kept.end(), iptcBlock.begin(), iptcBlock.end());
        if (run && i >= run->First && i < run->First + run->Count)
            continue;
        // Readers take the first EXIF segment; a second one is no more than
        // bytes.
        const bool exif = IsExifSegment(m.Code, m.Data.data(), m.Data.size());
        if (exif ? !exifKept : IsKeptForPublishing(m)) {
            exifKept |= exif;
            kept.push_back(std::move(m));
        } else {
            changed = true;
        }
    }
    markers = std::move(kept);
    return changed;
}

bool KeepPublishedJpegFileMarkers(std::vector<uint8_t>& jpeg)
{
    std::vector<TJpegMarker> segments;
    size_t scan = 0;
    const char* damage = nullptr;
    if (!SplitJpegSegments(jpeg, segments, scan, &damage))
        return false;
    // A picture whose end cannot be found is copied as far as it goes.
    const size_t end = JpegPictureEnd(jpeg.data(), jpeg.size()).value_or(jpeg.size());
    if (!KeepPublishedMarkers(segments) && end == jpeg.size())
        return false;
    jpeg = JoinJpegSegments(segments, jpeg, scan, end);
    return true;
}

std::vector<uint8_t> ReplaceJpegIPTC(const std::vector<uint8_t>& jpeg, const TIPTCList& list)
{
    std::vector<TJpegSegmentSpan> spans;
    size_t scan = 0;
    const char* damage = nullptr;
    if (!WalkJpegHeader(jpeg.data(), jpeg.size(), spans, scan, &damage))
        RaiseDamaged(damage);
    // Only the bytes of the old block give way to the new one: every other
    // segment, and bytes between segments that the decoder passes over,
    // stay as they were, and so does everything from the first scan on.
    const TIPTCPlacement placement = PlaceIPTC(SegmentsAt(jpeg, spans), list);
    const size_t from = placement.First < spans.size() ? spans[placement.First].Marker : scan;
    const size_t to = placement.Count ? spans[placement.First + placement.Count - 1].End : from;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + long(from));
    out.reserve(jpeg.size() + 1024);
    for (const TJpegMarker& m : placement.Segments) {
        const size_t length = m.Data.size() + 2;
        out.insert(out.end(), {0xFF, m.Code, uint8_t(length >> 8), uint8_t(length)});
        out.insert(out.end(), m.Data.begin(), m.Data.end());
    }
    out.insert(out.end(), jpeg.begin() + long(to), jpeg.end());
    // What follows the picture stays after it; only a multi-picture index
    // locates it by offset, and is corrected for the picture's new size.
    if (!JpegHoldsMPIndex(jpeg))
        return out;
    const TJpegTrailer trailer(jpeg);
    if (trailer.Obstacle() == TTrailerObstacle::EndUnknown)
        throw EJpegTrailerUnkept(trailer.Obstacle(), "Cannot store IPTC data in the JPEG picture: where it ends "
                                                     "cannot be found, and the index of the pictures after it "
                                                     "cannot be corrected");
    if (trailer.Obstacle() == TTrailerObstacle::IndexDamaged)
        throw EJpegTrailerUnkept(trailer.Obstacle(), "Cannot store IPTC data in the JPEG picture: the index of the "
                                                     "pictures that follow it cannot be corrected");
    out.resize(out.size() - trailer.Bytes().size());
    return trailer.Follow(std::move(out));
}

void ProveJpegIPTCRewrite(const std::vector<uint8_t>& old, const std::vector<uint8_t>& rewritten)
{
    std::vector<TJpegSegmentSpan> before, after;
    size_t oldScan = 0, newScan = 0;
    const char* damage = nullptr;
    ProveSame(WalkJpegHeader(old.data(), old.size(), before, oldScan, &damage)
                  && WalkJpegHeader(rewritten.data(), rewritten.size(), after, newScan, &damage),
              "the segments");
    ProveSame(old.size() - oldScan == rewritten.size() - newScan
                  && std::equal(old.begin() + long(oldScan), old.end(), rewritten.begin() + long(newScan)),
              "the compressed picture");
    // Every segment but the Photoshop block, where the multi-picture index
    // may locate the pictures after the picture elsewhere.
    const auto kept = [](const std::vector<uint8_t>& file, const std::vector<TJpegSegmentSpan>& spans) {
        std::vector<TJpegMarker> segments;
        for (const TJpegSegmentSpan& s : spans) {
            TJpegMarker m{s.Code, std::vector<uint8_t>(file.begin() + long(s.Data), file.begin() + long(s.End))};
            if (!IsPhotoshopBlock(m))
                segments.push_back(TJpegMarker{m.Code, WithoutMPLocations(m.Code, std::move(m.Data))});
        }
        return segments;
    };
    const std::vector<TJpegMarker> oldKept = kept(old, before), newKept = kept(rewritten, after);
    const auto same = [](const TJpegMarker& a, const TJpegMarker& b) { return a.Code == b.Code && a.Data == b.Data; };
    ProveSame(std::equal(oldKept.begin(), oldKept.end(), newKept.begin(), newKept.end(), same),
              "a segment other than the IPTC block");
    // What follows the picture is among the bytes compared; an index must
    // still locate the further pictures in it.
    if (!JpegHoldsMPIndex(old))
        return;
    const TJpegWalkEnd end = WalkJpegPicture(old.data(), old.size());
    ProveSame(end.Stop != TJpegWalkStop::Damaged, "where the picture ends");
    const size_t oldEnd = end.Stop == TJpegWalkStop::EndMarker ? end.End : old.size();
    ProveJpegIndexKept(old, oldEnd, rewritten, oldEnd - oldScan + newScan);
}
