#include "JpegTrailer.h"

#include <algorithm>
#include <cstring>

#include "JpegLib.h"
#include "JpegWalk.h"
#include "RewriteProof.h"

namespace {

constexpr uint8_t kSOI = 0xD8;
constexpr uint8_t kEOI = 0xD9;
constexpr uint8_t kSOS = 0xDA;
constexpr uint8_t kTEM = 0x01;

constexpr uint8_t kAPP2 = 0xE2;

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

TJpegWalkEnd WalkJpegPicture(const uint8_t* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != kSOI)
        return {};
    size_t pos = 2;
    for (;;) {
        pos = NextJpegMarker(data, size, pos);
        if (pos >= size)
            return {};
        const uint8_t code = data[pos++];
        if (code == kEOI)
            return {TJpegWalkStop::EndMarker, pos};
        if (code == kSOI)
            return {};
        if (code == kTEM || IsRestart(code))
            continue;
        if (pos + 2 > size)
            return {};
        const size_t length = size_t(data[pos]) << 8 | data[pos + 1];
        if (length < 2 || pos + length > size)
            return {};
        pos += length;
        // A progressive picture has several scans, each followed by its
        // data; tables and restart intervals may stand between them.
        if (code == kSOS) {
            pos = EndOfEntropyCodedData(data, size, pos);
            if (pos >= size)
                return {TJpegWalkStop::FileEndInScan, size};
        }
    }
}

std::optional<size_t> JpegPictureEnd(const uint8_t* data, size_t size)
{
    const TJpegWalkEnd walk = WalkJpegPicture(data, size);
    return walk.Stop == TJpegWalkStop::EndMarker ? std::optional<size_t>(walk.End) : std::nullopt;
}

std::optional<size_t> DecodedJpegPictureEnd(const std::vector<uint8_t>& file)
{
    TJpegDecompressor d;
    jpeg_decompress_struct& cinfo = d.Info();
    d.Guard([&cinfo, &file] {
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_read_coefficients(&cinfo);
    });
    d.CheckDataComplete();
    // At the file's end the source hands the decoder an end marker of its
    // own, outside the file.
    if (d.ReachedFileEnd())
        return std::nullopt;
    const auto next = reinterpret_cast<uintptr_t>(cinfo.src->next_input_byte);
    const auto begin = reinterpret_cast<uintptr_t>(file.data());
    if (next < begin || next > begin + file.size())
        return std::nullopt;
    return size_t(next - begin);
}

std::optional<size_t> AgreedJpegPictureEnd(const std::vector<uint8_t>& file, std::optional<size_t> decoded)
{
    const TJpegWalkEnd walk = WalkJpegPicture(file.data(), file.size());
    if (decoded)
        return walk.Stop == TJpegWalkStop::EndMarker && walk.End == *decoded ? decoded : std::nullopt;
    // The decoder met the file's end before an end marker. Only when the
    // walk too ran out inside a scan's data is nothing after the picture;
    // else the decoder may have passed over what follows it.
    return walk.Stop == TJpegWalkStop::FileEndInScan ? std::optional<size_t>(file.size()) : std::nullopt;
}

namespace {

// The multi-picture index in the main picture's APP2 "MPF" segment: a
// TIFF-like structure whose offsets count from its byte order field (the
// MP header). Its first IFD, the MP index IFD, holds the MP entries, 16
// bytes a picture: attribute, size, offset (0 for the main picture), two
// dependent picture numbers.
constexpr char kMPFSignature[] = "MPF";  // and its zero byte
constexpr uint16_t kNumberOfImagesTag = 0xB001;
constexpr uint16_t kMPEntryTag = 0xB002;
constexpr size_t kEntrySize = 16;

struct TMPIndex {
    size_t Header = 0;  // the byte order field, in the buffer
    bool Little = false;
    size_t Entries = 0;  // the first MP entry, in the buffer
    size_t Count = 0;

    uint32_t Get32(const uint8_t* p) const
    {
        return Little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    void Put32(uint8_t* p, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (Little ? 8 * i : 8 * (3 - i)));
    }
    uint16_t Get16(const uint8_t* p) const { return uint16_t(Little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]); }
};

enum class TIndexState { None, Found, Damaged };

bool IsMPFSegment(uint8_t code, const uint8_t* segment, size_t size)
{
    return code == kAPP2 && size >= sizeof kMPFSignature
           && std::memcmp(segment, kMPFSignature, sizeof kMPFSignature) == 0;
}

