// Truevision Targa (.tga and its aliases): colour-mapped, true-colour and
// grey pictures, plain or run-length encoded, 8 to 32 bits, in any of the
// four origins.
#include "ImageCodec.h"

#include <array>
#include <cstring>

#include "CodecUtils.h"

namespace {

constexpr const char* kFormat = "TGA";

// The 18-byte file header as read, without the screen origin; Type gives both the picture kind and
// whether run-length encoding applies.
struct TTgaHeader {
    uint8_t IdLength = 0;
    uint8_t MapType = 0;
    uint8_t Type = 0;
    uint16_t MapFirst = 0;
    uint16_t MapLength = 0;
    uint8_t MapEntryBits = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t PixelBits = 0;
    uint8_t Descriptor = 0;

    // Types 9 to 11 are the run-length forms of 1 to 3, so Type & 7 gives the same kind for both,
    // e.g. 10 & 7 = 2; 15 bits round up to 2 bytes in PixelBytes, as 16 do.
    bool Rle() const { return Type >= 9; }
    uint8_t Kind() const { return Type & 7; }  // 1 colour-mapped, 2 true colour, 3 grey
    size_t PixelBytes() const { return (PixelBits + 7u) / 8; }
};

TTgaHeader ReadHeader(TByteReader& r)
{
    TTgaHeader h;
    h.IdLength = r.U8();
    h.MapType = r.U8();
    h.Type = r.U8();
    h.MapFirst = r.U16LE();
    h.MapLength = r.U16LE();
    h.MapEntryBits = r.U8();
    r.Skip(4);  // origin on the screen
    h.Width = r.U16LE();
    h.Height = r.U16LE();
    h.PixelBits = r.U8();
    h.Descriptor = r.U8();
    // Types outside 1-3 and 9-11 are refused before the depth is checked, so Kind() below only
    // ever sees 1, 2 or 3.
    const bool known = (h.Type >= 1 && h.Type <= 3) || (h.Type >= 9 && h.Type <= 11);
    if (!known)
        throw ReadError(kFormat, Format("unsupported picture type %u", unsigned(h.Type)));
    const bool depthOk = h.Kind() == 1   ? (h.PixelBits == 8 || h.PixelBits == 16)
                         : h.Kind() == 2 ? (h.PixelBits == 15 || h.PixelBits == 16 || h.PixelBits == 24 || h.PixelBits == 32)
                                         : (h.PixelBits == 8 || h.PixelBits == 16);
    if (!depthOk)
        throw ReadError(kFormat, Format("unsupported bit depth %u", unsigned(h.PixelBits)));
    // A colour-mapped picture without a map would have nothing to look its indices up in.
    if (h.Kind() == 1 && (h.MapType != 1 || h.MapLength == 0))
        throw ReadError(kFormat, "no colour map");
    CheckDeclaredSize(kFormat, h.Width, h.Height);
    return h;
}

// A true-colour value (and a colour-map entry) as RGBA.
std::array<uint8_t, 4> Colour(const uint8_t* p, unsigned bits)
{
    // Five bits per channel, red highest; five() spreads 0-31 over 0-255 by repeating the top
    // bits, so 31 gives 255 and 16 gives 132. The top bit is alpha only at 16 bits, and then only
    // as fully opaque or fully transparent.
    if (bits == 15 || bits == 16) {
        const unsigned v = p[0] | (p[1] << 8);
        auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), uint8_t(bits == 16 && (v & 0x8000) ? 255 : 0)};
    }
    // The fourth byte stays 0 at 24 bits; it is copied out only into a four-channel bitmap, which
    // a 24-bit picture never gets.
    if (bits == 24)
        return {p[2], p[1], p[0], 0};
    return {p[2], p[1], p[0], p[3]};
}

class TTgaCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        TByteReader r(data, size, kFormat);
        const TTgaHeader h = ReadHeader(r);
        TPictureInfo info;
        info.Width = h.Width;
        info.Height = h.Height;
        info.BitDepth = h.PixelBits;
        return info;
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        // ReadStoredInfo reads the header with its own reader, so the header is read again to
        // place this reader after it.
        info = ReadStoredInfo(data, size);
        TByteReader r(data, size, kFormat);
        const TTgaHeader h = ReadHeader(r);
        r.Skip(h.IdLength);
        std::vector<std::array<uint8_t, 4>> map;
        if (h.MapType == 1) {
            const unsigned entryBits = h.MapEntryBits;
            if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
                throw ReadError(kFormat, Format("unsupported colour map depth %u", entryBits));
            const size_t entryBytes = (entryBits + 7) / 8;
            // Entries are read in file order, so entry i stands for the pixel value MapFirst + i.
            for (unsigned i = 0; i < h.MapLength; ++i)
                map.push_back(Colour(r.Take(entryBytes), entryBits));
        }
        const size_t bpp = h.PixelBytes();
        const size_t count = size_t(h.Width) * h.Height;
        // Raw data must hold count pixels of bpp bytes each, e.g. 300 bytes for 10 x 10 at 24
        // bits. Run-length data is checked by CheckDataHolds instead, since its length depends on
        // the runs.
        if (h.Rle())
            CheckDataHolds(kFormat, h.Width, h.Height, r.Remaining(), 128.0);
        else if (r.Remaining() / bpp < count)
            throw ReadError(kFormat, "data truncated");

        // The low four descriptor bits count attribute bits per pixel; they decide alpha only for
        // 16-bit true colour. A 16-bit grey pixel always carries alpha in its second byte, and a
        // 32-bit pixel in its fourth.
        const unsigned alphaBits = h.Descriptor & 15;
        const bool alpha = h.Kind() == 1 ? h.MapEntryBits == 32
                                         : h.PixelBits == 32 || (h.PixelBits == 16 && (alphaBits > 0 || h.Kind() == 3));
        bitmap.Allocate(h.Width, h.Height, alpha ? 4 : 3);
        bitmap.BitDepth = h.PixelBits;
        // Without bit 0x20 the rows are stored bottom row first; bit 0x10 stores each row right to
        // left.
        const bool topDown = h.Descriptor & 0x20;
        const bool rightToLeft = h.Descriptor & 0x10;

        auto put = [&](size_t index, const uint8_t* p) {
            std::array<uint8_t, 4> c;
            if (h.Kind() == 1) {
                // MapFirst is subtracted in unsigned arithmetic. With MapFirst 16, the value 20
                // takes entry 4, while 10 wraps to a huge index, fails the size test and becomes
                // transparent black, as does any index past the map.
                const unsigned i = (bpp == 1 ? p[0] : unsigned(p[0] | (p[1] << 8))) - h.MapFirst;
                c = i < map.size() ? map[i] : std::array<uint8_t, 4>{0, 0, 0, 0};
            } else if (h.Kind() == 3) {
                // Grey repeats its one sample into red, green and blue.
                c = {p[0], p[0], p[0], bpp == 2 ? p[1] : uint8_t(255)};
            } else {
                c = Colour(p, h.PixelBits);
            }
            // Pixels arrive in stored order: the index gives the stored row and column, which are
            // then flipped by the origin bits. In a bottom-up 4 x 3 picture, index 0 lands at (0,
            // 2).
            const size_t row = index / h.Width, column = index % h.Width;
            const int32_t y = int32_t(topDown ? row : h.Height - 1 - row);
            const int32_t x = int32_t(rightToLeft ? h.Width - 1 - column : column);
            // Only Channels bytes of the RGBA colour are copied, so a three-channel bitmap drops
            // the alpha.
            std::memcpy(bitmap.Row(y) + size_t(x) * size_t(bitmap.Channels), c.data(), size_t(bitmap.Channels));
        };
        if (!h.Rle()) {
            for (size_t i = 0; i < count; ++i)
                put(i, r.Take(bpp));
        } else {
            for (size_t i = 0; i < count;) {
                // With the top bit set, the packet repeats the one following pixel (packet & 127)
                // + 1 times; otherwise that many raw pixels follow. So 0x83 gives four copies and
                // 0x02 three raw pixels. A packet reaching past the last pixel is cut at count.
                const uint8_t packet = r.U8();
                const size_t n = std::min<size_t>((packet & 127) + 1, count - i);
                if (packet & 128) {
                    const uint8_t* p = r.Take(bpp);
                    for (size_t k = 0; k < n; ++k)
                        put(i++, p);
                } else {
                    for (size_t k = 0; k < n; ++k)
                        put(i++, r.Take(bpp));
                }
            }
        }
        DropAlphaIfAllZero(bitmap);
    }
};

} // namespace

const TImageCodec& TgaCodec()
{
    // One codec object shared by every caller, built on first use.
    static const TTgaCodec codec;
    return codec;
}
