// libpng reports errors by longjmp, which must not cross C++ frames that
// own objects, so every libpng call that can fail runs in a small function
// that holds nothing but its setjmp.
#include "PngRewrite.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "CodecUtils.h"
#include "PackedRows.h"
#include "PngIO.h"
#include "RewriteProof.h"

namespace {

constexpr const char* kFormat = "PNG";
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void PutBigU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// One chunk of a PNG file: where it starts (its length field) and how long
// its data is.
struct TChunk {
    size_t Start = 0;
    uint32_t Length = 0;
    char Type[5] = {};

    bool Is(const char* type) const { return std::memcmp(Type, type, 4) == 0; }
    size_t DataStart() const { return Start + 8; }
    size_t End() const { return Start + 12 + Length; }
};

// The chunks up to and including IEND; what follows IEND is not looked at.
std::vector<TChunk> ChunksOf(const uint8_t* data, size_t size)
{
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        throw ReadError(kFormat, "not a PNG file");
    std::vector<TChunk> chunks;
    for (size_t pos = 8;;) {
        if (size - pos < 12)
            throw ReadError(kFormat, "data truncated");
        TChunk chunk;
        chunk.Start = pos;
        chunk.Length = BigU32(data + pos);
        std::memcpy(chunk.Type, data + pos + 4, 4);
        if (chunk.Length > size - pos - 12)
            throw ReadError(kFormat, "data truncated");
        chunks.push_back(chunk);
        pos = chunk.End();
        if (chunk.Is("IEND"))
            return chunks;
    }
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
{
    PutBigU32(out, uint32_t(length));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    PutBigU32(out, uint32_t(crc32(0, out.data() + typeAt, uInt(length + 4))));
}


// The picture's header and palette. Ancillary chunks are left to us: libpng
// is told to pass over every one but tRNS, so none of them can stop the
// turn, and none is changed.
struct THeader {
    png_uint_32 Width = 0, Height = 0;
    int BitDepth = 0, ColourType = 0, Interlace = 0, Channels = 0;
    std::vector<png_color> Palette;
};

bool ReadHeader(png_structp png, png_infop info, THeader& header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_benign_errors(png, 1);
    png_set_check_for_invalid_index(png, 0);
    png_read_info(png, info);
    header.Width = png_get_image_width(png, info);
    header.Height = png_get_image_height(png, info);
    header.BitDepth = png_get_bit_depth(png, info);
    header.ColourType = png_get_color_type(png, info);
    header.Interlace = png_get_interlace_type(png, info);
    header.Channels = png_get_channels(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) && palette)
        header.Palette.assign(palette, palette + entries);
    return true;
}

// The rows as stored: no transform but the putting together of the seven
// passes of an interlaced picture.
bool ReadRows(png_structp png, png_infop info, bool interlaced, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (interlaced)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    return true;
}

bool WriteRows(png_structp png, png_infop info, const THeader& header, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_benign_errors(png, 1);
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, header.Width, header.Height, header.BitDepth, header.ColourType, header.Interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!header.Palette.empty())
        png_set_PLTE(png, info, header.Palette.data(), int(header.Palette.size()));
    png_write_info(png, info);
    if (header.Interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

std::vector<png_bytep> RowPointers(TPackedRows& rows)
{
    std::vector<png_bytep> pointers(rows.Height);
    for (uint32_t y = 0; y < rows.Height; ++y)
        pointers[y] = rows.Row(y);
    return pointers;
}

TPackedRows DecodeRows(const std::vector<uint8_t>& png, size_t compressedBytes, THeader& header)
{
    TPngIO io;
    io.Data = png.data();
    io.Size = png.size();
    TPngReadStructs s(io, kFormat);
    if (!ReadHeader(s.Png, s.Info, header))
        throw ReadError(kFormat, io.Message);
    TPackedRows rows;
    rows.Width = header.Width;
    rows.Height = header.Height;
    rows.PixelBits = unsigned(header.BitDepth * header.Channels);
    // Deflate packs at most 1032 bytes into one: a few bytes that declare
    // a huge picture must not make us allocate for it.
    CheckDataHolds(kFormat, rows.Width, rows.Height, compressedBytes, 1032.0 * 8 / rows.PixelBits);
    if (rows.RowBytes() * rows.Height > kMaxBitmapBytes)
        throw ReadError(kFormat, "the picture is too large");
    rows.Bytes.resize(rows.RowBytes() * rows.Height);
    std::vector<png_bytep> pointers = RowPointers(rows);
    if (!ReadRows(s.Png, s.Info, header.Interlace != PNG_INTERLACE_NONE, pointers.data()))
        throw ReadError(kFormat, io.Message);
    return rows;
}

// A PNG of the rows with the header's depth, colour type, palette and
// interlace method, from libpng's writer: only its picture data is used.
std::vector<uint8_t> EncodeRows(TPackedRows& rows, THeader header)
{
    header.Width = rows.Width;
    header.Height = rows.Height;
    std::vector<uint8_t> out;
    TPngIO io;
    io.Out = &out;
    TPngWriteStructs s(io, kFormat);
    std::vector<png_bytep> pointers = RowPointers(rows);
    if (!WriteRows(s.Png, s.Info, header, pointers.data()))
        throw WriteError(kFormat, io.Message);
    return out;
}

// pHYs (pixels per unit across, then down, then the unit) and sCAL (the
// unit, then the width and the height of a pixel as texts, split by a zero
// byte) describe the pixels' shape, which turns with them.
std::vector<uint8_t> TradedSides(const TChunk& chunk, const uint8_t* data)
{
    const uint8_t* from = data + chunk.DataStart();
    std::vector<uint8_t> traded(from, from + chunk.Length);
    if (chunk.Is("pHYs") && chunk.Length == 9) {
        std::swap_ranges(traded.begin(), traded.begin() + 4, traded.begin() + 4);
    } else if (chunk.Is("sCAL") && chunk.Length > 1) {
        const auto split = std::find(traded.begin() + 1, traded.end(), uint8_t(0));
        if (split != traded.end()) {
            std::vector<uint8_t> swapped(traded.begin(), traded.begin() + 1);
            swapped.insert(swapped.end(), split + 1, traded.end());
            swapped.push_back(0);
            swapped.insert(swapped.end(), traded.begin() + 1, split);
            traded = std::move(swapped);
        }
    }
    return traded;
}

std::vector<uint8_t> HeaderData(const uint8_t* png, const TChunk& ihdr, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> data;
    PutBigU32(data, width);
    PutBigU32(data, height);
    data.insert(data.end(), png + ihdr.DataStart() + 8, png + ihdr.End() - 4);
    return data;
}

size_t CompressedBytes(const std::vector<TChunk>& chunks)
{
    size_t bytes = 0;
    for (const TChunk& chunk : chunks)
        if (chunk.Is("IDAT"))
            bytes += chunk.Length;
    return bytes;
}

// What a turn keeps of a PNG's chunks, in file order, each whole (length,
// type, data and check sum): every chunk but the header, and for the
// picture data one empty entry where each run of it stands. The original
// gives what the turned file must hold: its pHYs and sCAL traded when the
// sides trade places, and all its picture data as one run where its first
// chunk stood.
using TChunkEntries = std::vector<std::vector<uint8_t>>;

TChunkEntries ChunkEntries(const std::vector<uint8_t>& png, const std::vector<TChunk>& chunks,
                           const TOrientation* turnedBy)
{
    TChunkEntries entries;
    bool pictureSeen = false;
    for (size_t i = 1; i < chunks.size(); ++i) {
        const TChunk& chunk = chunks[i];
        if (chunk.Is("IDAT")) {
            const bool newRun = turnedBy ? !pictureSeen : !chunks[i - 1].Is("IDAT");
            if (newRun)
                entries.emplace_back();
            pictureSeen = true;
        } else if (turnedBy && turnedBy->SwapsSides() && (chunk.Is("pHYs") || chunk.Is("sCAL"))) {
            const std::vector<uint8_t> traded = TradedSides(chunk, png.data());
            entries.emplace_back();
            AppendChunk(entries.back(), chunk.Type, traded.data(), traded.size());
        } else {
            entries.emplace_back(png.begin() + long(chunk.Start), png.begin() + long(chunk.End()));
        }
    }
    return entries;
}

// The bytes the picture data inflates to: a filter byte and the packed
// pixels of every row, of each of the seven passes of an interlaced
// picture.
uint64_t FilteredBytes(uint32_t width, uint32_t height, unsigned pixelBits, bool interlaced)
{
    const auto passBytes = [pixelBits](uint64_t w, uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * pixelBits + 7) / 8);
    };
    if (!interlaced)
        return passBytes(width, height);
    // Adam7: each pass's first column and row, and its steps.
    static const uint32_t x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    static const uint32_t dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p)
        total += passBytes((uint64_t(width) + dx[p] - 1 - x0[p]) / dx[p],
                           (uint64_t(height) + dy[p] - 1 - y0[p]) / dy[p]);
    return total;
}