// The MP entries of the index IFD of an MPF segment's payload, which
// stands at offset at in the buffer; every offset is checked against the
// segment.
TIndexState ParseMPIndex(const uint8_t* buffer, size_t at, size_t segmentSize, TMPIndex& index)
{
    const uint8_t* tiff = buffer + at + sizeof kMPFSignature;
    const size_t tiffSize = segmentSize - sizeof kMPFSignature;
    index.Header = at + sizeof kMPFSignature;
    if (tiffSize < 8 || !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M')))
        return TIndexState::Damaged;
    index.Little = tiff[0] == 'I';
    if (index.Get16(tiff + 2) != 42)
        return TIndexState::Damaged;
    const size_t ifd = index.Get32(tiff + 4);
    if (ifd < 8 || ifd + 2 > tiffSize)
        return TIndexState::Damaged;
    const size_t count = index.Get16(tiff + ifd);
    if (ifd + 2 + count * 12 > tiffSize)
        return TIndexState::Damaged;
    std::optional<size_t> declared;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = tiff + ifd + 2 + i * 12;
        const uint16_t tag = index.Get16(entry);
        if (tag == kNumberOfImagesTag)
            declared = index.Get32(entry + 8);
        if (tag != kMPEntryTag)
            continue;
        const size_t bytes = index.Get32(entry + 4);
        const size_t offset = index.Get32(entry + 8);
        if (bytes < kEntrySize || bytes % kEntrySize != 0 || offset > tiffSize || bytes > tiffSize - offset)
            return TIndexState::Damaged;
        index.Entries = index.Header + offset;
        index.Count = bytes / kEntrySize;
    }
    if (index.Count == 0 || (declared && *declared != index.Count))
        return TIndexState::Damaged;
    return TIndexState::Found;
}

// The first APP2 "MPF" segment among the main picture's segments before
// its first scan, and the MP entries of its index IFD.
TIndexState FindMPIndex(const uint8_t* data, size_t size, TMPIndex& index)
{
    std::vector<TJpegSegmentSpan> segments;
    size_t scan = 0;
    const char* damage = nullptr;
    WalkJpegHeader(data, size, segments, scan, &damage);
    for (const TJpegSegmentSpan& s : segments)
        if (IsMPFSegment(s.Code, data + s.Data, s.End - s.Data))
            return ParseMPIndex(data, s.Data, s.End - s.Data, index);
    return TIndexState::None;
}

// What the index locates, every later picture lying whole after the main
// picture's end; an empty entry locates nothing.
std::optional<TMPLocations> Locate(const std::vector<uint8_t>& file, const TMPIndex& index, size_t end)
{
    TMPLocations located;
    const uint8_t* entries = file.data() + index.Entries;
    located.FirstSize = index.Get32(entries + 4);
    for (size_t i = 1; i < index.Count; ++i) {
        const uint8_t* entry = entries + i * kEntrySize;
        const size_t size = index.Get32(entry + 4);
        const size_t offset = index.Get32(entry + 8);
        if (size == 0 && offset == 0) {
            located.Further.emplace_back(0, 0);
            continue;
        }
        const size_t at = index.Header + offset;
        if (at < end || at > file.size() || size > file.size() - at)
            return std::nullopt;
        located.Further.emplace_back(at, size);
    }
    return located;
}

} // namespace

bool JpegHoldsMPIndex(const std::vector<uint8_t>& file)
{
    TMPIndex index;
    return FindMPIndex(file.data(), file.size(), index) != TIndexState::None;
}

std::optional<TMPLocations> LocatedPictures(const std::vector<uint8_t>& file, size_t end)
{
    TMPIndex index;
    if (FindMPIndex(file.data(), file.size(), index) != TIndexState::Found)
        return std::nullopt;
    return Locate(file, index, end);
}

std::vector<uint8_t> WithoutMPLocations(uint8_t code, std::vector<uint8_t> payload)
{
    TMPIndex index;
    if (!IsMPFSegment(code, payload.data(), payload.size())
        || ParseMPIndex(payload.data(), 0, payload.size(), index) != TIndexState::Found)
        return payload;
    for (size_t i = 0; i < index.Count; ++i)
        std::fill_n(payload.begin() + long(index.Entries + i * kEntrySize + 4), 8, uint8_t(0));
    return payload;
}

TJpegTrailer::TJpegTrailer(const std::vector<uint8_t>& file)
{
    std::optional<size_t> end;
    try {
        end = AgreedJpegPictureEnd(file, DecodedJpegPictureEnd(file));
    } catch (const EImageError&) {
        // A picture the decoder cannot read through has no end to agree on.
    }
    Take(file, end);
}

TJpegTrailer::TJpegTrailer(const std::vector<uint8_t>& file, std::optional<size_t> end) { Take(file, end); }

