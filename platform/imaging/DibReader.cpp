/*
 * Parses a device-independent bitmap header and its masks and colour table, then turns the pixel
 * data into an RGB or RGBA bitmap. ReadDibHeader must run first. It picks the header layout,
 * checks the bit depth against the compression, fills default masks for uncompressed 16- and
 * 32-bit pixels, and records TableEnd. DecodeDibPixels then checks the data size, allocates the
 * bitmap and passes uncompressed rows to DecodeRows or RLE streams to DecodeRle. Both write
 * palette pixels through PutIndex, which maps stored rows to bitmap rows.
 */
#include "DibReader.h"

#include <bit>
#include <cstring>

namespace {

// Values of the header's compression field that this reader accepts; OS/2 2.x headers use 3 and 4
// for other codings and are rejected when read.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Extracts the field a mask selects and stretches it to 0..255 with rounding. For the 16-bit red
// mask 0x7C00 the shift is 10, there are 5 bits and max is 31, so a field of 16 gives
// (16*255+15)/31 = 132. An empty mask gives 0.
uint8_t Scaled(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask >> shift) < 32 ? std::popcount(mask >> shift) : 32;
    const uint64_t max = (uint64_t(1) << bits) - 1;
    const uint64_t v = (pixel & mask) >> shift;
    return uint8_t((v * 255 + max / 2) / max);
}

// Writes one palette pixel, with row counted in stored order, so bottom-up data maps stored row 0
// to the last bitmap row. Positions past the right edge or outside the rows are dropped, which
// keeps RLE runs and jumps that overshoot inside the bitmap. An index past a short colour table
// becomes black.
void PutIndex(const TDibHeader& h, TBitmap& bitmap, int32_t x, int32_t row, uint32_t index)
{
    if (x >= bitmap.Width || row < 0 || row >= bitmap.Height)
        return;
    const int32_t y = h.TopDown ? row : bitmap.Height - 1 - row;
    uint8_t* out = bitmap.Row(y) + size_t(x) * size_t(bitmap.Channels);
    if (index < h.Palette.size()) {
        out[0] = h.Palette[index][0];
        out[1] = h.Palette[index][1];
        out[2] = h.Palette[index][2];
    } else {
        out[0] = out[1] = out[2] = 0;
    }
}

void DecodeRows(const TDibHeader& h, const uint8_t* data, TBitmap& bitmap)
{
    const size_t stride = h.Stride();
    const bool masked = h.BitCount == 16 || h.BitCount == 32;
    for (int32_t row = 0; row < h.Height; ++row) {
        const uint8_t* in = data + size_t(row) * stride;
        const int32_t y = h.TopDown ? row : h.Height - 1 - row;
        uint8_t* out = bitmap.Row(y);
        for (int32_t x = 0; x < h.Width; ++x, out += bitmap.Channels) {
            if (h.BitCount <= 8) {
                const size_t bit = size_t(x) * h.BitCount;
                // Pixels of 1, 2, 4 or 8 bits are packed from the most significant bit. For 4 bits
                // at x = 3: bit 12 is in byte 1, the shift is 8-4-4 = 0 and the mask is 15, which
                // selects the low nibble.
                const uint32_t index = (in[bit / 8] >> (8 - h.BitCount - bit % 8)) & ((1u << h.BitCount) - 1);
                PutIndex(h, bitmap, x, row, index);
            } else if (h.BitCount == 24) {
                const uint8_t* p = in + size_t(x) * 3;
                // 24-bit pixels are stored blue, green, red.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            } else if (masked) {
                const uint8_t* p = in + size_t(x) * (h.BitCount / 8);
                // Masked pixels are little-endian words, read byte by byte so alignment does not
                // matter.
                const uint32_t pixel = h.BitCount == 16 ? uint32_t(p[0] | (p[1] << 8))
                                                        : uint32_t(p[0]) | (uint32_t(p[1]) << 8)
                                                              | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                for (int c = 0; c < 3; ++c)
                    out[c] = Scaled(pixel, h.Masks[size_t(c)]);
                // The bitmap has a fourth channel only when the alpha mask is nonzero.
                if (bitmap.HasAlpha())
                    out[3] = Scaled(pixel, h.Masks[3]);
            }
        }
    }
}

