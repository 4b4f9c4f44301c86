#pragma once
// Reduces a picture to a palette for formats that store colour indexes.

#include <array>
#include <cstdint>
#include <vector>

#include "Bitmap.h"

class TColorQuantizer {
public:
    struct TResult {
        std::vector<std::array<uint8_t, 3>> Palette;
        // One per pixel, rows top-down. Pixels left out as transparent get
        // Palette.size(), the slot after the last colour.
        std::vector<uint8_t> Indexes;
    };

    // A picture with at most maxColours colours keeps them exactly; others
    // get maxColours colours chosen by median cut. With skipTransparent,
    // pixels whose alpha is below half are left out; maxColours must then
    // leave room for their slot (at most 255).
    static TResult Quantize(const TBitmap& bitmap, int maxColours, bool skipTransparent);
};
