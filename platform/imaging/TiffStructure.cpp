/*
 * Parses a classic TIFF's header and first directory straight from the bytes, in the byte order
 * the header names, and walks every directory reachable from it to list the byte ranges they refer
 * to. The constructor checks the header and keeps the first directory's entries raw; ValueSpan,
 * ValueBytes and Numbers then decode an entry's value, and UsedSpans follows next links and
 * sub-directory tags with a stack. The object holds only a reference to the byte vector, so that
 * vector must outlive it and stay unchanged.
 */
#include "TiffStructure.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "CodecUtils.h"
#include "TiffRewrite.h"

namespace {

constexpr const char* kFormat = "TIFF";

// Directories a file may hold at most before its links are taken for a
// loop or damage.
constexpr size_t kMaxDirectories = 4096;

// Tags whose values are offsets of further directories, which UsedSpans follows.
bool IsSubDirectoryTag(uint16_t tag)
{
    return tag == kTiffExifIFD || tag == kTiffGpsIFD || tag == kTiffInteropIFD || tag == kTiffSubIFDs;
}

} // namespace

size_t TiffTypeSize(uint16_t type)
{
    // Indexed by field type: type 5 (RATIONAL) is 8 bytes, type 13 (IFD) 4; index 0 and any type
    // past 13 give 0.
    static const uint8_t sizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < 14 ? sizes[type] : 0;
}

TClassicTiff::TClassicTiff(const std::vector<uint8_t>& bytes) : bytes_(bytes)
{
    // A BigTIFF is told apart first, so it raises a write error rather than "not a TIFF file".
    if (IsBigTiff(bytes.data(), bytes.size()))
        throw WriteError(kFormat, "BigTIFF files are not rewritten here");
    // The first two bytes name the byte order: "II" little-endian, "MM" big-endian.
    if (bytes.size() < 8 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
        throw ReadError(kFormat, "not a TIFF file");
    big_ = bytes[0] == 'M';
    // The 42 is read in that byte order; At raises when the header is cut short.
    if (U16(2) != 42)
        throw ReadError(kFormat, "not a TIFF file");
    ifd_ = U32(4);
    if (!ReadDirectory(ifd_, entries_, next_))
        throw ReadError(kFormat, "the first directory is damaged");
}

const TTiffEntry* TClassicTiff::Find(uint16_t tag) const
{
    for (const TTiffEntry& e : entries_)
        if (e.Tag == tag)
            return &e;
    return nullptr;
}

const uint8_t* TClassicTiff::At(uint64_t pos, size_t count) const
{
    // Compares count with the bytes left after pos rather than adding them, so a huge pos or count
    // cannot wrap round.
    if (pos > bytes_.size() || count > bytes_.size() - pos)
        throw ReadError(kFormat, "the first directory is damaged");
    return bytes_.data() + pos;
}

bool TClassicTiff::ReadDirectory(uint64_t at, std::vector<TTiffEntry>& entries, uint32_t& next) const
{
    // Returns false instead of raising, so UsedSpans can report a broken directory without an
    // exception; a directory is a 2-byte count, 12 bytes per entry and a 4-byte link, so 10
    // entries take 2 + 120 + 4 = 126 bytes.
    if (at + 2 > bytes_.size())
        return false;
    const uint16_t count = ValueU16(bytes_.data() + at);
    const uint64_t end = at + 2 + 12 * uint64_t(count) + 4;
    if (end > bytes_.size())
        return false;
    entries.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes_.data() + at + 2 + 12 * uint64_t(i);
        TTiffEntry entry;
        entry.Tag = ValueU16(p);
        entry.Type = ValueU16(p + 2);
        entry.Count = ValueU32(p + 4);
        // The value field stays in the file's byte order, so it can be written back as it was.
        std::memcpy(entry.Value, p + 8, 4);
        entries.push_back(entry);
    }
    // The link to the next directory is the directory's last four bytes.
    next = ValueU32(bytes_.data() + end - 4);
    return true;
}

bool TClassicTiff::ValueSpan(const TTiffEntry& e, TTiffSpan& span) const
{
    // Values of four bytes or fewer sit in the entry itself: two SHORTs (4 bytes) are inline,
    // three (6 bytes) lie at the offset; an unknown type gives 0 bytes and so false. The product
    // is taken in 64 bits so it cannot overflow.
    const uint64_t bytes = uint64_t(e.Count) * TiffTypeSize(e.Type);
    if (bytes <= 4)
        return false;
    span.Start = ValueU32(e.Value);
    span.End = span.Start + bytes;
    span.Kind = TTiffSpanKind::Value;
    span.Tag = e.Tag;
    return true;
}

