#include "TiffRewrite.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "CodecUtils.h"
#include "ImageCodec.h"
#include "PackedRows.h"
#include "PhotoshopResources.h"
#include "TiffFile.h"
#include "TiffSamples.h"
#include "TiffStructure.h"
#include "XmpOrientation.h"

namespace {

constexpr const char* kFormat = "TIFF";

bool IsPictureLayoutTag(uint16_t tag)
{
    return tag == kTiffStripOffsets || tag == kTiffStripByteCounts || tag == kTiffTileOffsets
           || tag == kTiffTileByteCounts;
}

void RemoveEntry(std::vector<TTiffEntry>& entries, uint16_t tag)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [tag](const TTiffEntry& e) { return e.Tag == tag; }),
                  entries.end());
}

// Replaces the entry of the tag, or adds it before the first entry with a
// higher tag, as TIFF wants them in ascending order.
void SetEntry(std::vector<TTiffEntry>& entries, const TTiffEntry& entry)
{
    for (TTiffEntry& e : entries)
        if (e.Tag == entry.Tag) {
            e = entry;
            return;
        }
    const auto at =
        std::find_if(entries.begin(), entries.end(), [&](const TTiffEntry& e) { return e.Tag > entry.Tag; });
    entries.insert(at, entry);
}

TTiffEntry* FindEntry(std::vector<TTiffEntry>& entries, uint16_t tag)
{
    for (TTiffEntry& e : entries)
        if (e.Tag == tag)
            return &e;
    return nullptr;
}

// The spans in file order, joined where they touch, or where one byte
// between them only puts the next on a word boundary.
std::vector<TTiffSpan> Joined(std::vector<TTiffSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const TTiffSpan& a, const TTiffSpan& b) { return a.Start < b.Start; });
    std::vector<TTiffSpan> joined;
    for (const TTiffSpan& span : spans) {
        if (!joined.empty()
            && (span.Start <= joined.back().End || (span.Start == joined.back().End + 1 && span.Start % 2 == 0)))
            joined.back().End = std::max(joined.back().End, span.End);
        else
            joined.push_back(span);
    }
    return joined;
}

// What a rewrite may write over, and where the file may end.
struct TRoom {
    std::vector<TTiffSpan> Freed;  // ascending, joined, before Cut
    uint64_t Cut = 0;              // the file's new end before anything is added
};

// The room that the replaced spans leave: each one that nothing kept
// overlaps (kept is every span any directory refers to that the rewrite
// does not replace), and a tail of the file that holds nothing but
// replaced spans is cut off, so that rewriting again and again does not
// pile up old copies.
TRoom RoomOf(const std::vector<TTiffSpan>& replaced, const std::vector<TTiffSpan>& kept, uint64_t fileSize)
{
    TRoom room;
    room.Cut = fileSize;
    std::vector<TTiffSpan> free;
    for (const TTiffSpan& r : replaced)
        if (r.Start >= 8 && r.End <= fileSize
            && std::none_of(kept.begin(), kept.end(), [&](const TTiffSpan& k) { return k.Overlaps(r); }))
            free.push_back(r);
    const std::vector<TTiffSpan> joined = Joined(free);
    uint64_t cut = fileSize;
    // A last byte past them only makes the file's size even.
    if (!joined.empty() && (joined.back().End == fileSize || (joined.back().End + 1 == fileSize && fileSize % 2 == 0)))
        cut = joined.back().Start;
    for (const TTiffSpan& k : kept)
        if (k.End > cut)
            cut = fileSize;
    room.Cut = cut;
    for (TTiffSpan f : joined)
        if (f.Start < cut) {
            f.End = std::min(f.End, cut);
            room.Freed.push_back(f);
        }
    return room;
}

// Writes new values and a new first directory in the file's byte order,
// into the room the rewrite left where they fit, else after the end of
// the file.
class TTiffAppender {
public:
    TTiffAppender(std::vector<uint8_t>& file, bool bigEndian, std::vector<TTiffSpan> room = {})
        : file_(file), big_(bigEndian), room_(std::move(room))
    {
    }

