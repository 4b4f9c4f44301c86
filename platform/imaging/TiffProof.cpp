/*
 * Proves two rewrites of a classic TIFF: a turn of its pixels, and a save with new IPTC datasets.
 * Both check the byte order and that each original entry survives as the rewrite allows. Both also
 * check that no entries appear but the allowed ones, that the link to the next directory is kept,
 * and, through ProveKeptBytes, that every byte the original's directories refer to stays at its
 * offset unless the rewrite replaces it. The turn also reads every sample of both files with the
 * program's TIFF reader and compares them after moving the original's rows. Any difference raises
 * ERewriteUnproven naming the part.
 */
#include "TiffProof.h"

#include <algorithm>
#include <set>
#include <string>

#include "PhotoshopResources.h"
#include "RewriteProof.h"
#include "TiffFile.h"
#include "TiffSamples.h"
#include "TiffStructure.h"
#include "XmpOrientation.h"

namespace {

constexpr const char* kFormat = "TIFF";

// Tags that say where the pixel data lies and how it is cut, which a turned file may change.
bool IsStructureTag(uint16_t tag)
{
    switch (tag) {
    case kTiffImageWidth:
    case kTiffImageLength:
    case kTiffStripOffsets:
    case kTiffStripByteCounts:
    case kTiffRowsPerStrip:
    case kTiffTileWidth:
    case kTiffTileLength:
    case kTiffTileOffsets:
    case kTiffTileByteCounts:
        return true;
    default:
        return false;
    }
}

std::string TagName(uint16_t tag) { return "the entry of tag " + std::to_string(tag); }

// The result's entry of the tag holds the type, count and value bytes
// meant.
void ProveEntry(const TClassicTiff& result, uint16_t tag, uint16_t type, uint32_t count,
                const std::vector<uint8_t>& value)
{
    const TTiffEntry* e = result.Find(tag);
    ProveSame(e && e->Type == type && e->Count == count && result.ValueBytes(*e) == value, TagName(tag));
}

void ProveEntryKept(const TClassicTiff& original, const TClassicTiff& result, const TTiffEntry& e)
{
    ProveEntry(result, e.Tag, e.Type, e.Count, original.ValueBytes(e));
}

// The result holds no entry but the original's and the added ones.
void ProveNoOtherEntries(const TClassicTiff& original, const TClassicTiff& result, const std::set<uint16_t>& added)
{
    for (const TTiffEntry& e : result.Entries())
        ProveSame(original.Has(e.Tag) || added.count(e.Tag), TagName(e.Tag));
    // An unchanged link keeps any further directories reachable where they were.
    ProveSame(result.NextDirectory() == original.NextDirectory(), "the link to the next directory");
}

// Every byte of the original that its directories refer to, but what
// the rewrite replaces, stands in the result where it stood. When what
// they refer to cannot be told, the rewrite freed nothing: every byte but
// the header's link to the first directory, and what replaced tells,
// stands where it stood.
template <typename Replaced>
void ProveKeptBytes(const std::vector<uint8_t>& original, const TClassicTiff& layout,
                    const std::vector<uint8_t>& result, Replaced replaced)
{
    // A range counts as kept when it lies past the original's end or the result holds the same
    // bytes at the same offsets; a result too short fails.
    const auto same = [&](uint64_t start, uint64_t end) {
        end = std::min<uint64_t>(end, original.size());
        return start >= end
               || (end <= result.size()
                   && std::equal(original.begin() + ptrdiff_t(start), original.begin() + ptrdiff_t(end),
                                 result.begin() + ptrdiff_t(start)));
    };
    std::vector<TTiffSpan> used;
    // When the spans are known, each one except the header and the replaced ones is compared where
    // it stood.
    if (layout.UsedSpans(used)) {
        for (const TTiffSpan& span : used)
            if (span.Kind != TTiffSpanKind::Header && !replaced(span))
                ProveSame(same(span.Start, span.End), span.First ? TagName(span.Tag) : "the data of a further directory");
        return;
    }
    // Otherwise the header's link at bytes 4 to 8 and the replaced spans among those UsedSpans did
    // list are skipped, and all bytes between them are compared. With {4, 8} and {100, 200}, bytes
    // 0-4, 8-100 and 200 to the end are compared.
    std::vector<TTiffSpan> changed = {{4, 8}};
    for (const TTiffSpan& span : used)
        if (replaced(span))
            changed.push_back(span);
    std::sort(changed.begin(), changed.end(), [](const TTiffSpan& a, const TTiffSpan& b) { return a.Start < b.Start; });
    uint64_t at = 0;
    for (const TTiffSpan& c : changed) {
        ProveSame(same(at, std::max(at, c.Start)), "the bytes of the file");
        // Taking the larger end skips overlapping spans only once.
        at = std::max(at, c.End);
    }
    ProveSame(same(at, original.size()), "the bytes of the file");
}

// Width, height and orientation are left out, since a turn changes them; everything else must
// match for the packed rows to compare byte for byte.
bool SameLayout(const TSampleLayout& a, const TSampleLayout& b)
{
    return a.BitsPerSample == b.BitsPerSample && a.SamplesPerPixel == b.SamplesPerPixel && a.Planar == b.Planar
           && a.Photometric == b.Photometric && a.Compression == b.Compression && a.Predictor == b.Predictor
           && a.FillOrder == b.FillOrder && a.SampleFormat == b.SampleFormat && a.ExtraSamples == b.ExtraSamples;
}

// The bytes of a block's resources but the IPTC one, and the bytes after
// the last resource; and the IPTC resource's datasets.
struct TBlockParts {
    std::vector<std::vector<uint8_t>> Others;
    std::vector<uint8_t> Tail;
    bool HasIPTC = false;
    std::vector<uint8_t> IPTC;
};

// Only the first IPTC resource is taken; a later whole IPTC resource lands in neither part. A
// resource that is not whole stops the walk, and Tail then holds everything from the end of the
// last resource taken.
TBlockParts PartsOf(const std::vector<uint8_t>& block)
{
    TBlockParts parts;
    size_t end = 0;
    for (const TPhotoshopResource& r : ParsePhotoshopResources(block.data(), block.size(), 0)) {
        if (r.IsIPTC && !parts.HasIPTC) {
            parts.HasIPTC = true;
            parts.IPTC.assign(block.begin() + ptrdiff_t(r.DataBegin), block.begin() + ptrdiff_t(r.DataEnd));
        } else if (!r.IsIPTC && r.Whole) {
            parts.Others.emplace_back(block.begin() + ptrdiff_t(r.Begin), block.begin() + ptrdiff_t(r.End));
        } else if (!r.Whole) {
            break;
        }
        end = r.End;
    }
    parts.Tail.assign(block.begin() + ptrdiff_t(end), block.end());
    return parts;
}

} // namespace

