#include "Rotate.h"

#include <cstring>

#include "ImageCodec.h"

void RotateBitmap(TBitmap& bitmap, int angle)
{
    if (angle != 90 && angle != -90)
        throw EImageError(Format("Cannot rotate a picture by %d degrees", angle));
    if (bitmap.Empty())
        return;
    const int32_t w = bitmap.Width;
    const int32_t h = bitmap.Height;
    const size_t ch = size_t(bitmap.Channels);
    TBitmap turned;
    turned.Allocate(h, w, bitmap.Channels);
    turned.BitDepth = bitmap.BitDepth;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = bitmap.Row(y);
        for (int32_t x = 0; x < w; ++x, in += ch) {
            // Counter-clockwise, source (x, y) lands at (y, w - 1 - x);
            // clockwise at (h - 1 - y, x).
            const int32_t tx = angle == 90 ? y : h - 1 - y;
            const int32_t ty = angle == 90 ? w - 1 - x : x;
            std::memcpy(turned.Row(ty) + size_t(tx) * ch, in, ch);
        }
    }
    bitmap = std::move(turned);
}