    void PutU16(uint8_t* p, uint16_t v) const
    {
        p[big_ ? 0 : 1] = uint8_t(v >> 8);
        p[big_ ? 1 : 0] = uint8_t(v);
    }
    void PutU32(uint8_t* p, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i)
            p[big_ ? i : 3 - i] = uint8_t(v >> (24 - 8 * i));
    }

    // Where the bytes went: values and directories start on a word
    // boundary (aligned), picture data anywhere.
    uint32_t Place(const uint8_t* data, size_t size, bool aligned = true)
    {
        for (TTiffSpan& free : room_) {
            const uint64_t at = aligned ? (free.Start + 1) & ~uint64_t(1) : free.Start;
            if (at + size > free.End)
                continue;
            std::fill(file_.begin() + ptrdiff_t(free.Start), file_.begin() + ptrdiff_t(at), uint8_t(0));
            std::copy(data, data + size, file_.begin() + ptrdiff_t(at));
            free.Start = at + size;
            return uint32_t(at);
        }
        const uint32_t at = Grow(size);
        std::copy(data, data + size, file_.begin() + at);
        return at;
    }

    // No trace of what the room held stays behind; nothing more goes there.
    void ZeroRoom()
    {
        for (const TTiffSpan& free : room_)
            std::fill(file_.begin() + ptrdiff_t(free.Start), file_.begin() + ptrdiff_t(free.End), uint8_t(0));
        room_.clear();
    }

    TTiffEntry Short(uint16_t tag, uint16_t value) const
    {
        TTiffEntry e{tag, kTiffShort, 1, {}};
        PutU16(e.Value, value);
        return e;
    }

    TTiffEntry Long(uint16_t tag, uint32_t value) const
    {
        TTiffEntry e{tag, kTiffLong, 1, {}};
        PutU32(e.Value, value);
        return e;
    }

    TTiffEntry Longs(uint16_t tag, const std::vector<uint32_t>& values)
    {
        if (values.size() == 1)
            return Long(tag, values[0]);
        std::vector<uint8_t> data(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i)
            PutU32(data.data() + 4 * i, values[i]);
        TTiffEntry e{tag, kTiffLong, uint32_t(values.size()), {}};
        PutU32(e.Value, Place(data.data(), data.size()));
        return e;
    }

    TTiffEntry Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& data)
    {
        TTiffEntry e{tag, type, uint32_t(data.size()), {}};
        if (data.size() <= 4)
            std::copy(data.begin(), data.end(), e.Value);
        else
            PutU32(e.Value, Place(data.data(), data.size()));
        return e;
    }

    // Writes the directory and makes it the file's first.
    void Directory(const std::vector<TTiffEntry>& entries, uint32_t next)
    {
        if (entries.size() > 0xFFFF)
            throw WriteError(kFormat, "too many directory entries");
        std::vector<uint8_t> dir(2 + 12 * entries.size() + 4);
        uint8_t* p = dir.data();
        PutU16(p, uint16_t(entries.size()));
        p += 2;
        for (const TTiffEntry& e : entries) {
            PutU16(p, e.Tag);
            PutU16(p + 2, e.Type);
            PutU32(p + 4, e.Count);
            std::memcpy(p + 8, e.Value, 4);
            p += 12;
        }
        PutU32(p, next);
        PutU32(file_.data() + 4, Place(dir.data(), dir.size()));
    }

private:
    // Room for size more bytes at a word boundary past the end.
    uint32_t Grow(size_t size)
    {
        const uint64_t at = (uint64_t(file_.size()) + 1) & ~uint64_t(1);
        if (at + size > 0xFFFFFFFFu)
            throw WriteError(kFormat, "the file would grow past 4 GB");
        file_.resize(size_t(at + size), 0);
        return uint32_t(at);
    }

    std::vector<uint8_t>& file_;
    bool big_;
    std::vector<TTiffSpan> room_;
};

// Compressions that libtiff encodes without loss, so the new picture data
// holds exactly the turned samples.
bool EncodedWithoutLoss(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return true;
    default:
        return false;
    }
}

std::string CompressionName(uint16_t compression)
{
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return codec && codec->name ? codec->name : std::to_string(compression);
}