std::vector<uint8_t> TClassicTiff::ValueBytes(const TTiffEntry& e) const
{
    const size_t size = TiffTypeSize(e.Type);
    // An unknown type raises before anything is copied from the value field.
    if (size == 0)
        throw ReadError(kFormat, "an entry of an unknown type");
    TTiffSpan span;
    if (!ValueSpan(e, span))
        return std::vector<uint8_t>(e.Value, e.Value + size * e.Count);
    if (span.End > bytes_.size())
        throw ReadError(kFormat, "a value lies past the end of the file");
    return std::vector<uint8_t>(bytes_.begin() + ptrdiff_t(span.Start), bytes_.begin() + ptrdiff_t(span.End));
}

std::vector<uint32_t> TClassicTiff::Numbers(const TTiffEntry& e) const
{
    // SHORTs are widened to 32 bits; LONG and IFD numbers are read as they are, each in the file's
    // byte order.
    if (e.Type != kTiffShort && e.Type != kTiffLong && e.Type != kTiffIFD)
        throw ReadError(kFormat, "an entry that should hold numbers holds another type");
    const std::vector<uint8_t> bytes = ValueBytes(e);
    std::vector<uint32_t> numbers(e.Count);
    for (uint32_t i = 0; i < e.Count; ++i)
        numbers[i] = e.Type == kTiffShort ? ValueU16(bytes.data() + 2 * size_t(i)) : ValueU32(bytes.data() + 4 * size_t(i));
    return numbers;
}

bool TClassicTiff::UsedSpans(std::vector<TTiffSpan>& spans) const
{
    // The 8-byte header is always in use.
    spans.push_back({0, 8, TTiffSpanKind::Header});
    struct TPending {
        uint64_t At;
        bool First;
    };
    // First is true only for the first directory, so its spans can be told from those of the
    // directories it leads to.
    std::vector<TPending> pending = {{ifd_, true}};
    std::set<uint64_t> seen;
    while (!pending.empty()) {
        const TPending dir = pending.back();
        pending.pop_back();
        // A directory reached twice (a loop, or shared by two links) is read once; more than
        // kMaxDirectories distinct ones is failure.
        if (!seen.insert(dir.At).second)
            continue;
        if (seen.size() > kMaxDirectories)
            return false;
        std::vector<TTiffEntry> entries;
        uint32_t next = 0;
        if (!ReadDirectory(dir.At, entries, next))
            return false;
        spans.push_back({dir.At, dir.At + 2 + 12 * uint64_t(entries.size()) + 4, TTiffSpanKind::Directory, dir.First});
        // An absent tag leaves out as it was and counts as success; a value of the wrong type is
        // failure rather than an exception.
        const auto numbers = [&](uint16_t tag, std::vector<uint32_t>& out) {
            const auto e = std::find_if(entries.begin(), entries.end(), [tag](const TTiffEntry& x) { return x.Tag == tag; });
            if (e == entries.end())
                return true;
            try {
                out = Numbers(*e);
            } catch (const EImageError&) {
                return false;
            }
            return true;
        };
        for (const TTiffEntry& e : entries) {
            // Failure, since the length of such a value, and so the bytes it takes, cannot be
            // told.
            if (TiffTypeSize(e.Type) == 0)
                return false;
            TTiffSpan value;
            if (ValueSpan(e, value)) {
                value.First = dir.First;
                spans.push_back(value);
            }
            if (IsSubDirectoryTag(e.Tag)) {
                std::vector<uint32_t> subs;
                if (!numbers(e.Tag, subs))
                    return false;
                // An offset of 0 stands for no directory and is skipped.
                for (const uint32_t sub : subs)
                    if (sub != 0)
                        pending.push_back({sub, false});
            }
        }
        // Picture data: where each piece starts and how long it is.
        const uint16_t pairs[3][2] = {{kTiffStripOffsets, kTiffStripByteCounts},
                                      {kTiffTileOffsets, kTiffTileByteCounts},
                                      {kTiffJpegInterchange, kTiffJpegInterchangeLength}};
        for (const auto& pair : pairs) {
            std::vector<uint32_t> offsets, counts;
            // Fewer counts than offsets is failure; extra counts are ignored, and pieces of length
            // 0 add no span.
            if (!numbers(pair[0], offsets) || !numbers(pair[1], counts) || counts.size() < offsets.size())
                return false;
            for (size_t i = 0; i < offsets.size(); ++i)
                if (counts[i] > 0)
                    spans.push_back({offsets[i], uint64_t(offsets[i]) + counts[i], TTiffSpanKind::Data, dir.First,
                                     pair[0]});
        }
        // The next directory is followed as not being the first.
        if (next != 0)
            pending.push_back({next, false});
    }
    return true;
}
