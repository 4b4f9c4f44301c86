#include "TiffRewrite.h"

#include <algorithm>
#include <cstring>

#include "CodecUtils.h"
#include "ImageCodec.h"
#include "PackedRows.h"
#include "TiffFile.h"

namespace {

constexpr const char* kFormat = "TIFF";

// Tags of the first directory that the rewrites replace or look at.
enum : uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kStripOffsets = 273,
    kOrientation = 274,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kSubIFDs = 330,
    kIPTC = 33723,
    kExifIFD = 34665,
    kGpsIFD = 34853,
    kInteropIFD = 40965,
};

enum : uint16_t {
    kShort = 3,
    kLong = 4,
    kUndefined = 7,
};

// Bytes of one value of a field type; 0 for a type TIFF 6 does not define.
size_t TypeSize(uint16_t type)
{
    static const uint8_t sizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < 14 ? sizes[type] : 0;
}

// One entry of a directory as stored: its value field (a value of at most
// four bytes, or the offset of a longer one) in the file's byte order.
struct TEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint8_t Value[4] = {};
};

// A byte range of the file, [Start, End).
struct TSpan {
    uint64_t Start = 0;
    uint64_t End = 0;
    // The first directory itself or the strip or tile locations it lists,
    // all of which a turn replaces.
    bool Replaced = false;
};

bool IsPictureLayoutTag(uint16_t tag);

// A classic TIFF file and its first directory, read without libtiff: the
// entries are kept as stored, so that whatever they point at stays valid.
class TClassicTiff {
public:
    explicit TClassicTiff(const std::vector<uint8_t>& bytes) : bytes_(bytes)
    {
        if (IsBigTiff(bytes.data(), bytes.size()))
            throw WriteError(kFormat, "BigTIFF files are not rewritten here");
        if (bytes.size() < 8 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
            throw ReadError(kFormat, "not a TIFF file");
        big_ = bytes[0] == 'M';
        if (U16(2) != 42)
            throw ReadError(kFormat, "not a TIFF file");
        ifd_ = U32(4);
        const uint16_t count = U16(ifd_);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = uint64_t(ifd_) + 2 + 12 * uint64_t(i);
            TEntry entry;
            entry.Tag = U16(at);
            entry.Type = U16(at + 2);
            entry.Count = U32(at + 4);
            std::memcpy(entry.Value, At(at + 8, 4), 4);
            entries_.push_back(entry);
        }
        next_ = U32(uint64_t(ifd_) + 2 + 12 * uint64_t(count));
    }

    bool BigEndian() const { return big_; }
    const std::vector<TEntry>& Entries() const { return entries_; }
    uint32_t NextDirectory() const { return next_; }
    bool Has(uint16_t tag) const
    {
        return std::any_of(entries_.begin(), entries_.end(), [tag](const TEntry& e) { return e.Tag == tag; });
    }

    uint16_t ValueU16(const uint8_t* p) const { return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    uint32_t ValueU32(const uint8_t* p) const
    {
        return big_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }

    // The bytes the header, the directory and the values it points at
    // take, and where the directories it leads to start. False when an
    // entry's extent cannot be told (a type TIFF 6 does not define).
    bool UsedSpans(std::vector<TSpan>& spans) const
    {
        spans.push_back({0, 8});
        spans.push_back({ifd_, uint64_t(ifd_) + 2 + 12 * uint64_t(entries_.size()) + 4, true});
        for (const TEntry& e : entries_) {
            const size_t size = TypeSize(e.Type);
            if (size == 0)
                return false;
            const uint64_t bytes = uint64_t(e.Count) * size;
            if (bytes > 4) {
                const uint64_t at = ValueU32(e.Value);
                spans.push_back({at, at + bytes, IsPictureLayoutTag(e.Tag)});
            }
            // The directories an entry leads to start where it says.
            if ((e.Tag == kExifIFD || e.Tag == kGpsIFD || e.Tag == kInteropIFD) && bytes == 4)
                spans.push_back({ValueU32(e.Value), uint64_t(ValueU32(e.Value)) + 2});
            if (e.Tag == kSubIFDs && size == 4)
                for (uint32_t i = 0; i < e.Count; ++i) {
                    const uint64_t at = bytes > 4 ? uint64_t(ValueU32(e.Value)) + 4 * uint64_t(i) : 0;
                    const uint32_t sub = bytes > 4 ? ValueU32(At(at, 4)) : ValueU32(e.Value);
                    spans.push_back({sub, uint64_t(sub) + 2});
                }
        }
        if (next_ != 0)
            spans.push_back({next_, uint64_t(next_) + 2});
        return true;
    }

private:
    const uint8_t* At(uint64_t pos, size_t count) const
    {
        if (pos > bytes_.size() || count > bytes_.size() - pos)
            throw ReadError(kFormat, "the first directory is damaged");
        return bytes_.data() + pos;
    }
    uint16_t U16(uint64_t pos) const { return ValueU16(At(pos, 2)); }
    uint32_t U32(uint64_t pos) const { return ValueU32(At(pos, 4)); }

    const std::vector<uint8_t>& bytes_;
    bool big_ = false;
    uint32_t ifd_ = 0;
    std::vector<TEntry> entries_;
    uint32_t next_ = 0;
};

bool IsPictureLayoutTag(uint16_t tag)
{
    return tag == kStripOffsets || tag == kStripByteCounts || tag == kTileOffsets || tag == kTileByteCounts;
}

void RemoveEntry(std::vector<TEntry>& entries, uint16_t tag)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [tag](const TEntry& e) { return e.Tag == tag; }),
                  entries.end());
}