void ProveTurnedTiff(const std::vector<uint8_t>& original, TOrientation turn, const std::vector<uint8_t>& turned)
{
    const TClassicTiff before(original), after(turned);
    ProveSame(before.BigEndian() == after.BigEndian(), "the byte order");

    // Every sample, as the program's reader reads both files.
    const TTiffFile from(original.data(), original.size(), kFormat), to(turned.data(), turned.size(), kFormat);
    const TSampleLayout was = SampleLayoutOf(from.Handle()), is = SampleLayoutOf(to.Handle());
    ProveSame(SameLayout(was, is), "the way the samples are stored");
    // The file's own orientation applies first and the turn after it.
    const TOrientation orientation = TOrientation::FromTag(was.Orientation).Then(turn);
    // When the sides swap, a 300 x 200 original must read back as 200 x 300.
    const uint32_t width = orientation.SwapsSides() ? was.Height : was.Width;
    const uint32_t height = orientation.SwapsSides() ? was.Width : was.Height;
    ProveSame(is.Width == width && is.Height == height, "the picture's size");
    // The original's packed rows of each plane are moved by the combined orientation, then
    // compared byte for byte with the result's.
    const std::vector<TPackedRows> meant = ReadPlanes(from, was), back = ReadPlanes(to, is);
    ProveSame(meant.size() == back.size(), "the number of planes");
    for (size_t p = 0; p < meant.size(); ++p)
        ProveSame(OrientPackedRows(meant[p], orientation).Bytes == back[p].Bytes, "a sample");

    // Every entry but the picture's structure.
    const TTiffEntry* x = before.Find(kTiffXResolution);
    const TTiffEntry* y = before.Find(kTiffYResolution);
    // X and Y resolution trade places only when the sides swap and both entries are present.
    const bool trade = orientation.SwapsSides() && x && y;
    for (const TTiffEntry& e : before.Entries()) {
        if (IsStructureTag(e.Tag))
            continue;
        if (e.Tag == kTiffOrientation) {
            const TTiffEntry* o = after.Find(kTiffOrientation);
            // Whatever the original said, the result must hold Orientation 1 as a single value.
            ProveSame(o && o->Count == 1 && after.Numbers(*o) == std::vector<uint32_t>{1}, TagName(e.Tag));
        } else if (trade && (e.Tag == kTiffXResolution || e.Tag == kTiffYResolution)) {
            const TTiffEntry& other = e.Tag == kTiffXResolution ? *y : *x;
            // The result's X entry must hold what the original's Y entry did, and the reverse.
            ProveEntry(after, e.Tag, other.Type, other.Count, before.ValueBytes(other));
        } else if (e.Tag == kTiffXMP) {
            // The result's XMP must equal the original's with its orientation reset, at the same
            // count.
            std::vector<uint8_t> xmp = before.ValueBytes(e);
            ResetXmpOrientation(xmp.data(), xmp.size());
            ProveEntry(after, e.Tag, e.Type, e.Count, xmp);
        } else {
            ProveEntryKept(before, after, e);
        }
    }
    // Only strip entries may appear that the original lacked.
    ProveNoOtherEntries(before, after, {kTiffStripOffsets, kTiffStripByteCounts, kTiffRowsPerStrip});

    // Whatever else the directories refer to.
    ProveKeptBytes(original, before, turned, [](const TTiffSpan& s) {
        return s.First
               && (s.Kind == TTiffSpanKind::Directory || s.Tag == kTiffXMP
                   || ((s.Kind == TTiffSpanKind::Data || s.Kind == TTiffSpanKind::Value) && IsStructureTag(s.Tag)));
    });
}