// BI_RLE8 and BI_RLE4: runs, absolute runs, line ends, jumps and the end of
// the bitmap. Pixels the codes skip keep the first colour of the table.
void DecodeRle(const TDibHeader& h, const uint8_t* data, size_t size, TBitmap& bitmap, const char* format)
{
    // Every pixel starts with the first table colour, because end-of-line codes, jumps and early
    // end codes leave pixels unwritten.
    const std::array<uint8_t, 3> background = h.Palette.empty() ? std::array<uint8_t, 3>{0, 0, 0} : h.Palette[0];
    for (size_t i = 0; i < bitmap.Pixels.size(); i += size_t(bitmap.Channels))
        std::memcpy(bitmap.Pixels.data() + i, background.data(), 3);
    const bool four = h.Compression == kRle4;
    TByteReader in(data, size, format);
    int32_t x = 0, row = 0;
    // Codes come in byte pairs. The loop stops at the end-of-bitmap code, after the last row, or
    // when fewer than two bytes remain.
    while (in.Remaining() >= 2 && row < h.Height) {
        const uint8_t count = in.U8();
        const uint8_t code = in.U8();
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x)
                PutIndex(h, bitmap, x, row, four ? (i % 2 ? code & 15 : code >> 4) : code);
        } else if (code == 0) {
            x = 0;
            ++row;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            // A jump moves right by the next byte and down by the one after it.
            x += in.U8();
            row += in.U8();
        } else {
            // Absolute mode: code pixels follow literally, two per byte in RLE4, padded to an even
            // byte count. For example, RLE4 code 5 takes 3 bytes and then skips 1.
            const size_t bytes = four ? (code + 1u) / 2 : code;
            const uint8_t* p = in.Take(bytes);
            for (int i = 0; i < code; ++i, ++x)
                PutIndex(h, bitmap, x, row, four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            if (bytes % 2)
                in.Skip(std::min<size_t>(1, in.Remaining()));
        }
    }
}

} // namespace