TTiffTurnCheck CheckLayout(const TSampleLayout& s)
{
    TTiffTurnCheck check;
    if (s.Compression == COMPRESSION_JPEG || s.Compression == COMPRESSION_OJPEG) {
        check.Obstacle = TTiffTurnObstacle::JpegCompressed;
    } else if (!EncodedWithoutLoss(s.Compression)) {
        check.Obstacle = TTiffTurnObstacle::Compression;
        check.Compression = CompressionName(s.Compression);
    } else if (s.Photometric == PHOTOMETRIC_YCBCR && (s.Subsampling[0] != 1 || s.Subsampling[1] != 1)) {
        check.Obstacle = TTiffTurnObstacle::SubsampledColours;
    } else if (!CanOrientPixelBits(s.PixelBits())
               || ((s.Compression == COMPRESSION_CCITTFAX3 || s.Compression == COMPRESSION_CCITTFAX4)
                   && s.PixelBits() != 1)
               || (s.Tiled
                   && (s.TileWidth == 0 || s.TileLength == 0 || size_t(s.TileWidth) * s.PixelBits() % 8 != 0))) {
        check.Obstacle = TTiffTurnObstacle::PixelBits;
        check.PixelBits = s.PixelBits();
    }
    return check;
}

// Adobe's floating-point predictor on one row of samples in the machine's
// byte order: the bytes of every sample laid out in byte planes, most
// significant first, then each byte less the one a pixel (stride bytes)
// before it. libtiff's encoder gets the byte order of a big-endian file
// wrong here (every sample comes out byte-swapped), so the rows are
// predicted here and libtiff only compresses them.
void PredictFloatingPoint(uint8_t* row, size_t rowBytes, size_t sampleBytes, size_t stride,
                          std::vector<uint8_t>& scratch)
{
    const size_t count = rowBytes / sampleBytes;
    scratch.assign(row, row + rowBytes);
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < sampleBytes; ++b) {
            const size_t rank = std::endian::native == std::endian::little ? sampleBytes - 1 - b : b;
            row[rank * count + i] = scratch[i * sampleBytes + b];
        }
    for (size_t i = rowBytes; i-- > stride;)
        row[i] = uint8_t(row[i] - row[i - stride]);
}

// The new picture data: the planes compressed in strips as the file
// compresses its own, by libtiff's encoder into a file of its own that
// only the strips are taken from.
struct TStrips {
    std::vector<std::vector<uint8_t>> Data;
    uint32_t RowsPerStrip = 0;
};

TStrips EncodeStrips(const TSampleLayout& s, const std::vector<TPackedRows>& planes, bool bigEndian)
{
    const uint32_t width = planes[0].Width, height = planes[0].Height;
    const bool floatPredictor = s.Predictor == PREDICTOR_FLOATINGPOINT;
    if (floatPredictor && (s.BitsPerSample % 8 != 0 || s.BitsPerSample == 0))
        throw WriteError(kFormat, "the floating-point predictor takes whole bytes only");
    const size_t rowBytes = planes[0].RowBytes();
    std::vector<uint8_t> encoded;
    {
        TTiffFile file(kFormat, bigEndian);
        TIFF* tif = file.Handle();
        // The compression first: it brings the predictor's tag.
        if (TIFFSetField(tif, TIFFTAG_COMPRESSION, s.Compression) != 1)
            file.FailWrite();
        if (floatPredictor) {
            // Rows of bytes, predicted already: the compression alone is
            // libtiff's.
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(rowBytes));
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(planes.size()));
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planes.size() > 1 ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        } else {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.BitsPerSample);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.SamplesPerPixel);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.Planar);
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.SampleFormat);
            // How the samples are meant does not change how they are
            // compressed; a palette or YCbCr colours would only make
            // libtiff ask for tags that do not matter here.
            uint16_t photometric = s.Photometric;
            if (photometric == PHOTOMETRIC_PALETTE)
                photometric = PHOTOMETRIC_MINISBLACK;
            else if (photometric == PHOTOMETRIC_YCBCR)
                photometric = PHOTOMETRIC_RGB;
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
            if (!s.ExtraSamples.empty())
                TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(s.ExtraSamples.size()), s.ExtraSamples.data());
            if (s.Predictor != PREDICTOR_NONE && TIFFSetField(tif, TIFFTAG_PREDICTOR, s.Predictor) != 1)
                file.FailWrite();
        }
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        if (s.FillOrder != FILLORDER_MSB2LSB)
            TIFFSetField(tif, TIFFTAG_FILLORDER, s.FillOrder);
        if (s.Compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, s.FaxOptions);
        if (s.Compression == COMPRESSION_CCITTFAX4)
            TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, s.FaxOptions);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // libtiff's encoders work on the row in place (predictor, byte
        // order), so each row goes through a copy.
        std::vector<uint8_t> line(rowBytes), scratch;
        const size_t stride = planes.size() == 1 ? s.SamplesPerPixel : 1;
        for (uint16_t p = 0; p < planes.size(); ++p)
            for (uint32_t y = 0; y < height; ++y) {
                std::memcpy(line.data(), planes[p].Row(y), line.size());
                if (floatPredictor)
                    PredictFloatingPoint(line.data(), line.size(), s.BitsPerSample / 8, stride, scratch);
                if (TIFFWriteScanline(tif, line.data(), y, p) < 0)
                    file.FailWrite();
            }
        encoded = file.Finish();
    }
    TTiffFile back(encoded.data(), encoded.size(), kFormat);
    TIFF* tif = back.Handle();
    TStrips strips;
    strips.RowsPerStrip = std::min(TiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height), height);
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i) {
        const uint64_t at = TIFFGetStrileOffset(tif, i), size = TIFFGetStrileByteCount(tif, i);
        if (at > encoded.size() || size > encoded.size() - at)
            back.FailRead();
        strips.Data.emplace_back(encoded.begin() + ptrdiff_t(at), encoded.begin() + ptrdiff_t(at + size));
    }
    return strips;
}