struct TInflater {
    z_stream Z{};
    bool Ready = inflateInit(&Z) == Z_OK;
    ~TInflater()
    {
        if (Ready)
            inflateEnd(&Z);
    }
};

// Whether the picture data chunks, taken together, are one zlib stream
// that ends with the last of them and inflates to exactly expected bytes:
// libpng reads the rows it needs and stops, so data written twice or cut
// short would not show in the samples alone.
bool InflatesToExactly(const std::vector<uint8_t>& png, const std::vector<TChunk>& chunks, uint64_t expected)
{
    TInflater inflater;
    if (!inflater.Ready)
        throw EImageError("Out of memory");
    z_stream& z = inflater.Z;
    std::vector<uint8_t> scratch(64 * 1024);
    uint64_t total = 0;
    bool ended = false;
    for (const TChunk& chunk : chunks) {
        if (!chunk.Is("IDAT"))
            continue;
        if (ended && chunk.Length > 0)
            return false;
        z.next_in = const_cast<Bytef*>(png.data() + chunk.DataStart());
        z.avail_in = chunk.Length;
        while (z.avail_in > 0 && !ended) {
            z.next_out = scratch.data();
            z.avail_out = uInt(scratch.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            total += scratch.size() - z.avail_out;
            if (result == Z_STREAM_END)
                ended = true;
            else if (result != Z_OK || total > expected)
                return false;
        }
        if (z.avail_in > 0)
            return false;
    }
    return ended && total == expected;
}

bool SamePixel(const TPackedRows& a, uint32_t ax, uint32_t ay, const TPackedRows& b, uint32_t bx, uint32_t by)
{
    const unsigned bits = a.PixelBits;
    if (bits >= 8)
        return std::memcmp(a.Row(ay) + size_t(ax) * (bits / 8), b.Row(by) + size_t(bx) * (bits / 8), bits / 8) == 0;
    const auto get = [bits](const uint8_t* row, uint32_t x) {
        const size_t bit = size_t(x) * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    };
    return get(a.Row(ay), ax) == get(b.Row(by), bx);
}

} // namespace

