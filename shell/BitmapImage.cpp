/*
 * Hands a TBitmap to Qt in two ways: a copy converted pixel by pixel into 32-bit formats, or a
 * view over the bitmap's own bytes. Both give a null image for an empty bitmap or one whose pixel
 * buffer is shorter than Stride times Height.
 */
#include "BitmapImage.h"

QImage BitmapToQImage(const TBitmap& bitmap)
{
    if (bitmap.Empty() || bitmap.Pixels.size() < bitmap.Stride() * size_t(bitmap.Height))
        return {};
    QImage image(bitmap.Width, bitmap.Height, bitmap.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* src = bitmap.Row(y);
        // Each source pixel is 3 or 4 bytes in R, G, B (and A) order, packed into one QRgb.
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bitmap.HasAlpha()) {
            for (int32_t x = 0; x < bitmap.Width; ++x, src += 4)
                dst[x] = qRgba(src[0], src[1], src[2], src[3]);
        } else {
            for (int32_t x = 0; x < bitmap.Width; ++x, src += 3)
                dst[x] = qRgb(src[0], src[1], src[2]);
        }
    }
    return image;
}

QImage BitmapAsQImage(const TBitmap& bitmap)
{
    if (bitmap.Empty() || bitmap.Pixels.size() < bitmap.Stride() * size_t(bitmap.Height))
        return {};
    // Qt's constructor for outside data neither copies nor frees the pixels; Stride is passed as
    // the bytes per line, so padded rows are read correctly.
    return QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, qsizetype(bitmap.Stride()),
                  bitmap.HasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
}