// Where the new picture data may go besides after the end of the file:
// the old picture data, but only when its byte counts were stored (not
// guessed by libtiff), and only the strips or tiles that nothing else
// lies among (a byte count larger than its strip takes in what follows
// it: camera data of the EXIF directory, a maker note). A tail of the
// file that holds nothing but the old picture data, the old first
// directory and its strip or tile locations (after an earlier turn, or as
// many programs lay out a TIFF) is cut off, so turning again and again
// does not pile up old copies.
TRoom RoomForPicture(TIFF* tif, const TClassicTiff& layout, size_t fileSize)
{
    TRoom none;
    none.Cut = fileSize;
    if (!layout.Has(kTiffStripByteCounts) && !layout.Has(kTiffTileByteCounts))
        return none;
    std::vector<TTiffSpan> used;
    if (!layout.UsedSpans(used))
        return none;
    std::vector<TTiffSpan> picture, structure, kept;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i) {
        const uint64_t at = TIFFGetStrileOffset(tif, i), size = TIFFGetStrileByteCount(tif, i);
        if (at < 8 || at > fileSize || size > fileSize - at)
            return none;
        if (size > 0)
            picture.push_back({at, at + size, TTiffSpanKind::Data, true});
    }
    for (const TTiffSpan& u : used) {
        // The first directory's picture data is libtiff's strips above.
        if (u.First && u.Kind == TTiffSpanKind::Data && IsPictureLayoutTag(u.Tag))
            continue;
        if (u.First && (u.Kind == TTiffSpanKind::Directory || (u.Kind == TTiffSpanKind::Value && IsPictureLayoutTag(u.Tag))))
            structure.push_back(u);
        else
            kept.push_back(u);
    }
    std::vector<TTiffSpan> replaced = picture;
    replaced.insert(replaced.end(), structure.begin(), structure.end());
    TRoom room = RoomOf(replaced, kept, fileSize);
    // Only the picture data is written over; the old directory and its
    // locations may only be cut off. A strip that shares a byte with
    // anything else stays as it is.
    std::vector<TTiffSpan> others = kept;
    others.insert(others.end(), structure.begin(), structure.end());
    std::vector<TTiffSpan> free;
    for (const TTiffSpan& p : picture)
        if (std::none_of(others.begin(), others.end(), [&](const TTiffSpan& o) { return o.Overlaps(p); }))
            free.push_back(p);
    room.Freed.clear();
    for (TTiffSpan f : Joined(free))
        if (f.Start < room.Cut
            && std::none_of(others.begin(), others.end(), [&](const TTiffSpan& o) { return o.Overlaps(f); })) {
            f.End = std::min(f.End, room.Cut);
            room.Freed.push_back(f);
        }
    return room;
}

