/*
 * Compares a rewrite with what it meant and raises ERewriteUnproven at the first difference.
 * ProveWrittenBitmap decodes the written bytes with the format's own reader and walks both bitmaps
 * pixel by pixel. TurnedPixelPlace works out where a turned pixel lands with its own arithmetic.
 */
#include "RewriteProof.h"

#include <utility>

void ProveSame(bool same, const std::string& what)
{
    if (!same)
        throw ERewriteUnproven("The rewritten picture does not read back as meant: " + what + " differs");
}

void ProveWrittenBitmap(const TBitmap& meant, const std::vector<uint8_t>& written, TImageFileType type)
{
    TBitmap back;
    TPictureInfo info;
    CodecFor(type).DecodeStored(written.data(), written.size(), {}, back, info);
    ProveSame(back.Width == meant.Width && back.Height == meant.Height, "the picture's size");
    for (int32_t y = 0; y < meant.Height; ++y) {
        const uint8_t* m = meant.Row(y);
        const uint8_t* b = back.Row(y);
        for (int32_t x = 0; x < meant.Width; ++x, m += meant.Channels, b += back.Channels) {
            // A bitmap without alpha counts as wholly opaque, so an RGBA read-back matches an RGB
            // original only where every alpha is 255.
            const uint8_t alpha = meant.HasAlpha() ? m[3] : 255;
            const uint8_t alphaBack = back.HasAlpha() ? b[3] : 255;
            ProveSame(alpha == alphaBack, "the transparency");
            // A wholly transparent pixel has no colour to keep.
            if (alpha != 0)
                ProveSame(m[0] == b[0] && m[1] == b[1] && m[2] == b[2], "a sample");
        }
    }
}

TPixelPlace TurnedPixelPlace(TOrientation orientation, uint32_t width, uint32_t height, uint32_t x, uint32_t y)
{
    if (orientation.MirrorsFirst())
        x = width - 1 - x;
    for (int q = 0; q < orientation.QuartersClockwise(); ++q) {
        // A quarter clockwise: the left column becomes the top row.
        const uint32_t turnedX = height - 1 - y;
        y = x;
        x = turnedX;
        std::swap(width, height);
    }
    return {x, y};
}
