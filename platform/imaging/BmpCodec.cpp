// Windows bitmaps (.bmp, .dib, .rle): a file header and a device-independent
// bitmap, or a packed bitmap without the file header. Writing makes a 24-bit
// bitmap, or a 32-bit one with an alpha mask for RGBA pictures.
#include "ImageCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CodecUtils.h"
#include "DibReader.h"

namespace {

constexpr const char* kFormat = "BMP";
constexpr size_t kFileHeaderSize = 14;

struct TBmpLayout {
    TDibHeader Header;
    size_t PixelOffset = 0;
};

// With the "BM" signature, 10 bytes are skipped (signature, file size and reserved fields) to
// reach the pixel offset. Without it, the data is taken as a packed DIB whose header starts at
// byte 0, with the pixels right after the colour table. TableEnd counts from the start of the DIB
// header, hence the 14 added in the file case. With TableEnd 40, an offset below 54 or at or past
// the end of the data becomes 54.
TBmpLayout ReadLayout(const uint8_t* data, size_t size)
{
    TByteReader r(data, size, kFormat);
    TBmpLayout layout;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        r.Skip(10);
        const uint32_t offset = r.U32LE();
        layout.Header = ReadDibHeader(r);
        // A damaged offset falls back to the end of the colour table.
        layout.PixelOffset = offset >= kFileHeaderSize + layout.Header.TableEnd && offset < size
                                 ? offset
                                 : kFileHeaderSize + layout.Header.TableEnd;
    } else {
        layout.Header = ReadDibHeader(r);
        layout.PixelOffset = layout.Header.TableEnd;
    }
    return layout;
}

TPictureInfo InfoOf(const TDibHeader& h)
{
    TPictureInfo info;
    info.Width = h.Width;
    info.Height = h.Height;
    info.BitDepth = h.BitCount;
    // Bit fields may be wider than a byte (10 bits of each colour).
    if (h.BitCount == 16 || h.BitCount == 32)
        for (const uint32_t mask : h.Masks)
            info.SampleBits = std::max(info.SampleBits, int32_t(std::popcount(mask)));
    return info;
}

class TBmpCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        return InfoOf(ReadLayout(data, size).Header);
    }

    // The decode request is not used; every BMP is decoded in full.
    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        const TBmpLayout layout = ReadLayout(data, size);
        info = InfoOf(layout.Header);
        DecodeDibPixels(layout.Header, data + layout.PixelOffset, size - layout.PixelOffset, bitmap, kFormat);
    }

    bool CanWrite() const override { return true; }
    // True because Encode writes RGBA pictures as 32 bits with an alpha mask.
    bool KeepsTransparencyOf(const TBitmap&) const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        CheckEncodable(kFormat, bitmap);
        const bool alpha = bitmap.HasAlpha();
        const uint32_t bits = alpha ? 32 : 24;
        const uint32_t headerSize = alpha ? 108 : 40;  // BITMAPV4HEADER carries the alpha mask
        // Rows are padded to a multiple of 4 bytes: a 3-pixel-wide 24-bit row is (72 + 31) / 32 *
        // 4 = 12 bytes, which is 9 bytes of samples and 3 of padding.
        const uint64_t stride = (uint64_t(bitmap.Width) * bits + 31) / 32 * 4;
        const uint64_t imageSize = stride * uint64_t(bitmap.Height);
        const uint64_t offset = kFileHeaderSize + headerSize;
        // The file-size field is 32 bits, so larger pictures cannot be described.
        if (offset + imageSize > UINT32_MAX)
            throw WriteError(kFormat, "the picture is too large");
        std::vector<uint8_t> out;
        out.reserve(size_t(offset + imageSize));
        out.push_back('B');
        out.push_back('M');
        // File header: total size, two reserved 16-bit fields as one zero, then where the pixels
        // start.
        PutU32LE(out, uint32_t(offset + imageSize));
        PutU32LE(out, 0);
        PutU32LE(out, uint32_t(offset));
        PutU32LE(out, headerSize);
        PutU32LE(out, uint32_t(bitmap.Width));
        PutU32LE(out, uint32_t(bitmap.Height));  // bottom-up
        PutU16LE(out, 1);
        PutU16LE(out, uint16_t(bits));
        PutU32LE(out, alpha ? 3 : 0);  // BI_BITFIELDS or BI_RGB
        PutU32LE(out, uint32_t(imageSize));
        PutU32LE(out, 2835);  // 72 dots per inch
        PutU32LE(out, 2835);
        // Colours used and important colours: 0 means none are given.
        PutU32LE(out, 0);
        PutU32LE(out, 0);
        if (alpha) {
            // The masks are given in the order red, green, blue, alpha. With these, the
            // little-endian pixel bytes are blue, green, red, alpha, which matches the loop below.
            // 108 = 40 + 16 mask bytes + 4 for the colour space + 48 filled below.
            for (const uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
                PutU32LE(out, mask);
            PutU32LE(out, 0x73524742);  // 'sRGB'
            out.resize(out.size() + 48, 0);  // end points and gamma, unused with sRGB
        }
        // A positive height means bottom-up, so the last row is written first, and each pixel's
        // RGB order is reversed.
        for (int32_t y = bitmap.Height - 1; y >= 0; --y) {
            const uint8_t* in = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.Width; ++x, in += bitmap.Channels) {
                out.push_back(in[2]);
                out.push_back(in[1]);
                out.push_back(in[0]);
                if (alpha)
                    out.push_back(in[3]);
            }
            // Adds the row padding; 32-bit rows have none.
            out.resize(out.size() + size_t(stride - uint64_t(bitmap.Width) * (bits / 8)), 0);
        }
        return out;
    }
};

} // namespace

const TImageCodec& BmpCodec()
{
    static const TBmpCodec codec;
    return codec;
}