// The Photoshop block (tag 34377) with its IPTC resource holding the
// datasets (none when they are empty), every other resource byte for
// byte (empty when nothing else is left in it); none when it stays as it
// is: the file has no block, or one without an IPTC resource (the IPTC
// entry holds the datasets), or one that cannot be read.
std::optional<std::vector<uint8_t>> PhotoshopBlockWithIPTC(const TClassicTiff& layout,
                                                           const std::vector<uint8_t>& datasets)
{
    const TTiffEntry* entry = layout.Find(kTiffPhotoshop);
    if (!entry)
        return std::nullopt;
    std::vector<uint8_t> block;
    try {
        block = layout.ValueBytes(*entry);
    } catch (const EImageError&) {
        return std::nullopt;
    }
    const std::vector<TPhotoshopResource> resources = ParsePhotoshopResources(block.data(), block.size(), 0);
    if (std::none_of(resources.begin(), resources.end(), [](const TPhotoshopResource& r) { return r.IsIPTC; }))
        return std::nullopt;
    std::vector<uint8_t> rebuilt;
    AppendResourcesWithIPTC(rebuilt, block.data(), block.size(), datasets);
    if (rebuilt == block)
        return std::nullopt;
    return rebuilt;
}

} // namespace

bool IsBigTiff(const uint8_t* data, size_t size)
{
    if (size < 4)
        return false;
    if (data[0] == 'I' && data[1] == 'I')
        return data[2] == 43 && data[3] == 0;
    if (data[0] == 'M' && data[1] == 'M')
        return data[2] == 0 && data[3] == 43;
    return false;
}
TTiffTurnCheck CheckTiffTurn(const uint8_t* data, size_t size)
{
    TTiffFile file(data, size, kFormat);
    if (IsBigTiff(data, size))
        return {TTiffTurnObstacle::BigTiff, {}, 0};
    // Other pictures of the same picture that a turn of the first page
    // would leave standing as they were: Photoshop would open the unturned
    // layers, a raw converter the unturned picture.
    TIFF* tif = file.Handle();
    uint32_t layerBytes = 0;
    void* layers = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGESOURCEDATA, &layerBytes, &layers) && layerBytes > 0)
        return {TTiffTurnObstacle::Layers, {}, 0};
    uint16_t subDirectories = 0;
    uint64_t* subOffsets = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SUBIFD, &subDirectories, &subOffsets) && subDirectories > 0)
        return {TTiffTurnObstacle::FurtherPictures, {}, 0};
    return CheckLayout(SampleLayoutOf(tif));
}