// Replaces the entry of the tag, or adds it before the first entry with a
// higher tag, as TIFF wants them in ascending order.
void SetEntry(std::vector<TEntry>& entries, const TEntry& entry)
{
    for (TEntry& e : entries)
        if (e.Tag == entry.Tag) {
            e = entry;
            return;
        }
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const TEntry& e) { return e.Tag > entry.Tag; });
    entries.insert(at, entry);
}

TEntry* FindEntry(std::vector<TEntry>& entries, uint16_t tag)
{
    for (TEntry& e : entries)
        if (e.Tag == tag)
            return &e;
    return nullptr;
}

// Writes new values and a new first directory after the end of the file,
// word aligned, in the file's byte order.
class TTiffAppender {
public:
    TTiffAppender(std::vector<uint8_t>& file, bool bigEndian) : file_(file), big_(bigEndian) {}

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

    // Where the bytes went.
    uint32_t Append(const uint8_t* data, size_t size)
    {
        const uint32_t at = Grow(size);
        std::copy(data, data + size, file_.begin() + at);
        return at;
    }

    TEntry Short(uint16_t tag, uint16_t value) const
    {
        TEntry e{tag, kShort, 1, {}};
        PutU16(e.Value, value);
        return e;
    }

    TEntry Long(uint16_t tag, uint32_t value) const
    {
        TEntry e{tag, kLong, 1, {}};
        PutU32(e.Value, value);
        return e;
    }

    TEntry Longs(uint16_t tag, const std::vector<uint32_t>& values)
    {
        if (values.size() == 1)
            return Long(tag, values[0]);
        std::vector<uint8_t> data(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i)
            PutU32(data.data() + 4 * i, values[i]);
        TEntry e{tag, kLong, uint32_t(values.size()), {}};
        PutU32(e.Value, Append(data.data(), data.size()));
        return e;
    }

    TEntry Bytes(uint16_t tag, uint16_t type, const std::vector<uint8_t>& data)
    {
        TEntry e{tag, type, uint32_t(data.size()), {}};
        if (data.size() <= 4)
            std::copy(data.begin(), data.end(), e.Value);
        else
            PutU32(e.Value, Append(data.data(), data.size()));
        return e;
    }

    // Writes the directory and makes it the file's first.
    void Directory(const std::vector<TEntry>& entries, uint32_t next)
    {
        if (entries.size() > 0xFFFF)
            throw WriteError(kFormat, "too many directory entries");
        const uint32_t at = Grow(2 + 12 * entries.size() + 4);
        uint8_t* p = file_.data() + at;
        PutU16(p, uint16_t(entries.size()));
        p += 2;
        for (const TEntry& e : entries) {
            PutU16(p, e.Tag);
            PutU16(p + 2, e.Type);
            PutU32(p + 4, e.Count);
            std::memcpy(p + 8, e.Value, 4);
            p += 12;
        }
        PutU32(p, next);
        PutU32(file_.data() + 4, at);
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
};

// How the first page stores its samples, as libtiff reads it.
struct TSampleLayout {
    uint32_t Width = 0, Height = 0;
    uint16_t BitsPerSample = 1, SamplesPerPixel = 1, Planar = PLANARCONFIG_CONTIG;
    uint16_t Photometric = PHOTOMETRIC_MINISBLACK, Compression = COMPRESSION_NONE;
    uint16_t Predictor = PREDICTOR_NONE, FillOrder = FILLORDER_MSB2LSB, SampleFormat = SAMPLEFORMAT_UINT;
    uint16_t Orientation = ORIENTATION_TOPLEFT;
    uint32_t FaxOptions = 0;
    std::vector<uint16_t> ExtraSamples;
    uint16_t Subsampling[2] = {1, 1};
    bool Tiled = false;
    uint32_t TileWidth = 0, TileLength = 0, RowsPerStrip = 0;