void TJpegTrailer::Take(const std::vector<uint8_t>& file, std::optional<size_t> end)
{
    if (!end || *end > file.size()) {
        end_ = file.size();
        obstacle_ = TTrailerObstacle::EndUnknown;
        return;
    }
    end_ = *end;
    bytes_.assign(file.begin() + long(end_), file.end());
    TMPIndex index;
    const TIndexState state = FindMPIndex(file.data(), file.size(), index);
    mpHeader_ = index.Header;
    if (state == TIndexState::Found)
        entries_.assign(file.begin() + long(index.Entries), file.begin() + long(index.Entries + index.Count * kEntrySize));
    correctIndex_ = state == TIndexState::Found && Locate(file, index, end_).has_value();
    // Without bytes after the picture there is nothing an index could fail
    // to locate: one that cannot be corrected is carried over as it is.
    const bool movable = state == TIndexState::None || correctIndex_ || bytes_.empty();
    obstacle_ = movable ? TTrailerObstacle::None : TTrailerObstacle::IndexDamaged;
}

std::vector<uint8_t> TJpegTrailer::Follow(std::vector<uint8_t> picture) const
{
    if (obstacle_ == TTrailerObstacle::EndUnknown)
        throw EImageError("Where the JPEG picture ends cannot be found");
    if (obstacle_ == TTrailerObstacle::IndexDamaged)
        throw EImageError("The multi-picture index of the JPEG picture cannot be corrected");
    const size_t newEnd = picture.size();
    picture.insert(picture.end(), bytes_.begin(), bytes_.end());
    if (!correctIndex_)
        return picture;
    TMPIndex index;
    if (FindMPIndex(picture.data(), newEnd, index) != TIndexState::Found || index.Count * kEntrySize != entries_.size()
        || !std::equal(entries_.begin(), entries_.end(), picture.begin() + long(index.Entries)))
        throw EImageError("The multi-picture index of the JPEG picture was not carried over");
    if (newEnd > UINT32_MAX || picture.size() - index.Header > UINT32_MAX)
        throw EImageError("The JPEG picture is too large for its multi-picture index");
    uint8_t* entries = picture.data() + index.Entries;
    index.Put32(entries + 4, uint32_t(newEnd));
    // A later picture moves with the bytes after the main picture; its
    // offset counts from the index's own header, which may have moved too.
    for (size_t i = 1; i < index.Count; ++i) {
        uint8_t* entry = entries + i * kEntrySize;
        const size_t offset = index.Get32(entry + 8);
        if (index.Get32(entry + 4) == 0 && offset == 0)
            continue;
        const size_t at = mpHeader_ + offset - end_ + newEnd;
        index.Put32(entry + 8, uint32_t(at - index.Header));
    }
    return picture;
}

void ProveJpegIndexKept(const std::vector<uint8_t>& old, size_t oldEnd, const std::vector<uint8_t>& rewritten,
                        size_t newEnd)
{
    const std::optional<TMPLocations> located = LocatedPictures(old, oldEnd);
    if (!located)
        return;
    const std::optional<TMPLocations> now = LocatedPictures(rewritten, newEnd);
    ProveSame(now && now->Further.size() == located->Further.size() && now->FirstSize == newEnd,
              "the multi-picture index");
    for (size_t i = 0; i < located->Further.size(); ++i) {
        const auto [at, size] = located->Further[i];
        const auto [nowAt, nowSize] = now->Further[i];
        const auto picture = old.begin() + long(at);
        ProveSame(size == nowSize && std::equal(picture, picture + long(size), rewritten.begin() + long(nowAt)),
                  "a further picture that the multi-picture index locates");
    }
}

void ProveJpegTrailerKept(const std::vector<uint8_t>& old, const std::vector<uint8_t>& rewritten)
{
    const TJpegWalkEnd before = WalkJpegPicture(old.data(), old.size());
    const TJpegWalkEnd after = WalkJpegPicture(rewritten.data(), rewritten.size());
    ProveSame(before.Stop != TJpegWalkStop::Damaged && after.Stop != TJpegWalkStop::Damaged, "where the picture ends");
    const size_t oldEnd = before.Stop == TJpegWalkStop::EndMarker ? before.End : old.size();
    const size_t newEnd = after.Stop == TJpegWalkStop::EndMarker ? after.End : rewritten.size();
    ProveSame(old.size() - oldEnd == rewritten.size() - newEnd
                  && std::equal(old.begin() + long(oldEnd), old.end(), rewritten.begin() + long(newEnd)),
              "what follows the picture");
    ProveJpegIndexKept(old, oldEnd, rewritten, newEnd);
}
