#pragma once
// Pictures for the rewrites that keep a file whole (a PNG, a GIF or a TIFF
// turned as stored, search information saved into a TIFF), made by other
// programs (libtiff, ImageMagick, exiftool), and what the peers show of
// them: exiftool's tags, ImageMagick's samples, PNG chunks, the parts of a
// GIF, and the samples of a TIFF as libtiff reads them.

#include <tiffio.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PictureSamples.h"
#include "TestSupport.h"

namespace testsupport {

// Everything exiftool reads from a file (-a -G1 -j) but the file system's
// facts and exiftool's own version.
inline QJsonObject ExifToolAll(const std::string& path)
{
    QJsonObject tags = ExifTool(path, {"-a", "-G1"});
    for (const QString& key : tags.keys())
        if (key.startsWith(QLatin1String("System:")) || key == QLatin1String("ExifTool:ExifToolVersion")
            || key == QLatin1String("SourceFile"))
            tags.remove(key);
    return tags;
}

// The tags whose values differ between two exiftool views (present in one
// only, too), with the value after the change ("" when gone).
inline std::map<std::string, std::string> ChangedTags(const QJsonObject& before, const QJsonObject& after)
{
    std::map<std::string, std::string> changed;
    for (const QString& key : before.keys())
        if (before.value(key) != after.value(key))
            changed[key.toStdString()] = JsonText(after, key.toUtf8().constData());
    for (const QString& key : after.keys())
        if (!before.contains(key))
            changed[key.toStdString()] = JsonText(after, key.toUtf8().constData());
    return changed;
}

inline std::vector<std::string> Keys(const std::map<std::string, std::string>& tags)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : tags)
        keys.push_back(key);
    return keys;
}

// ImageMagick's samples of a picture after the operations (such as
// -auto-orient -rotate 90), as RGBA at 16 bits per sample: every bit of
// 8-bit and 16-bit samples shows.
inline std::string MagickSamples(const std::string& path, const std::vector<std::string>& operations = {})
{
    std::vector<std::string> args = {path};
    args.insert(args.end(), operations.begin(), operations.end());
    args.insert(args.end(), {"-depth", "16", "rgba:-"});
    std::string out, err;
    if (runProgram("convert", args, &out, &err) != 0)
        throw std::runtime_error("convert failed: " + err);
    return out;
}

// Runs a peer program; raises when it fails.
inline void RunPeer(const std::string& program, const std::vector<std::string>& args)
{
    std::string out, err;
    if (runProgram(program, args, &out, &err) != 0)
        throw std::runtime_error(program + " failed: " + err);
}

// Camera data as a camera and a photo program leave it: Make, Model and
// ExposureTime (in the EXIF directory), a GPS position, an XMP packet, an
// ICC profile, Artist, Copyright and a resolution of 300 x 150, written by
// exiftool. The profile file goes beside the picture.
inline void AddCameraData(const std::string& path)
{
    const std::string icc = path + ".icc";
    writeFile(icc, MinimalIccProfile());
    RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-Make=Cam", "-Model=X1", "-ExposureTime=1/60",
                     "-GPSLatitude=48.1", "-GPSLatitudeRef=N", "-GPSLongitude=11.5", "-GPSLongitudeRef=E",
                     "-XMP:Creator=Ann", "-XMP:Title=Sea", "-Artist=Ann", "-Copyright=(c) Ann", "-XResolution=300",
                     "-YResolution=150", "-ResolutionUnit=inches", "-ICC_Profile<=" + icc, path});
}

// The chunks of a PNG file, in file order, up to IEND.
struct TPngChunkView {
    std::string Type;
    std::string Data;
    bool operator==(const TPngChunkView&) const = default;
};

inline uint32_t BigU32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8
           | uint8_t(s[at + 3]);
}

inline std::vector<TPngChunkView> PngChunks(const std::string& png)
{
    std::vector<TPngChunkView> chunks;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t length = BigU32(png, pos);
        chunks.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, length)});
        if (BigU32(png, pos + 8 + length) != PngCrc(png.substr(pos + 4, 4 + length)))
            throw std::runtime_error("bad CRC in " + chunks.back().Type);
        pos += 12 + length;
        if (chunks.back().Type == "IEND")
            break;
    }
    return chunks;
}