    uint16_t Planes() const { return Planar == PLANARCONFIG_SEPARATE ? SamplesPerPixel : 1; }
    unsigned PixelBits() const { return unsigned(BitsPerSample) * (Planes() == 1 ? SamplesPerPixel : 1); }
};

bool PredictorApplies(uint16_t compression)
{
    return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
           || compression == COMPRESSION_DEFLATE;
}

TSampleLayout SampleLayoutOf(TIFF* tif)
{
    TSampleLayout s;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.Width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.Height);
    CheckDeclaredSize(kFormat, s.Width, s.Height);
    s.BitsPerSample = TiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    s.SamplesPerPixel = TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    s.Planar = TiffField<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    s.Photometric = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    s.Compression = TiffField<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (PredictorApplies(s.Compression))
        s.Predictor = TiffField<uint16_t>(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    s.FillOrder = TiffField<uint16_t>(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    s.SampleFormat = TiffField<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    s.Orientation = TiffField<uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (s.Compression == COMPRESSION_CCITTFAX3)
        s.FaxOptions = TiffField<uint32_t>(tif, TIFFTAG_GROUP3OPTIONS, 0);
    if (s.Compression == COMPRESSION_CCITTFAX4)
        s.FaxOptions = TiffField<uint32_t>(tif, TIFFTAG_GROUP4OPTIONS, 0);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
        s.ExtraSamples.assign(extra, extra + extraCount);
    if (s.Photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &s.Subsampling[0], &s.Subsampling[1]);
    s.Tiled = TIFFIsTiled(tif);
    if (s.Tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &s.TileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &s.TileLength);
    } else {
        // 0 is no count of rows: read as one strip, as libtiff does.
        s.RowsPerStrip = std::min(TiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, s.Height), s.Height);
        if (s.RowsPerStrip == 0)
            s.RowsPerStrip = s.Height;
    }
    return s;
}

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