std::vector<uint8_t> TurnedPng(const std::vector<uint8_t>& png, TOrientation orientation)
{
    const std::vector<TChunk> chunks = ChunksOf(png.data(), png.size());
    if (!chunks.front().Is("IHDR") || chunks.front().Length != 13)
        throw ReadError(kFormat, "the header is damaged");
    size_t compressedBytes = 0;
    for (const TChunk& chunk : chunks) {
        if (chunk.Is("acTL"))
            throw WriteError(kFormat, "the frames of an animated picture cannot be turned");
        if (chunk.Is("IDAT"))
            compressedBytes += chunk.Length;
    }

    THeader header;
    TPackedRows rows = OrientPackedRows(DecodeRows(png, compressedBytes, header), orientation);
    const std::vector<uint8_t> encoded = EncodeRows(rows, header);
    const std::vector<TChunk> written = ChunksOf(encoded.data(), encoded.size());

    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    out.reserve(png.size() + encoded.size());
    bool pictureWritten = false;
    for (const TChunk& chunk : chunks) {
        const uint8_t* at = png.data() + chunk.Start;
        if (chunk.Is("IHDR")) {
            const std::vector<uint8_t> data = HeaderData(png.data(), chunk, rows.Width, rows.Height);
            AppendChunk(out, "IHDR", data.data(), data.size());
        } else if (chunk.Is("IDAT")) {
            // The new picture data takes the place of the old, all of it
            // where its first chunk stood.
            if (!pictureWritten)
                for (const TChunk& idat : written)
                    if (idat.Is("IDAT"))
                        out.insert(out.end(), encoded.begin() + idat.Start, encoded.begin() + idat.End());
            pictureWritten = true;
        } else if (orientation.SwapsSides() && (chunk.Is("pHYs") || chunk.Is("sCAL"))) {
            const std::vector<uint8_t> traded = TradedSides(chunk, png.data());
            AppendChunk(out, chunk.Type, traded.data(), traded.size());
        } else {
            out.insert(out.end(), at, at + 12 + chunk.Length);
        }
    }
    out.insert(out.end(), png.begin() + chunks.back().End(), png.end());
    return out;
}