// Pictures of many colours, each pixel's its own: 255 colours and then
// transparent pixels (stored by our writer, they take every entry of a
// GIF's colour table), and 16 x 16 pixels of 256 colours.
inline TBitmap FullPaletteBitmap(int32_t w, int32_t h)
{
    TBitmap b;
    b.Allocate(w, h, 4);
    for (int32_t i = 0; i < w * h; ++i) {
        uint8_t* p = b.Pixels.data() + size_t(i) * 4;
        const bool opaque = i < 255;
        p[0] = uint8_t(opaque ? i * 37 : 0);
        p[1] = uint8_t(opaque ? i * 11 + 7 : 0);
        p[2] = uint8_t(opaque ? i : 0);
        p[3] = opaque ? 255 : 0;
    }
    return b;
}

inline TBitmap Colours256()
{
    TBitmap b;
    b.Allocate(16, 16, 3);
    for (size_t i = 0; i < 256; ++i) {
        b.Pixels[i * 3] = uint8_t(i * 37);
        b.Pixels[i * 3 + 1] = uint8_t(i * 11 + 7);
        b.Pixels[i * 3 + 2] = uint8_t(i);
    }
    return b;
}

// A GIF file cut into the parts the format lays out: the signature and
// the logical screen, the global colour table, every block after it (an
// extension or a picture, each whole), and what follows the last block
// (the trailer and anything after it).
struct TGifParts {
    std::string Screen;
    std::string Table;
    std::vector<std::string> Blocks;
    std::string Tail;
};

inline size_t GifTableBytes(uint8_t flags) { return flags & 0x80 ? 3 * (size_t(2) << (flags & 7)) : 0; }

inline TGifParts GifParts(const std::string& gif)
{
    const auto fail = [] { throw std::runtime_error("not a whole GIF"); };
    if (gif.size() < 13 || gif.compare(0, 3, "GIF") != 0)
        fail();
    TGifParts parts;
    parts.Screen = gif.substr(0, 13);
    parts.Table = gif.substr(13, GifTableBytes(uint8_t(gif[10])));
    size_t pos = 13 + parts.Table.size();
    const auto subBlocks = [&](size_t at) {
        while (at < gif.size() && gif[at] != 0)
            at += 1 + uint8_t(gif[at]);
        if (at >= gif.size())
            fail();
        return at + 1;
    };
    while (pos < gif.size() && (gif[pos] == '\x21' || gif[pos] == '\x2C')) {
        size_t end = 0;
        if (gif[pos] == '\x21')
            end = subBlocks(pos + 2);
        else
            end = subBlocks(pos + 10 + GifTableBytes(uint8_t(gif.at(pos + 9))) + 1);
        parts.Blocks.push_back(gif.substr(pos, end - pos));
        pos = end;
    }
    parts.Tail = gif.substr(pos);
    return parts;
}

inline uint32_t LittleU16(const std::string& s, size_t at)
{
    return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8;
}

// A TIFF written by libtiff, its samples made up from where they are, so
// that every pixel, channel and bit can be told apart.
struct TTiffRecipe {
    std::string Name;
    uint32_t Width = 37, Height = 21;
    uint16_t Bits = 8, Samples = 3;
    uint16_t Photometric = PHOTOMETRIC_RGB;
    uint16_t Compression = COMPRESSION_LZW;
    uint16_t Predictor = PREDICTOR_NONE;
    uint16_t Planar = PLANARCONFIG_CONTIG;
    uint16_t SampleFormat = SAMPLEFORMAT_UINT;
    uint16_t FillOrder = FILLORDER_MSB2LSB;
    uint32_t FaxOptions = 0;
    std::vector<uint16_t> Extra;
    uint32_t Tile = 0;  // the side of square tiles, 0 for strips
    uint32_t RowsPerStrip = 4;
    bool BigEndian = false;
    int Orientation = 1;
    uint16_t Subsampling = 1;  // YCbCr colours stored for blocks of this side
    std::string Photoshop;     // a Photoshop resource block (tag 34377)
    std::string Layers;        // Photoshop's layers (tag 37724)
    bool Preview = false;      // a small preview in a sub-directory (tag 330)
    std::string Xmp;           // an XMP packet (tag 700)
    std::string Iptc;          // IPTC datasets (tag 33723)

    size_t SampleBytes() const { return Bits >= 8 ? Bits / 8 : 0; }
};