// The samples of the first page as stored, one set of rows per plane (one
// in all when the channels are stored together).
std::vector<TPackedRows> ReadPlanes(const TTiffFile& file, const TSampleLayout& s)
{
    TIFF* tif = file.Handle();
    std::vector<TPackedRows> planes(s.Planes());
    for (TPackedRows& plane : planes) {
        plane.Width = s.Width;
        plane.Height = s.Height;
        plane.PixelBits = s.PixelBits();
    }
    if (planes[0].RowBytes() * s.Height * planes.size() > kMaxBitmapBytes)
        throw ReadError(kFormat, "the picture is too large");
    const size_t rowBytes = planes[0].RowBytes();
    for (uint16_t p = 0; p < s.Planes(); ++p) {
        TPackedRows& plane = planes[p];
        plane.Bytes.resize(rowBytes * s.Height);
        if (!s.Tiled) {
            const uint32_t perPlane = (s.Height + s.RowsPerStrip - 1) / s.RowsPerStrip;
            for (uint32_t strip = 0; strip < perPlane; ++strip) {
                const uint32_t top = strip * s.RowsPerStrip;
                const tmsize_t size = tmsize_t(std::min(s.RowsPerStrip, s.Height - top) * rowBytes);
                if (TIFFReadEncodedStrip(file.Handle(), p * perPlane + strip, plane.Row(top), size) != size)
                    file.FailRead();
            }
            continue;
        }
        // Tiles are 16 pixels wide or a multiple of it (CheckLayout takes
        // no other width that would not start on a byte).
        const size_t tileRowBytes = (size_t(s.TileWidth) * s.PixelBits() + 7) / 8;
        std::vector<uint8_t> tile(tileRowBytes * s.TileLength);
        for (uint32_t y = 0; y < s.Height; y += s.TileLength)
            for (uint32_t x = 0; x < s.Width; x += s.TileWidth) {
                if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, p), tile.data(), tmsize_t(tile.size()))
                    != tmsize_t(tile.size()))
                    file.FailRead();
                const size_t left = size_t(x) * s.PixelBits() / 8;
                const size_t bytes = std::min(tileRowBytes, rowBytes - left);
                for (uint32_t r = 0; r < s.TileLength && y + r < s.Height; ++r)
                    std::memcpy(plane.Row(y + r) + left, tile.data() + r * tileRowBytes, bytes);
            }
    }
    return planes;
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
    std::vector<uint8_t> encoded;
    {
        TTiffFile file(kFormat, bigEndian);
        TIFF* tif = file.Handle();
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.BitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.SamplesPerPixel);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.Planar);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.SampleFormat);
        // How the samples are meant does not change how they are
        // compressed; a palette or YCbCr colours would only make libtiff
        // ask for tags that do not matter here.
        uint16_t photometric = s.Photometric;
        if (photometric == PHOTOMETRIC_PALETTE)
            photometric = PHOTOMETRIC_MINISBLACK;
        else if (photometric == PHOTOMETRIC_YCBCR)
            photometric = PHOTOMETRIC_RGB;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        if (!s.ExtraSamples.empty())
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(s.ExtraSamples.size()), s.ExtraSamples.data());
        if (TIFFSetField(tif, TIFFTAG_COMPRESSION, s.Compression) != 1)
            file.FailWrite();
        if (s.Predictor != PREDICTOR_NONE && TIFFSetField(tif, TIFFTAG_PREDICTOR, s.Predictor) != 1)
            file.FailWrite();
        if (s.FillOrder != FILLORDER_MSB2LSB)
            TIFFSetField(tif, TIFFTAG_FILLORDER, s.FillOrder);
        if (s.Compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, s.FaxOptions);
        if (s.Compression == COMPRESSION_CCITTFAX4)
            TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, s.FaxOptions);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        // libtiff's encoders work on the row in place (predictor, byte
        // order), so each row goes through a copy.
        std::vector<uint8_t> line(planes[0].RowBytes());
        for (uint16_t p = 0; p < planes.size(); ++p)
            for (uint32_t y = 0; y < height; ++y) {
                std::memcpy(line.data(), planes[p].Row(y), line.size());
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

// Where the new picture data may go besides after the end of the file.
// The old picture data may be written over, but only when its byte counts
// were stored (not guessed by libtiff) and nothing else the first
// directory points at lies among it. A tail of the file that holds nothing
// but the old picture data, the old first directory and its strip or tile
// locations (after an earlier turn, or as many programs lay out a TIFF) is
// cut off, so turning again and again does not pile up old copies.
struct TRoom {
    std::vector<TSpan> Freed;  // ascending, joined, before Cut
    uint64_t Cut = 0;          // the file's new end before anything is added
};

TRoom RoomForPicture(TIFF* tif, const TClassicTiff& layout, size_t fileSize)
{
    TRoom room;
    room.Cut = fileSize;
    if (!layout.Has(kStripByteCounts) && !layout.Has(kTileByteCounts))
        return room;
    std::vector<TSpan> picture;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i) {
        const uint64_t at = TIFFGetStrileOffset(tif, i), size = TIFFGetStrileByteCount(tif, i);
        if (at < 8 || at > fileSize || size > fileSize - at)
            return room;
        if (size > 0)
            picture.push_back({at, at + size});
    }
    // Joined where they touch, or where one byte between them only puts
    // the next on a word boundary.
    const auto join = [](std::vector<TSpan> spans) {
        std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Start < b.Start; });
        std::vector<TSpan> joined;
        for (const TSpan& span : spans) {
            if (!joined.empty()
                && (span.Start <= joined.back().End || (span.Start == joined.back().End + 1 && span.Start % 2 == 0)))
                joined.back().End = std::max(joined.back().End, span.End);
            else
                joined.push_back(span);
        }
        return joined;
    };
    std::vector<TSpan> freed = join(picture);
    std::vector<TSpan> used;
    if (!layout.UsedSpans(used))
        return room;
    for (const TSpan& u : used)
        for (const TSpan& f : freed)
            if (u.Start < f.End && f.Start < u.End)
                return room;

    std::vector<TSpan> replaced = picture;
    for (const TSpan& u : used)
        if (u.Replaced)
            replaced.push_back(u);
    uint64_t cut = fileSize;
    const std::vector<TSpan> joined = join(replaced);
    // A last byte past them only makes the file's size even.
    if (!joined.empty() && (joined.back().End == fileSize || (joined.back().End + 1 == fileSize && fileSize % 2 == 0)))
        cut = joined.back().Start;
    for (const TSpan& u : used)
        if (!u.Replaced && u.End > cut)
            cut = fileSize;
    room.Cut = cut;
    for (TSpan f : freed)
        if (f.Start < cut) {
            f.End = std::min(f.End, cut);
            room.Freed.push_back(f);
        }
    return room;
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
    std::vector<uint32_t> offsets(strips.Data.size()), counts(strips.Data.size());
    std::vector<size_t> later;
    for (size_t i = 0; i < strips.Data.size(); ++i) {
        const std::vector<uint8_t>& strip = strips.Data[i];
        counts[i] = uint32_t(strip.size());
        const auto free = std::find_if(room.Freed.begin(), room.Freed.end(),
                                       [&](const TSpan& f) { return f.End - f.Start >= strip.size(); });
        if (free == room.Freed.end()) {
            later.push_back(i);
            continue;
        }
        offsets[i] = uint32_t(free->Start);
        std::copy(strip.begin(), strip.end(), out.begin() + ptrdiff_t(free->Start));
        free->Start += strip.size();
    }
    // No trace of the old picture stays behind.
    for (const TSpan& f : room.Freed)
        std::fill(out.begin() + ptrdiff_t(f.Start), out.begin() + ptrdiff_t(f.End), uint8_t(0));

    TTiffAppender appender(out, layout.BigEndian());
    for (const size_t i : later)
        offsets[i] = appender.Append(strips.Data[i].data(), strips.Data[i].size());
    std::vector<TEntry> entries = layout.Entries();
    for (const uint16_t tag : {kStripOffsets, kRowsPerStrip, kStripByteCounts, kTileWidth, kTileLength, kTileOffsets,
                               kTileByteCounts})
        RemoveEntry(entries, tag);
    const uint32_t width = planes[0].Width, height = planes[0].Height;
    const TEntry* oldWidth = FindEntry(entries, kImageWidth);
    const TEntry* oldHeight = FindEntry(entries, kImageLength);
    SetEntry(entries, oldWidth && oldWidth->Type == kShort && width <= 0xFFFF
                          ? appender.Short(kImageWidth, uint16_t(width))
                          : appender.Long(kImageWidth, width));
    SetEntry(entries, oldHeight && oldHeight->Type == kShort && height <= 0xFFFF
                          ? appender.Short(kImageLength, uint16_t(height))
                          : appender.Long(kImageLength, height));
    if (FindEntry(entries, kOrientation))
        SetEntry(entries, appender.Short(kOrientation, ORIENTATION_TOPLEFT));
    TEntry* x = FindEntry(entries, kXResolution);
    TEntry* y = FindEntry(entries, kYResolution);
    if (orientation.SwapsSides() && x && y) {
        std::swap(x->Type, y->Type);
        std::swap(x->Count, y->Count);
        std::swap(x->Value, y->Value);
    }
    SetEntry(entries, appender.Longs(kStripOffsets, offsets));
    SetEntry(entries, appender.Long(kRowsPerStrip, strips.RowsPerStrip));
    SetEntry(entries, appender.Longs(kStripByteCounts, counts));
    appender.Directory(entries, layout.NextDirectory());
    return out;
}

std::vector<uint8_t> TiffWithIPTC(const std::vector<uint8_t>& tiff, const TIPTCList& list)
{
    const TClassicTiff layout(tiff);
    std::vector<uint8_t> out = tiff;
    TTiffAppender appender(out, layout.BigEndian());
    std::vector<TEntry> entries = layout.Entries();
    const std::vector<uint8_t> datasets = BuildIIMDatasets(list);
    if (datasets.empty())
        RemoveEntry(entries, kIPTC);
    else
        SetEntry(entries, appender.Bytes(kIPTC, kUndefined, datasets));
    appender.Directory(entries, layout.NextDirectory());
    return out;
}
