#pragma once
// Bicubic resampling to an exact size, the size rule of the resize
// workers, and the treatment of transparency before resampling and in JPEG
// files (which carry none).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Bitmap.h"

struct TPictureSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TPictureSize&) const = default;
};

// One size S for both sides: a side is S when its flag is set, derived
// otherwise: width := S * width / height, then height := new width *
// height / width (integer division, each at least 1). No size when both
// sides would be derived (or the picture is empty).
std::optional<TPictureSize> ComputeResampleSize(int32_t width, int32_t height, int32_t size, bool useWidth,
                                                bool useHeight);

// Bicubic (Catmull-Rom) resampling to exactly width x height, enlarging or
// reducing; when reducing the filter widens so every source pixel counts.
// Edges repeat the border pixels. The channel count is kept.
void ResampleBicubic(TBitmap& bitmap, int32_t width, int32_t height);

// An RGBA picture laid on white, as the program's views show it, and kept
// as RGB: transparent parts become white, half-transparent ones a blend,
// whatever colour the transparent pixels happen to hold. Done before
// resampling, so no hidden colour bleeds into its neighbours. An RGB
// picture is left as it is.
void CompositeOverWhite(TBitmap& bitmap);

// One RGBA row as RGB laid on white, as CompositeOverWhite does it.
void RGBAToRGBOverWhite(const uint8_t* rgba, uint8_t* rgb, size_t width);
