#include "Rotate.h"

#include <cstring>

#include "ImageCodec.h"

void RotateBitmap(TBitmap& bitmap, int angle)
{
    if (angle != 90 && angle != -90)
        throw EImageError(Format("Cannot rotate a picture by %d degrees", angle));
    // Positive angles turn counter-clockwise: three quarters clockwise.
    OrientBitmap(bitmap, TOrientation::QuarterTurn(angle == -90));
}

void OrientBitmap(TBitmap& bitmap, TOrientation orientation)
{
    if (orientation.IsUpright() || bitmap.Empty())
        return;
    const int64_t w = bitmap.Width;
    const int64_t h = bitmap.Height;
    const int64_t ch = bitmap.Channels;
    const bool swap = orientation.SwapsSides();
    const int quarters = orientation.QuartersClockwise();
    const bool mirror = orientation.MirrorsFirst();
    TBitmap turned;
    // Every pixel is written below.
    turned.SetSize(int32_t(swap ? h : w), int32_t(swap ? w : h), bitmap.Channels);
    turned.BitDepth = bitmap.BitDepth;
    const int64_t stride = int64_t(turned.Stride());
    // Where source pixel (x, y) lands, as a byte offset into the result:
    // mirrored first, then turned clockwise quarter by quarter.
    const auto offset = [&](int64_t x, int64_t y) {
        const int64_t m = mirror ? w - 1 - x : x;
        int64_t tx = m, ty = y;
        switch (quarters) {
        case 1: tx = h - 1 - y; ty = m; break;
        case 2: tx = w - 1 - m; ty = h - 1 - y; break;
        case 3: tx = y; ty = w - 1 - m; break;
        default: break;
        }
        return ty * stride + tx * ch;
    };
    uint8_t* out = turned.Pixels.data();
    for (int64_t y = 0; y < h; ++y) {
        // Along a row the target moves by one fixed step.
        const int64_t first = offset(0, y);
        const int64_t step = w > 1 ? offset(1, y) - first : 0;
        const uint8_t* in = bitmap.Row(int32_t(y));
        int64_t at = first;
        if (ch == 3) {
            for (int64_t x = 0; x < w; ++x, in += 3, at += step) {
                out[at] = in[0];
                out[at + 1] = in[1];
                out[at + 2] = in[2];
            }
        } else {
            for (int64_t x = 0; x < w; ++x, in += ch, at += step)
                std::memcpy(out + at, in, size_t(ch));
        }
    }
    bitmap = std::move(turned);
}
