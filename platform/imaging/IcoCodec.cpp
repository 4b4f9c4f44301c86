// Windows icons and cursors (either kind under either extension): of the images a file holds, the largest (and
// of those the deepest) is read. Bitmap images get their AND mask as alpha;
// PNG images go through the PNG codec.
#include "ImageCodec.h"

#include <cstring>

#include "CodecUtils.h"
#include "DibReader.h"

namespace {

// One picture of the directory. Data points into the caller's buffer and is not owned, and Size is
// clipped to the bytes the file has. A null Data means that no picture has been chosen yet.
struct TIconImage {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    bool Png = false;
    TPictureInfo Info;
};

bool IsPng(const uint8_t* data, size_t size)
{
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    // Data shorter than the eight-byte PNG signature never counts as PNG, so memcmp never reads
    // past it.
    return size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0;
}

// An icon's bitmap header counts the rows of the colour bitmap and of the
// mask together.
TDibHeader IconDibHeader(const TIconImage& image, const char* format)
{
    TByteReader r(image.Data, image.Size, format);
    TDibHeader h = ReadDibHeader(r);
    // Halving with a floor of 1: a stored height of 64 gives 32, and a stored 1 would give 0 and
    // becomes 1.
    h.Height = std::max(1, h.Height / 2);
    return h;
}

TIconImage Examine(const uint8_t* data, size_t size, const char* format)
{
    // Both kinds end up with the same fields (width, height and depth), so Choose compares PNG and
    // bitmap entries alike.
    TIconImage image{data, size, IsPng(data, size), {}};
    if (image.Png) {
        image.Info = PngCodec().ReadInfo(data, size);
    } else {
        const TDibHeader h = IconDibHeader(image, format);
        image.Info.Width = h.Width;
        image.Info.Height = h.Height;
        image.Info.BitDepth = h.BitCount;
    }
    return image;
}

// Pixels whose mask bit is set are transparent; a mask without set bits
// leaves the picture opaque.
void ApplyMask(const TDibHeader& h, const uint8_t* mask, size_t size, TBitmap& bitmap)
{
    // Mask rows hold one bit per pixel, padded to whole 32-bit words: width 20 gives 4 bytes a
    // row, and width 33 gives 8.
    const size_t stride = (size_t(h.Width) + 31) / 32 * 4;
    // A bitmap that already carries alpha keeps it, and a mask shorter than its rows times the
    // height is ignored rather than read past.
    if (bitmap.HasAlpha() || size < stride * size_t(h.Height))
        return;
    // Bits run from the most significant down: x = 10 reads byte 1 of the row, shifted right by 5.
    auto masked = [&](int32_t x, int32_t row) { return (mask[size_t(row) * stride + size_t(x) / 8] >> (7 - x % 8)) & 1; };
    bool any = false;
    for (int32_t row = 0; row < h.Height && !any; ++row)
        for (int32_t x = 0; x < h.Width && !any; ++x)
            any = masked(x, row);
    if (!any)
        return;
    TBitmap rgba;
    rgba.Allocate(bitmap.Width, bitmap.Height, 4);
    rgba.BitDepth = bitmap.BitDepth;
    for (int32_t row = 0; row < h.Height; ++row) {
        // Mask rows lie in the same order as the colour rows, so a bottom-up picture maps mask row
        // 0 to the bitmap's last row.
        const int32_t y = h.TopDown ? row : h.Height - 1 - row;
        const uint8_t* in = bitmap.Row(y);
        uint8_t* out = rgba.Row(y);
        for (int32_t x = 0; x < h.Width; ++x, in += 3, out += 4) {
            std::memcpy(out, in, 3);
            // The source has no alpha, so each pixel is copied as three bytes and gains a fourth:
            // 0 where the mask bit is set, 255 elsewhere.
            out[3] = masked(x, row) ? 0 : 255;
        }
    }
    bitmap = std::move(rgba);
}

class TIconCodec : public TImageCodec {
public:
    explicit TIconCodec(const char* name) : name_(name) {}

    const char* Name() const override { return name_; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override { return Choose(data, size).Info; }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest& request, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        const TIconImage image = Choose(data, size);
        if (image.Png) {
            PngCodec().Decode(image.Data, image.Size, request, bitmap, info);
            return;
        }
        info = image.Info;
        const TDibHeader h = IconDibHeader(image, name_);
        // The colour bitmap starts at the header's TableEnd, and the AND mask follows it. The mask
        // is applied only when the colour rows fit in the bytes left.
        const uint8_t* pixels = image.Data + h.TableEnd;
        const size_t available = image.Size - h.TableEnd;
        DecodeDibPixels(h, pixels, available, bitmap, name_);
        const size_t colourBytes = h.Stride() * size_t(h.Height);
        if (colourBytes <= available)
            ApplyMask(h, pixels + colourBytes, available - colourBytes, bitmap);
    }

private:
    TIconImage Choose(const uint8_t* data, size_t size) const
    {
        TByteReader r(data, size, name_);
        const uint16_t reserved = r.U16LE();
        const uint16_t type = r.U16LE();
        const uint16_t count = r.U16LE();
        // Either type is accepted under either name. Each 16-byte entry then gives a length and an
        // offset after eight skipped bytes.
        if (reserved != 0 || (type != 1 && type != 2))
            throw ReadError(name_, "not an icon or cursor file");
        if (count == 0)
            throw ReadError(name_, "the file holds no picture");
        TIconImage best;
        std::string problem = "no readable picture";
        for (uint16_t i = 0; i < count; ++i) {
            r.Skip(8);
            const uint32_t length = r.U32LE();
            const uint32_t offset = r.U32LE();
            if (offset >= size)
                continue;
            try {
                // A length running past the file is clipped: in a 1000-byte file, offset 900 and
                // length 400 yield 100 bytes.
                const TIconImage image = Examine(data + offset, std::min<size_t>(length, size - offset), name_);
                const int64_t area = int64_t(image.Info.Width) * image.Info.Height;
                const int64_t bestArea = int64_t(best.Info.Width) * best.Info.Height;
                // The first readable picture is always taken, even with zero area. Later ones
                // replace it only if larger, or of equal area and deeper, so a full tie keeps the
                // earlier entry.
                if (!best.Data || area > bestArea || (area == bestArea && image.Info.BitDepth > best.Info.BitDepth))
                    best = image;
            } catch (const EImageError& e) {
                // Only the last failure's message is kept. When no entry can be read, that message
                // is raised, or the default text if every entry lay beyond the file.
                problem = e.Message();
            }
        }
        if (!best.Data)
            throw EImageError(problem);
        return best;
    }

    const char* name_;
};

} // namespace

const TImageCodec& IcoCodec()
{
    static const TIconCodec codec("ICO");
    return codec;
}

const TImageCodec& CurCodec()
{
    static const TIconCodec codec("CUR");
    return codec;
}
