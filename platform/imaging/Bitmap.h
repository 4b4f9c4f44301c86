#pragma once
// The one in-memory picture type of the imaging layer: 8-bit RGB or RGBA
// samples, rows top-down without padding.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    // 3 (RGB) or 4 (RGBA).
    int32_t Channels = 3;
    // Bits per pixel of the picture as its file stored it (1, 4, 8, 16, 24,
    // 32, 48, ...), for captions such as 1600x1200x24bit.
    int32_t BitDepth = 24;
    std::vector<uint8_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool HasAlpha() const { return Channels == 4; }
    size_t Stride() const { return size_t(Width) * size_t(Channels); }
    uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * Stride(); }
    const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * Stride(); }

    // Sets the size and channel count; the samples are zero.
    void Allocate(int32_t width, int32_t height, int32_t channels);
    void Clear();
};