// The header size selects the layout. A size of 12 is the OS/2 core header, with 16-bit sizes and
// 3-byte table entries. Sizes from 16 to 4096 are read field by field as far as the size reaches.
// A negative height marks top-down rows.
TDibHeader ReadDibHeader(TByteReader& r)
{
    const char* format = r.Format();
    TDibHeader h;
    const size_t start = r.Pos();
    const uint32_t headerSize = r.U32LE();
    int64_t height = 0;
    uint32_t coloursUsed = 0;
    size_t entrySize = 4;
    if (headerSize == 12) {
        h.Width = r.U16LE();
        height = r.U16LE();
        // Skips the colour planes field.
        r.Skip(2);
        h.BitCount = r.U16LE();
        entrySize = 3;
    } else if (headerSize >= 16 && headerSize <= 4096) {
        h.Width = r.S32LE();
        height = r.S32LE();
        r.Skip(2);
        h.BitCount = r.U16LE();
        if (headerSize >= 20)
            h.Compression = r.U32LE();
        if (headerSize >= 36) {
            // Skips the image size and both resolutions to reach the colours-used count.
            r.Skip(12);
            coloursUsed = r.U32LE();
        }
        // OS/2 2.x numbers its own codings 3 (Huffman) and 4 (RLE24).
        if (headerSize == 64 && (h.Compression == 3 || h.Compression == 4))
            throw ReadError(format, "OS/2 compressed bitmaps are not supported");
        // The masks follow a 40-byte header that names bit fields, and are
        // part of the later headers.
        const bool fields = h.Compression == kBitFields || h.Compression == kAlphaBitFields;
        if (headerSize >= 52 || (headerSize == 40 && fields)) {
            // The masks sit right after the first 40 bytes, whatever the header's length.
            r.Seek(start + 40);
            for (int c = 0; c < 3; ++c)
                h.Masks[size_t(c)] = r.U32LE();
            if (headerSize >= 56 || h.Compression == kAlphaBitFields)
                h.Masks[3] = r.U32LE();
        }
        // After masks are read behind a 40-byte header, the position is already past start+40, so
        // the later of the two positions is kept.
        r.Seek(std::max(r.Pos(), start + headerSize));
    } else {
        throw ReadError(format, Format("unknown header size %u", headerSize));
    }
    if (h.Width <= 0 || height == 0)
        throw ReadError(format, "invalid size");
    h.TopDown = height < 0;
    CheckDeclaredSize(format, h.Width, height < 0 ? -height : height);
    h.Height = int32_t(height < 0 ? -height : height);

    switch (h.BitCount) {
    case 1: case 2: case 4: case 8: case 24: break;
    case 16: case 32:
        if (h.Compression == kRgb) {
            // Defaults for uncompressed data: 5-5-5 for 16 bits, and 8-8-8 with the top byte as
            // alpha for 32 bits.
            h.Masks = h.BitCount == 16 ? std::array<uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                       : std::array<uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        }
        break;
    default: throw ReadError(format, Format("unsupported bit depth %u", unsigned(h.BitCount)));
    }
    const bool fields = h.Compression == kBitFields || h.Compression == kAlphaBitFields;
    // Besides uncompressed data, only RLE8 at 8 bits, RLE4 at 4 bits and bit fields at 16 or 32
    // bits are accepted.
    if (!(h.Compression == kRgb || (h.Compression == kRle8 && h.BitCount == 8)
          || (h.Compression == kRle4 && h.BitCount == 4) || (fields && (h.BitCount == 16 || h.BitCount == 32))))
        throw ReadError(format, Format("unsupported compression %u", h.Compression));

    if (h.BitCount <= 8) {
        const uint32_t full = 1u << h.BitCount;
        // A colours-used count of zero, or one above 2^bits, means the full table; for example,
        // 8-bit pixels with a count of 0 read 256 entries.
        const uint32_t count = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
        // A table cut short by the end of the data keeps what is there.
        const size_t available = r.Remaining() / entrySize;
        h.Palette.resize(std::min<size_t>(count, available));
        for (auto& entry : h.Palette) {
            const uint8_t* p = r.Take(entrySize);
            entry = {p[2], p[1], p[0]};
        }
        if (h.Palette.empty())
            throw ReadError(format, "no colour table");
    } else if (coloursUsed > 0) {
        // Deeper pixels may still carry a table, which is skipped so TableEnd lands on the pixels.
        r.Skip(std::min<size_t>(size_t(coloursUsed) * entrySize, r.Remaining()));
    }
    h.TableEnd = r.Pos() - start;
    return h;
}

void DecodeDibPixels(const TDibHeader& h, const uint8_t* data, size_t size, TBitmap& bitmap, const char* format)
{
    // RLE data has no fixed length, so only uncompressed data is size-checked. For width 10 at 24
    // bits and height 3, the stride is 32, so at least 32*2 + 30 = 94 bytes are needed.
    const bool rle = h.Compression == kRle8 || h.Compression == kRle4;
    // Checked before allocating: a damaged size must not cost memory. The
    // last row's padding is often left out.
    if (!rle && size < h.Stride() * size_t(h.Height - 1) + (size_t(h.Width) * h.BitCount + 7) / 8)
        throw ReadError(format, "data truncated");
    // Only masked depths can carry alpha, and only with a nonzero alpha mask.
    const bool alpha = (h.BitCount == 16 || h.BitCount == 32) && h.Masks[3] != 0;
    bitmap.Allocate(h.Width, h.Height, alpha ? 4 : 3);
    bitmap.BitDepth = h.BitCount;
    if (rle)
        DecodeRle(h, data, size, bitmap, format);
    else
        DecodeRows(h, data, bitmap);
    DropAlphaIfAllZero(bitmap);
}