// The value of channel c of the pixel (x, y): its bits as stored, in the
// machine's byte order for samples of several bytes, as libtiff hands them.
inline uint64_t SampleOf(const TTiffRecipe& s, uint32_t x, uint32_t y, uint32_t c)
{
    if (s.SampleFormat == SAMPLEFORMAT_IEEEFP && s.Bits == 32) {
        const float value = float(x) * 0.37f - float(y) * 1.9f + float(c);
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    uint64_t h = (uint64_t(x) * 73856093u) ^ (uint64_t(y) * 19349663u) ^ (uint64_t(c + 1) * 83492791u);
    h ^= h >> 13;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return s.Bits >= 64 ? h : h & ((uint64_t(1) << s.Bits) - 1);
}

// Puts a value of bits bits at bit position bit of a packed row (first
// pixel in the high bits), or of SampleBytes bytes in the machine's order.
inline void PutSample(std::vector<uint8_t>& row, size_t index, const TTiffRecipe& s, uint64_t value)
{
    if (s.Bits < 8) {
        const size_t bit = index * s.Bits;
        row[bit / 8] |= uint8_t(value << (8 - s.Bits - bit % 8));
    } else {
        std::memcpy(row.data() + index * s.SampleBytes(), &value, s.SampleBytes());
    }
}

inline uint64_t GetSample(const uint8_t* row, size_t index, unsigned bits)
{
    if (bits < 8) {
        const size_t bit = index * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    uint64_t value = 0;
    std::memcpy(&value, row + index * (bits / 8), bits / 8);
    return value;
}

inline void WriteTiff(const std::string& path, const TTiffRecipe& s)
{
    TIFF* tif = TIFFOpen(path.c_str(), s.BigEndian ? "wb" : "wl");
    if (!tif)
        throw std::runtime_error("libtiff cannot create " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.Height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.Bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.Samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.Photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.Planar);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, s.SampleFormat);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, s.Compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(s.Orientation));
    if (s.Predictor != PREDICTOR_NONE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, s.Predictor);
    if (s.FillOrder != FILLORDER_MSB2LSB)
        TIFFSetField(tif, TIFFTAG_FILLORDER, s.FillOrder);
    if (s.Compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, s.FaxOptions);
    if (!s.Extra.empty())
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(s.Extra.size()), s.Extra.data());
    std::vector<uint16_t> map(size_t(1) << std::min<int>(s.Bits, 16));
    if (s.Photometric == PHOTOMETRIC_PALETTE) {
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 4099);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    if (s.Photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, s.Subsampling, s.Subsampling);
    if (!s.Photoshop.empty())
        TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(s.Photoshop.size()), s.Photoshop.data());
    if (!s.Iptc.empty())
        TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, uint32_t(s.Iptc.size()), s.Iptc.data());
    if (!s.Xmp.empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(s.Xmp.size()), s.Xmp.data());
    if (!s.Layers.empty())
        TIFFSetField(tif, TIFFTAG_IMAGESOURCEDATA, uint32_t(s.Layers.size()), s.Layers.data());
    // libtiff writes the next directory as the sub-directory it reserves.
    uint64_t previewAt = 0;
    if (s.Preview)
        TIFFSetField(tif, TIFFTAG_SUBIFD, uint16_t(1), &previewAt);
    const uint16_t planes = s.Planar == PLANARCONFIG_SEPARATE ? s.Samples : 1;
    const uint16_t perPlane = planes == 1 ? s.Samples : 1;
    const size_t rowBytes = (size_t(s.Width) * perPlane * s.Bits + 7) / 8;
    const auto row = [&](uint32_t y, uint16_t p) {
        std::vector<uint8_t> bytes(rowBytes + 8, 0);
        for (uint32_t x = 0; x < s.Width; ++x)
            for (uint16_t c = 0; c < perPlane; ++c)
                PutSample(bytes, size_t(x) * perPlane + c, s, SampleOf(s, x, y, planes == 1 ? c : p));
        return bytes;
    };
    bool written = true;
    if (s.Subsampling != 1) {
        // Raw YCbCr blocks: only the layout matters here, not the colours.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.Height);
        std::vector<uint8_t> data(size_t(TIFFStripSize(tif)), 0x80);
        written = TIFFWriteEncodedStrip(tif, 0, data.data(), tmsize_t(data.size())) >= 0;
    } else if (s.Tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, s.Tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, s.Tile);
        const size_t tileRow = (size_t(s.Tile) * perPlane * s.Bits + 7) / 8;
        for (uint16_t p = 0; p < planes; ++p)
            for (uint32_t ty = 0; ty < s.Height; ty += s.Tile)
                for (uint32_t tx = 0; tx < s.Width; tx += s.Tile) {
                    std::vector<uint8_t> tile(tileRow * s.Tile, 0);
                    for (uint32_t r = 0; r < s.Tile && ty + r < s.Height; ++r) {
                        const std::vector<uint8_t> full = row(ty + r, p);
                        const size_t from = size_t(tx) * perPlane * s.Bits / 8;
                        std::copy(full.begin() + from, full.begin() + std::min(from + tileRow, rowBytes),
                                  tile.begin() + r * tileRow);
                    }
                    written = written && TIFFWriteTile(tif, tile.data(), tx, ty, 0, p) >= 0;
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.RowsPerStrip);
        for (uint16_t p = 0; p < planes; ++p)
            for (uint32_t y = 0; y < s.Height; ++y) {
                std::vector<uint8_t> bytes = row(y, p);
                written = written && TIFFWriteScanline(tif, bytes.data(), y, p) >= 0;
            }
    }
    if (s.Preview) {
        written = written && TIFFWriteDirectory(tif);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(4));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(2));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
        const uint8_t grey[8] = {};
        written = written && TIFFWriteEncodedStrip(tif, 0, const_cast<uint8_t*>(grey), 8) >= 0;
    }
    TIFFClose(tif);
    if (!written)
        throw std::runtime_error("libtiff cannot write " + path);
}

