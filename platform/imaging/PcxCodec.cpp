// ZSoft PC Paintbrush: 1-, 2-, 4- and 8-bit colour indexes in up to four
// planes, and 24-bit (32-bit) pictures in three (four) colour planes, run-
// length encoded or plain. Writing makes a 24-bit picture.
#include "ImageCodec.h"

#include <array>
#include <cstring>

#include "CodecUtils.h"

namespace {

constexpr const char* kFormat = "PCX";
constexpr size_t kHeaderSize = 128;

// Bits are the bits of one sample in each plane; every line holds Planes runs of BytesPerLine
// bytes, one after the other.
struct TPcxHeader {
    bool Rle = true;
    unsigned Bits = 0;
    unsigned Planes = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    size_t BytesPerLine = 0;
    std::array<std::array<uint8_t, 3>, 16> HeaderPalette{};

    unsigned Depth() const { return Bits * Planes; }
    // Indexed means fewer than 8 bits a plane or a single plane; the other layouts ReadHeader lets
    // through are 8 bits in 3 or 4 planes, one colour channel each.
    bool Indexed() const { return Bits < 8 || Planes == 1; }
};

TPcxHeader ReadHeader(const uint8_t* data, size_t size)
{
    TByteReader r(data, size, kFormat);
    if (r.U8() != 0x0A)
        throw ReadError(kFormat, "not a PCX file");
    TPcxHeader h;
    r.Skip(1);  // version
    // Only an encoding byte of 1 means run-length encoding; any other value reads as plain bytes.
    h.Rle = r.U8() == 1;
    h.Bits = r.U8();
    const int32_t xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
    r.Skip(4);  // resolution
    for (auto& entry : h.HeaderPalette) {
        const uint8_t* p = r.Take(3);
        entry = {p[0], p[1], p[2]};
    }
    r.Skip(1);
    h.Planes = r.U8();
    h.BytesPerLine = r.U16LE();
    r.Seek(kHeaderSize);
    // The window's corners are inclusive: xMin 0 and xMax 639 give a width of 640.
    h.Width = xMax - xMin + 1;
    h.Height = yMax - yMin + 1;
    CheckDeclaredSize(kFormat, h.Width, h.Height);
    // Indexed layouts keep at most 8 bits a pixel across all planes: 1 bit in 4 planes gives 16
    // colours, while 4 bits in 4 planes would be 16 and is refused.
    const bool indexed = (h.Bits == 1 || h.Bits == 2 || h.Bits == 4 || h.Bits == 8) && h.Planes >= 1
                         && h.Bits * h.Planes <= 8;
    const bool direct = h.Bits == 8 && (h.Planes == 3 || h.Planes == 4);
    if (!indexed && !direct)
        throw ReadError(kFormat, Format("unsupported layout: %u bits in %u planes", h.Bits, h.Planes));
    // Each plane's line must hold the pixels' bits: 10 pixels of 1 bit need 2 bytes, and padding
    // past that is allowed.
    if (h.BytesPerLine < (size_t(h.Width) * h.Bits + 7) / 8)
        throw ReadError(kFormat, "line length too short for the width");
    return h;
}

// The colours of an indexed picture: up to 16 from the header, 256 from the
// table that follows the pixels (grey when it is missing).
std::vector<std::array<uint8_t, 3>> Palette(const TPcxHeader& h, const uint8_t* data, size_t size)
{
    std::vector<std::array<uint8_t, 3>> palette;
    if (h.Depth() == 8) {
        // The 256-colour table is the last 769 bytes, a 0x0C marker then 768 RGB bytes, and must
        // lie wholly after the header.
        if (size >= kHeaderSize + 769 && data[size - 769] == 0x0C) {
            for (size_t i = 0; i < 256; ++i)
                palette.push_back({data[size - 768 + i * 3], data[size - 767 + i * 3], data[size - 766 + i * 3]});
        } else {
            for (unsigned i = 0; i < 256; ++i)
                palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
        }
        return palette;
    }
    // Monochrome pictures are black and white whatever the header's
    // palette holds (often nothing, or left-overs).
    if (h.Depth() == 1)
        return {{0, 0, 0}, {255, 255, 255}};
    // Depths 2 to 7 use the 16 header entries.
    palette.assign(h.HeaderPalette.begin(), h.HeaderPalette.end());
    return palette;
}

std::vector<uint8_t> Unpack(const TPcxHeader& h, const uint8_t* data, size_t size)
{
    const size_t lineBytes = h.BytesPerLine * h.Planes;
    const uint64_t total = uint64_t(lineBytes) * uint64_t(h.Height);
    const size_t available = size - kHeaderSize;
    // A run of two bytes stands for at most 63 bytes.
    if (total > (h.Rle ? uint64_t(available) * 32 : uint64_t(available)))
        throw ReadError(kFormat, "data truncated");
    std::vector<uint8_t> out;
    out.reserve(size_t(total));
    TByteReader r(data + kHeaderSize, available, kFormat);
    while (out.size() < total) {
        const uint8_t b = r.U8();
        // A byte with both top bits set is a count in its low six bits, followed by the byte to
        // repeat; runs cross line and plane ends, and one that reaches past the picture is cut
        // there.
        if (h.Rle && (b & 0xC0) == 0xC0) {
            const size_t n = std::min<size_t>(b & 0x3F, size_t(total - out.size()));
            out.insert(out.end(), n, r.U8());
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// Three 0x10 bytes give C3 10, and a lone 0xC5 is written as C1 C5 so that a reader does not take
// it for a count.
std::vector<uint8_t> EncodeLine(const uint8_t* line, size_t length)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < length;) {
        size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i])
            ++run;
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

class TPcxCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        const TPcxHeader h = ReadHeader(data, size);
        TPictureInfo info;
        info.Width = h.Width;
        info.Height = h.Height;
        info.BitDepth = int32_t(h.Depth());
        return info;
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        const TPcxHeader h = ReadHeader(data, size);
        info = ReadStoredInfo(data, size);
        const std::vector<uint8_t> pixels = Unpack(h, data, size);
        // Only 8 bits in 4 planes keep a fourth channel; every indexed picture becomes RGB through
        // its palette.
        bitmap.Allocate(h.Width, h.Height, h.Planes == 4 && !h.Indexed() ? 4 : 3);
        bitmap.BitDepth = info.BitDepth;
        const auto palette = h.Indexed() ? Palette(h, data, size) : std::vector<std::array<uint8_t, 3>>{};
        const size_t lineBytes = h.BytesPerLine * h.Planes;
        for (int32_t y = 0; y < h.Height; ++y) {
            const uint8_t* line = pixels.data() + size_t(y) * lineBytes;
            uint8_t* out = bitmap.Row(y);
            for (int32_t x = 0; x < h.Width; ++x, out += bitmap.Channels) {
                if (!h.Indexed()) {
                    for (unsigned p = 0; p < h.Planes; ++p)
                        out[p] = line[p * h.BytesPerLine + size_t(x)];
                    continue;
                }
                unsigned index = 0;
                // Pixel x starts at bit x*Bits of each plane's line: with 2 bits, x = 5 is byte 1
                // shifted right by 4 and masked with 3. Plane p gives bits p*Bits and up of the
                // index.
                const size_t bit = size_t(x) * h.Bits;
                for (unsigned p = 0; p < h.Planes; ++p) {
                    const uint8_t byte = line[p * h.BytesPerLine + bit / 8];
                    index |= ((byte >> (8 - h.Bits - bit % 8)) & ((1u << h.Bits) - 1)) << (p * h.Bits);
                }
                // An index past the palette takes its last colour, as with 1 bit in 5 planes
                // against 16 header entries.
                std::memcpy(out, palette[std::min<size_t>(index, palette.size() - 1)].data(), 3);
            }
        }
        DropAlphaIfAllZero(bitmap);
    }

