#pragma once
// The device-independent bitmap that BMP files and the images of icons and
// cursors hold: its header (OS/2 core header, BITMAPINFOHEADER and its
// later versions, OS/2 2.x), bit masks, colour table and pixel rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "CodecUtils.h"

struct TDibHeader {
    int32_t Width = 0;
    int32_t Height = 0;  // rows, positive
    bool TopDown = false;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    // Red, green, blue and alpha masks for 16- and 32-bit pixels.
    std::array<uint32_t, 4> Masks = {0, 0, 0, 0};
    std::vector<std::array<uint8_t, 3>> Palette;  // RGB
    // Offset from the header's start to the end of its colour table, where
    // the pixels of icons and packed bitmaps begin.
    size_t TableEnd = 0;

    // Bytes of one stored row of uncompressed pixels.
    size_t Stride() const { return (size_t(Width) * BitCount + 31) / 32 * 4; }
};

// Reads the header at the reader's position.
TDibHeader ReadDibHeader(TByteReader& reader);

// Decodes the pixels that start at data into an RGB bitmap, or RGBA when
// 16- or 32-bit pixels carry an alpha channel that is not zero everywhere.
void DecodeDibPixels(const TDibHeader& header, const uint8_t* data, size_t size, TBitmap& bitmap,
                     const char* format);
