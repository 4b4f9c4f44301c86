/*
 * Turns and mirrors rows of packed pixels as a TOrientation says. Pixels of whole bytes are copied
 * one by one to where TPlacement puts them, through a copy routine specialised on the common pixel
 * sizes. Pixels of 1, 2 or 4 bits are first spread to a byte each, oriented as 8-bit pixels, then
 * packed back to their width.
 */
#include "PackedRows.h"

#include <cstring>

#include "ImageCodec.h"

namespace {

// Where the pixel (x, y) of a w x h picture lands: its column and row in
// the result. The same mapping as OrientBitmap's.
struct TPlacement {
    int64_t W, H;
    bool Mirror;
    int Quarters;

    void Place(int64_t x, int64_t y, int64_t& tx, int64_t& ty) const
    {
        // The mirror comes first, then the quarter turns apply to the mirrored column. For W=3,
        // H=2 and one quarter, (0,0) goes to (1,0): the top-left pixel lands top-right.
        const int64_t m = Mirror ? W - 1 - x : x;
        tx = m;
        ty = y;
        switch (Quarters) {
        case 1: tx = H - 1 - y; ty = m; break;
        case 2: tx = W - 1 - m; ty = H - 1 - y; break;
        case 3: tx = y; ty = W - 1 - m; break;
        default: break;
        }
    }
};

// Pixels of Size bytes each (a fixed size lets the compiler copy them in
// one move; 0 stands for any other size, given as size).
template <size_t Size>
void MoveWholeBytePixels(const TPackedRows& in, TPackedRows& out, const TPlacement& place, size_t size)
{
    const size_t pixel = Size ? Size : size;
    const int64_t outRow = int64_t(out.RowBytes());
    for (uint32_t y = 0; y < in.Height; ++y) {
        int64_t x0, y0, x1, y1;
        place.Place(0, y, x0, y0);
        place.Place(1, y, x1, y1);
        // Along a source row the target moves by one fixed step.
        const int64_t first = y0 * outRow + x0 * int64_t(pixel);
        // Place is linear in x, so the target offset of x=1 minus that of x=0 is the step for the
        // whole row; with one quarter it is one output row. A one-pixel-wide row needs no step.
        const int64_t step = in.Width > 1 ? (y1 * outRow + x1 * int64_t(pixel)) - first : 0;
        const uint8_t* from = in.Row(y);
        uint8_t* to = out.Bytes.data() + first;
        for (uint32_t x = 0; x < in.Width; ++x, from += pixel, to += step)
            std::memcpy(to, from, pixel);
    }
}

// Pixels of 1, 2 or 4 bits: spread into a byte each, moved, packed again.
TPackedRows Spread(const TPackedRows& rows)
{
    TPackedRows spread;
    spread.Width = rows.Width;
    spread.Height = rows.Height;
    spread.PixelBits = 8;
    spread.Bytes.resize(size_t(rows.Width) * rows.Height);
    const unsigned bits = rows.PixelBits;
    const unsigned mask = (1u << bits) - 1;
    for (uint32_t y = 0; y < rows.Height; ++y) {
        const uint8_t* in = rows.Row(y);
        uint8_t* out = spread.Row(y);
        for (uint32_t x = 0; x < rows.Width; ++x) {
            const size_t bit = size_t(x) * bits;
            // Pixels sit from the high bit down: with 2 bits, x=3 is at bit 6 and shifts by
            // 8-2-6=0.
            out[x] = uint8_t((in[bit / 8] >> (8 - bits - bit % 8)) & mask);
        }
    }
    return spread;
}

TPackedRows Pack(const TPackedRows& spread, unsigned bits)
{
    TPackedRows rows;
    rows.Width = spread.Width;
    rows.Height = spread.Height;
    rows.PixelBits = bits;
    // The buffer starts at zero because pixels are ORed in, not stored.
    rows.Bytes.assign(rows.RowBytes() * rows.Height, 0);
    for (uint32_t y = 0; y < rows.Height; ++y) {
        const uint8_t* in = spread.Row(y);
        uint8_t* out = rows.Row(y);
        for (uint32_t x = 0; x < rows.Width; ++x) {
            const size_t bit = size_t(x) * bits;
            out[bit / 8] |= uint8_t(in[x] << (8 - bits - bit % 8));
        }
    }
    return rows;
}

} // namespace

bool CanOrientPixelBits(unsigned pixelBits)
{
    return pixelBits > 0 && (pixelBits % 8 == 0 || pixelBits == 1 || pixelBits == 2 || pixelBits == 4);
}

TPackedRows OrientPackedRows(const TPackedRows& rows, TOrientation orientation)
{
    // The byte count must match the rows exactly, so every pixel read lies inside Bytes.
    if (!CanOrientPixelBits(rows.PixelBits) || rows.Bytes.size() != rows.RowBytes() * rows.Height)
        throw EImageError(Format("Cannot turn pixels of %u bits", rows.PixelBits));
    if (rows.PixelBits < 8)
        return Pack(OrientPackedRows(Spread(rows), orientation), rows.PixelBits);
    const bool swap = orientation.SwapsSides();
    TPackedRows out;
    // An odd number of quarters trades width and height.
    out.Width = swap ? rows.Height : rows.Width;
    out.Height = swap ? rows.Width : rows.Height;
    out.PixelBits = rows.PixelBits;
    out.Bytes.resize(out.RowBytes() * out.Height);
    const TPlacement place{rows.Width, rows.Height, orientation.MirrorsFirst(), orientation.QuartersClockwise()};
    // Sizes without their own case go through the generic copy, which takes the size at run time.
    switch (const size_t size = rows.PixelBits / 8) {
    case 1: MoveWholeBytePixels<1>(rows, out, place, size); break;
    case 2: MoveWholeBytePixels<2>(rows, out, place, size); break;
    case 3: MoveWholeBytePixels<3>(rows, out, place, size); break;
    case 4: MoveWholeBytePixels<4>(rows, out, place, size); break;
    case 6: MoveWholeBytePixels<6>(rows, out, place, size); break;
    case 8: MoveWholeBytePixels<8>(rows, out, place, size); break;
    default: MoveWholeBytePixels<0>(rows, out, place, size); break;
    }
    return out;
}