void ProveTurnedPng(const std::vector<uint8_t>& png, const std::vector<uint8_t>& turned, TOrientation orientation)
{
    const std::vector<TChunk> chunks = ChunksOf(png.data(), png.size());
    const std::vector<TChunk> now = ChunksOf(turned.data(), turned.size());
    THeader header, headerNow;
    const TPackedRows rows = DecodeRows(png, CompressedBytes(chunks), header);
    const TPackedRows rowsNow = DecodeRows(turned, CompressedBytes(now), headerNow);
    const bool swap = orientation.SwapsSides();
    const uint32_t width = swap ? rows.Height : rows.Width, height = swap ? rows.Width : rows.Height;

    std::vector<uint8_t> ihdr;
    const std::vector<uint8_t> ihdrData = HeaderData(png.data(), chunks.front(), width, height);
    AppendChunk(ihdr, "IHDR", ihdrData.data(), ihdrData.size());
    ProveSame(now.front().Is("IHDR")
                  && std::equal(ihdr.begin(), ihdr.end(), turned.begin() + long(now.front().Start),
                                turned.begin() + long(now.front().End())),
              "the header");
    ProveSame(ChunkEntries(turned, now, nullptr) == ChunkEntries(png, chunks, &orientation), "the chunks kept");
    ProveSame(std::equal(png.begin() + long(chunks.back().End()), png.end(), turned.begin() + long(now.back().End()),
                         turned.end()),
              "what follows the end chunk");
    ProveSame(InflatesToExactly(turned, now,
                                FilteredBytes(width, height, rows.PixelBits, header.Interlace != PNG_INTERLACE_NONE)),
              "the picture data");

    ProveSame(rowsNow.Width == width && rowsNow.Height == height && rowsNow.PixelBits == rows.PixelBits,
              "the picture's size");
    for (uint32_t y = 0; y < rows.Height; ++y)
        for (uint32_t x = 0; x < rows.Width; ++x) {
            const TPixelPlace to = TurnedPixelPlace(orientation, rows.Width, rows.Height, x, y);
            ProveSame(SamePixel(rows, x, y, rowsNow, to.X, to.Y), "a sample");
        }
}