std::vector<uint8_t> TurnedTiff(const std::vector<uint8_t>& tiff, TOrientation turn)
{
    const TClassicTiff layout(tiff);
    const TTiffFile file(tiff.data(), tiff.size(), kFormat);
    if (CheckTiffTurn(tiff.data(), tiff.size()).Obstacle != TTiffTurnObstacle::None)
        throw WriteError(kFormat, "the picture cannot be turned as stored");
    const TSampleLayout s = SampleLayoutOf(file.Handle());
    const TOrientation orientation = TOrientation::FromTag(s.Orientation).Then(turn);
    std::vector<TPackedRows> planes = ReadPlanes(file, s);
    for (TPackedRows& plane : planes)
        plane = OrientPackedRows(plane, orientation);
    const TStrips strips = EncodeStrips(s, planes, layout.BigEndian());

    TRoom room = RoomForPicture(file.Handle(), layout, tiff.size());
    std::vector<uint8_t> out(tiff.begin(), tiff.begin() + ptrdiff_t(room.Cut));
    TTiffAppender appender(out, layout.BigEndian(), room.Freed);
    std::vector<uint32_t> offsets(strips.Data.size()), counts(strips.Data.size());
    for (size_t i = 0; i < strips.Data.size(); ++i) {
        counts[i] = uint32_t(strips.Data[i].size());
        offsets[i] = appender.Place(strips.Data[i].data(), strips.Data[i].size(), false);
    }
    // No trace of the old picture stays behind.
    appender.ZeroRoom();

    // The XMP packet says how the picture stands as the tag does: a digit
    // for a digit, in its place (nothing else refers to it, and nothing
    // frees or cuts what any directory refers to).
    TTiffSpan xmp;
    if (const TTiffEntry* e = layout.Find(kTiffXMP); e && layout.ValueSpan(*e, xmp) && xmp.End <= out.size())
        ResetXmpOrientation(out.data() + xmp.Start, size_t(xmp.End - xmp.Start));

    std::vector<TTiffEntry> entries = layout.Entries();
    for (const uint16_t tag : {kTiffStripOffsets, kTiffRowsPerStrip, kTiffStripByteCounts, kTiffTileWidth,
                               kTiffTileLength, kTiffTileOffsets, kTiffTileByteCounts})
        RemoveEntry(entries, tag);
    const uint32_t width = planes[0].Width, height = planes[0].Height;
    const TTiffEntry* oldWidth = FindEntry(entries, kTiffImageWidth);
    const TTiffEntry* oldHeight = FindEntry(entries, kTiffImageLength);
    SetEntry(entries, oldWidth && oldWidth->Type == kTiffShort && width <= 0xFFFF
                          ? appender.Short(kTiffImageWidth, uint16_t(width))
                          : appender.Long(kTiffImageWidth, width));
    SetEntry(entries, oldHeight && oldHeight->Type == kTiffShort && height <= 0xFFFF
                          ? appender.Short(kTiffImageLength, uint16_t(height))
                          : appender.Long(kTiffImageLength, height));
    if (FindEntry(entries, kTiffOrientation))
        SetEntry(entries, appender.Short(kTiffOrientation, ORIENTATION_TOPLEFT));
    TTiffEntry* x = FindEntry(entries, kTiffXResolution);
    TTiffEntry* y = FindEntry(entries, kTiffYResolution);
    if (orientation.SwapsSides() && x && y) {
        std::swap(x->Type, y->Type);
        std::swap(x->Count, y->Count);
        std::swap(x->Value, y->Value);
    }
    SetEntry(entries, appender.Longs(kTiffStripOffsets, offsets));
    SetEntry(entries, appender.Long(kTiffRowsPerStrip, strips.RowsPerStrip));
    SetEntry(entries, appender.Longs(kTiffStripByteCounts, counts));
    appender.Directory(entries, layout.NextDirectory());
    return out;
}

std::vector<uint8_t> TiffWithIPTC(const std::vector<uint8_t>& tiff, const TIPTCList& list)
{
    const TClassicTiff layout(tiff);
    std::vector<TTiffEntry> entries = layout.Entries();
    const std::vector<uint8_t> datasets = BuildIIMDatasets(list);
    const std::optional<std::vector<uint8_t>> block = PhotoshopBlockWithIPTC(layout, datasets);
    const bool blockChanged = block.has_value();

    // The old first directory, the old datasets and the old Photoshop
    // block are freed (written over by the new ones where they fit, the
    // rest zeros) when nothing else refers to any byte of them.
    TRoom room;
    room.Cut = tiff.size();
    std::vector<TTiffSpan> used;
    if (layout.UsedSpans(used)) {
        std::vector<TTiffSpan> replaced, kept;
        for (const TTiffSpan& u : used) {
            const bool replacedValue =
                u.Kind == TTiffSpanKind::Value && (u.Tag == kTiffIPTC || (u.Tag == kTiffPhotoshop && blockChanged));
            (u.First && (u.Kind == TTiffSpanKind::Directory || replacedValue) ? replaced : kept).push_back(u);
        }
        room = RoomOf(replaced, kept, tiff.size());
    }
    std::vector<uint8_t> out(tiff.begin(), tiff.begin() + ptrdiff_t(room.Cut));
    TTiffAppender appender(out, layout.BigEndian(), room.Freed);
    if (datasets.empty())
        RemoveEntry(entries, kTiffIPTC);
    else
        SetEntry(entries, appender.Bytes(kTiffIPTC, kTiffUndefined, datasets));
    if (blockChanged) {
        const uint16_t type = FindEntry(entries, kTiffPhotoshop)->Type == kTiffByte ? kTiffByte : kTiffUndefined;
        if (block->empty())
            RemoveEntry(entries, kTiffPhotoshop);
        else
            SetEntry(entries, appender.Bytes(kTiffPhotoshop, type, *block));
    }
    appender.Directory(entries, layout.NextDirectory());
    appender.ZeroRoom();
    return out;
}