    bool CanWrite() const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        CheckEncodable(kFormat, bitmap, 65535);
        // Width 5 gives 6 bytes a line; the pad byte stays 0, since only the first Width bytes of
        // plane are rewritten.
        const size_t bytesPerLine = (size_t(bitmap.Width) + 1) / 2 * 2;  // even, as the format asks
        std::vector<uint8_t> out = {0x0A, 5, 1, 8};
        PutU16LE(out, 0);
        PutU16LE(out, 0);
        PutU16LE(out, uint16_t(bitmap.Width - 1));
        PutU16LE(out, uint16_t(bitmap.Height - 1));
        PutU16LE(out, 72);
        PutU16LE(out, 72);
        out.resize(out.size() + 48 + 1, 0);  // header palette, reserved
        out.push_back(3);
        PutU16LE(out, uint16_t(bytesPerLine));
        PutU16LE(out, 1);  // colour
        out.resize(kHeaderSize, 0);
        std::vector<uint8_t> plane(bytesPerLine, 0);
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            const uint8_t* row = bitmap.Row(y);
            // Each row becomes three plane lines, red, green and blue, each encoded on its own; a
            // fourth channel is left out.
            for (int c = 0; c < 3; ++c) {
                for (int32_t x = 0; x < bitmap.Width; ++x)
                    plane[size_t(x)] = row[size_t(x) * size_t(bitmap.Channels) + size_t(c)];
                const std::vector<uint8_t> packed = EncodeLine(plane.data(), plane.size());
                out.insert(out.end(), packed.begin(), packed.end());
            }
        }
        return out;
    }
};

} // namespace

const TImageCodec& PcxCodec()
{
    // One codec shared by every caller, made on the first call.
    static const TPcxCodec codec;
    return codec;
}