void ProveTiffWithIPTC(const std::vector<uint8_t>& original, const TIPTCList& list, const std::vector<uint8_t>& saved)
{
    const TClassicTiff before(original), after(saved);
    ProveSame(before.BigEndian() == after.BigEndian(), "the byte order");
    // Every entry except IPTC and the Photoshop block is kept exactly, and only an IPTC entry may
    // be new.
    for (const TTiffEntry& e : before.Entries())
        if (e.Tag != kTiffIPTC && e.Tag != kTiffPhotoshop)
            ProveEntryKept(before, after, e);
    ProveNoOtherEntries(before, after, {kTiffIPTC});

    if (const TTiffEntry* e = before.Find(kTiffPhotoshop)) {
        // The block is compared resource by resource, since only its IPTC resource may change.
        const TBlockParts was = PartsOf(before.ValueBytes(*e));
        const TTiffEntry* now = after.Find(kTiffPhotoshop);
        const std::vector<uint8_t> datasets = BuildIIMDatasets(list);
        // A block without an IPTC resource must come through unchanged.
        if (!was.HasIPTC) {
            ProveEntryKept(before, after, *e);
        } else if (now) {
            const TBlockParts is = PartsOf(after.ValueBytes(*now));
            ProveSame(is.Others == was.Others && is.Tail == was.Tail, "a Photoshop resource");
            // The IPTC resource must exist exactly when the list builds to some datasets, and must
            // hold those bytes.
            ProveSame(is.HasIPTC == !datasets.empty() && is.IPTC == datasets, "the Photoshop block's IPTC data");
        } else {
            // A block that held nothing but the datasets goes with them.
            ProveSame(datasets.empty() && was.Others.empty() && was.Tail.empty(), "the Photoshop block");
        }
    }

    // Only the first directory and the values of the IPTC and Photoshop entries may move.
    ProveKeptBytes(original, before, saved, [](const TTiffSpan& s) {
        return s.First
               && (s.Kind == TTiffSpanKind::Directory
                   || (s.Kind == TTiffSpanKind::Value && (s.Tag == kTiffIPTC || s.Tag == kTiffPhotoshop)));
    });
}