// Byte ranges of a file, [first, second).
using TSpans = std::vector<std::pair<uint64_t, uint64_t>>;

inline bool Within(const TSpans& spans, uint64_t at)
{
    return std::any_of(spans.begin(), spans.end(), [at](const auto& s) { return at >= s.first && at < s.second; });
}

// Every byte of the old file stays but the header's pointer to the first
// directory and what a rewrite replaces.
inline ::testing::AssertionResult KeptOutsideThePicture(const std::string& before, const std::string& after,
                                                        const TSpans& replaced)
{
    for (size_t i = 0; i < before.size(); ++i) {
        if ((i >= 4 && i < 8) || Within(replaced, i))
            continue;
        // A last byte that only makes the size even goes with what it
        // follows.
        if (i + 1 == before.size() && i % 2 == 1 && Within(replaced, i - 1))
            continue;
        if (i >= after.size() || after[i] != before[i])
            return ::testing::AssertionFailure() << "byte " << i << " changed";
    }
    return ::testing::AssertionSuccess();
}

// The ranges of the first directory and of the values of the tags given
// (those a save replaces).
inline TSpans DirectoryAndValues(const std::string& tiff, const std::set<uint32_t>& tags)
{
    const bool big = tiff[0] == 'M';
    const auto u = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(uint8_t(tiff[at + i])) << (8 * (big ? bytes - 1 - i : i));
        return v;
    };
    const uint32_t ifd = u(4, 4), count = u(ifd, 2);
    TSpans spans = {{ifd, ifd + 2 + 12 * count + 4}};
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = u(entry, 2), type = u(entry + 2, 2), values = u(entry + 4, 4);
        const uint32_t bytes = values * (type == 3 ? 2 : type == 4 ? 4 : 1);
        if (tags.count(tag) && bytes > 4)
            spans.emplace_back(u(entry + 8, 4), u(entry + 8, 4) + bytes);
    }
    return spans;
}

// The bytes of a field of a TIFF's first directory that libtiff hands out
// as a count and data (the Photoshop block, the XMP packet); empty when
// the file has none.
inline std::string TiffFieldBytes(const std::string& path, uint32_t tag)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t count = 0;
    const char* data = nullptr;
    std::string bytes;
    if (tif && TIFFGetField(tif, tag, &count, &data) && data)
        bytes.assign(data, count);
    if (tif)
        TIFFClose(tif);
    return bytes;
}

// A classic TIFF laid out byte by byte, for layouts and encodings that
// libtiff would not write (or would write wrong): pieces of data where
// they are added, and directories whose entries hold their values or
// point at them.
class TTiffBytes {
public:
    explicit TTiffBytes(bool bigEndian) : big_(bigEndian)
    {
        Bytes = bigEndian ? std::string("MM\0\x2A\0\0\0\0", 8) : std::string("II\x2A\0\0\0\0\0", 8);
    }

    // A number in the file's byte order.
    std::string U16(uint32_t v) const { return Number(v, 2); }
    std::string U32(uint32_t v) const { return Number(v, 4); }
    std::string Shorts(const std::vector<uint32_t>& values) const
    {
        std::string out;
        for (const uint32_t v : values)
            out += U16(v);
        return out;
    }
    std::string Longs(const std::vector<uint32_t>& values) const
    {
        std::string out;
        for (const uint32_t v : values)
            out += U32(v);
        return out;
    }

    // Appends the bytes (at a word boundary when aligned); where they went.
    uint32_t Add(const std::string& bytes, bool aligned = true)
    {
        if (aligned && Bytes.size() % 2)
            Bytes += '\0';
        const uint32_t at = uint32_t(Bytes.size());
        Bytes += bytes;
        return at;
    }

