#pragma once
// Samples as a file stores them, turned without decoding them into
// colours: PNG and TIFF pictures are turned this way, so every bit depth,
// every channel (alpha and extra channels included) and every sample
// format comes back exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Orientation.h"

// Rows of pixels top row first, each row packed: pixels of PixelBits bits
// one after the other, the first in the high bits of a byte, and each row
// padded to whole bytes, as PNG and TIFF store them.
struct TPackedRows {
    uint32_t Width = 0;
    uint32_t Height = 0;
    unsigned PixelBits = 8;
    std::vector<uint8_t> Bytes;

    size_t RowBytes() const { return (size_t(Width) * PixelBits + 7) / 8; }
    uint8_t* Row(uint32_t y) { return Bytes.data() + size_t(y) * RowBytes(); }
    const uint8_t* Row(uint32_t y) const { return Bytes.data() + size_t(y) * RowBytes(); }
};

// Whether pixels of that many bits can be turned: whole bytes (any number
// of them), or 1, 2 or 4 bits.
bool CanOrientPixelBits(unsigned pixelBits);

// The rows moved as the orientation says (first a mirror left to right
// when it has one, then its quarter turns clockwise), as TOrientation and
// OrientBitmap mean it. Every pixel keeps its bits as they were. Rows of
// pixels that cannot be turned raise EImageError.
TPackedRows OrientPackedRows(const TPackedRows& rows, TOrientation orientation);
