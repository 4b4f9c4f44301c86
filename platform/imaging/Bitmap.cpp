/*
 * SetSize checks the size and grows the sample buffer without zeroing it; Allocate adds the
 * zeroing, and Clear returns to the default empty 24-bit RGB state and asks for the memory back.
 */
#include "Bitmap.h"

#include "ImageCodec.h"

void TBitmap::SetSize(int32_t width, int32_t height, int32_t channels)
{
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        throw EImageError("Invalid picture size");
    // Computed in 64 bits, so 65536x65536x4 cannot wrap around in the checks.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(channels);
    if (uint64_t(width) * uint64_t(height) > kMaxPixels || bytes > kMaxBitmapBytes)
        throw EImageError("Picture too large");
    Pixels.resize(size_t(bytes));
    // The fields change only after the checks and the resize, so a refused size leaves them as
    // they were.
    Width = width;
    Height = height;
    Channels = channels;
}

void TBitmap::Allocate(int32_t width, int32_t height, int32_t channels)
{
    SetSize(width, height, channels);
    std::fill(Pixels.begin(), Pixels.end(), uint8_t(0));
}

void TBitmap::Clear()
{
    Width = Height = 0;
    Channels = 3;
    BitDepth = 24;
    Pixels.clear();
    Pixels.shrink_to_fit();
}