    struct TEntry {
        uint16_t Tag;
        uint16_t Type;
        uint32_t Count;
        std::string Value;  // in the file's byte order
    };

    // Appends the values longer than four bytes, then the directory with
    // its entries in tag order; where the directory went.
    uint32_t Directory(std::vector<TEntry> entries, uint32_t next = 0)
    {
        std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
        std::string fields;
        for (const TEntry& e : entries) {
            const std::string value = e.Value.size() > 4 ? U32(Add(e.Value)) : e.Value + std::string(4 - e.Value.size(), '\0');
            fields += U16(e.Tag) + U16(e.Type) + U32(e.Count) + value;
        }
        return Add(U16(uint32_t(entries.size())) + fields + U32(next));
    }

    // Makes the directory at ifd the first.
    void SetFirst(uint32_t ifd) { Bytes.replace(4, 4, U32(ifd)); }

    std::string Bytes;

private:
    std::string Number(uint32_t v, int size) const
    {
        std::string out;
        for (int i = 0; i < size; ++i)
            out += char(v >> (8 * (big_ ? size - 1 - i : i)));
        return out;
    }

    bool big_;
};

// The first page of a TIFF in strips as libtiff decodes it: its size and
// the value of every sample, channel by channel.
struct TTiffSamples {
    uint32_t Width = 0, Height = 0;
    uint16_t Samples = 0;
    std::vector<uint64_t> Values;  // (y * Width + x) * Samples + c

    uint64_t At(uint32_t x, uint32_t y, uint32_t c) const { return Values[(size_t(y) * Width + x) * Samples + c]; }
};

inline TTiffSamples ReadTiffSamples(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        throw std::runtime_error("libtiff cannot open " + path);
    TTiffSamples s;
    uint16_t bits = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.Width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.Height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.Samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const bool apart = planar == PLANARCONFIG_SEPARATE;
    s.Values.assign(size_t(s.Width) * s.Height * s.Samples, 0);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
    bool read = !TIFFIsTiled(tif);
    for (uint16_t p = 0; p < (apart ? s.Samples : 1); ++p)
        for (uint32_t y = 0; read && y < s.Height; ++y) {
            read = TIFFReadScanline(tif, line.data(), y, p) >= 0;
            for (uint32_t x = 0; x < s.Width; ++x)
                for (uint16_t c = 0; c < (apart ? 1 : s.Samples); ++c)
                    s.Values[(size_t(y) * s.Width + x) * s.Samples + (apart ? p : c)] =
                        GetSample(line.data(), size_t(x) * (apart ? 1 : s.Samples) + c, bits);
        }
    TIFFClose(tif);
    if (!read)
        throw std::runtime_error("libtiff cannot read the strips of " + path);
    return s;
}

// Where the pixel (x, y) of a picture standing as it should comes from in
// a w x h picture stored with Orientation tag, as the TIFF and EXIF
// standards describe the tags.
inline std::pair<uint32_t, uint32_t> StoredPixel(int tag, uint32_t w, uint32_t h, uint32_t x, uint32_t y)
{
    switch (tag) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

// Whether the samples are those of the picture of the recipe, standing as
// its Orientation tag says, then turned a quarter clockwise (right) or
// counter-clockwise.
inline ::testing::AssertionResult StandTurned(const TTiffSamples& got, const TTiffRecipe& recipe, bool right)
{
    const bool sideways = recipe.Orientation >= 5;
    const uint32_t standW = sideways ? recipe.Height : recipe.Width, standH = sideways ? recipe.Width : recipe.Height;
    if (got.Width != standH || got.Height != standW || got.Samples != recipe.Samples)
        return ::testing::AssertionFailure() << "size " << got.Width << "x" << got.Height << "x" << got.Samples;
    for (uint32_t y = 0; y < got.Height; ++y)
        for (uint32_t x = 0; x < got.Width; ++x) {
            // The standing picture's pixel that the turn brings here.
            const uint32_t sx = right ? y : standW - 1 - y;
            const uint32_t sy = right ? standH - 1 - x : x;
            const auto [ox, oy] = StoredPixel(recipe.Orientation, recipe.Width, recipe.Height, sx, sy);
            for (uint16_t c = 0; c < recipe.Samples; ++c)
                if (got.At(x, y, c) != SampleOf(recipe, ox, oy, c))
                    return ::testing::AssertionFailure() << "sample " << c << " of pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
