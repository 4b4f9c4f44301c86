// Netpbm pictures (.pbm, .pgm, .ppm, .pxm): P1 to P6, plain and raw, with
// comments and sample values up to 65535. Writing makes a raw grey map (P5)
// when every pixel is grey, else a raw pixmap (P6).
#include "ImageCodec.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string>

#include "CodecUtils.h"

namespace {

constexpr const char* kFormat = "PNM";

// Kind holds the digit after 'P'. Kinds '1' to '3' are the plain text forms and '4' to '6' are
// raw. MaxValue stays 1 for bitmaps because they carry no maximum field.
struct TPnmHeader {
    char Kind = 0;  // '1' to '6'
    int64_t Width = 0;
    int64_t Height = 0;
    unsigned MaxValue = 1;
    size_t DataStart = 0;

    bool Plain() const { return Kind <= '3'; }
    bool Bitmap() const { return Kind == '1' || Kind == '4'; }
    unsigned Samples() const { return Kind == '3' || Kind == '6' ? 3 : 1; }
    // Bitmaps report 1 bit. Other kinds report 8 or 16 bits per sample, times the sample count.
    // For example, P6 with a maximum of 1000 gives 3 * 16 = 48.
    int32_t Depth() const { return Bitmap() ? 1 : int32_t(Samples() * (MaxValue > 255 ? 16 : 8)); }
};

// Offsets are counted from the pointer it was given, so ReadHeader adds back the two magic bytes
// when it turns Pos into a file offset.
class TPnmScanner {
public:
    TPnmScanner(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Pos() const { return pos_; }

    // A comment runs up to the line end but leaves it in place. The next pass then drops it as
    // white space.
    void SkipSpace()
    {
        while (pos_ < size_) {
            if (data_[pos_] == '#') {
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r')
                    ++pos_;
            } else if (std::isspace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // A decimal number after blanks and comments; plain bitmaps may run
    // their digits together, so one digit is read when digits is 1.
    uint64_t Number(int digits = 20)
    {
        SkipSpace();
        if (pos_ >= size_)
            throw ReadError(kFormat, "data truncated");
        if (!std::isdigit(data_[pos_]))
            throw ReadError(kFormat, "a number was expected");
        uint64_t value = 0;
        // The range test after each digit keeps the 64-bit value from overflowing. The most it can
        // hold before a step is 4294967295, and times ten plus nine still fits.
        for (int n = 0; n < digits && pos_ < size_ && std::isdigit(data_[pos_]); ++n) {
            value = value * 10 + unsigned(data_[pos_++] - '0');
            if (value > UINT32_MAX)
                throw ReadError(kFormat, "number out of range");
        }
        return value;
    }

    // This has no bounds test, so the position can end one past the data. The clamp when DataStart
    // is set covers that case.
    void SkipOne() { ++pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

TPnmHeader ReadHeader(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6')
        throw ReadError(kFormat, "not a PBM, PGM or PPM file");
    TPnmHeader h;
    h.Kind = char(data[1]);
    TPnmScanner s(data + 2, size - 2);
    h.Width = int64_t(s.Number());
    h.Height = int64_t(s.Number());
    if (!h.Bitmap()) {
        const uint64_t max = s.Number();
        if (max == 0 || max > 65535)
            throw ReadError(kFormat, Format("invalid maximum value %llu", (unsigned long long)max));
        h.MaxValue = unsigned(max);
    }
    // Raw data begins after exactly one white-space character.
    if (!h.Plain())
        s.SkipOne();
    // The clamp keeps size - DataStart, used by the decoder, from going negative on a header that
    // fills the whole file.
    h.DataStart = std::min(size, 2 + s.Pos());
    CheckDeclaredSize(kFormat, h.Width, h.Height);
    return h;
}

class TPnmCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        const TPnmHeader h = ReadHeader(data, size);
        TPictureInfo info;
        info.Width = int32_t(h.Width);
        info.Height = int32_t(h.Height);
        info.BitDepth = h.Depth();
        // This is the bits needed to hold the maximum, with 8 as the floor. A maximum of 1023
        // gives 10, while 255 or 1 give 8.
        info.SampleBits = std::max(8, int32_t(std::bit_width(h.MaxValue)));
        return info;
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        const TPnmHeader h = ReadHeader(data, size);
        info = ReadStoredInfo(data, size);
        const size_t available = size - h.DataStart;
        const unsigned samples = h.Samples();
        const size_t sampleBytes = h.MaxValue > 255 ? 2 : 1;
        // The raw checks divide the available bytes by the row size rather than multiply rows out,
        // which avoids overflow on huge declared sizes. P4 rows round up to whole bytes, so a
        // width of 10 takes 2 bytes a row.
        if (h.Plain())
            CheckDataHolds(kFormat, h.Width, h.Height, available, 1.0 / samples);
        else if (h.Kind == '4' ? available / size_t((h.Width + 7) / 8) < size_t(h.Height)
                               : available / (size_t(h.Width) * samples * sampleBytes) < size_t(h.Height))
            throw ReadError(kFormat, "data truncated");
        // The output is always 3 channels of 8 bits. BitDepth records the stored depth, not the
        // depth of the scaled samples.
        bitmap.Allocate(int32_t(h.Width), int32_t(h.Height), 3);
        bitmap.BitDepth = h.Depth();

        const uint8_t* raw = data + h.DataStart;
        TPnmScanner plain(raw, available);
        const size_t rawStride = h.Kind == '4' ? size_t((h.Width + 7) / 8) : size_t(h.Width) * samples * sampleBytes;
        // This rounds to the nearest 8-bit value, and values above the maximum are held at the
        // maximum. With a maximum of 1000, a value of 500 gives (127500 + 500) / 1000 = 128. The
        // product stays below 65535 * 255, so it fits in 32 bits.
        auto scale = [&](unsigned v) { return uint8_t((std::min(v, h.MaxValue) * 255u + h.MaxValue / 2) / h.MaxValue); };
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            uint8_t* out = bitmap.Row(y);
            const uint8_t* in = h.Plain() ? nullptr : raw + size_t(y) * rawStride;
            for (int32_t x = 0; x < bitmap.Width; ++x, out += 3) {
                if (h.Bitmap()) {
                    // A set bit or a plain '1' is black. The plain form reads one digit at a time,
                    // so "0101" with no spaces decodes as four pixels. Raw bits run from the most
                    // significant end.
                    const bool black = h.Kind == '1' ? plain.Number(1) != 0 : (in[x / 8] >> (7 - x % 8)) & 1;
                    out[0] = out[1] = out[2] = black ? 0 : 255;
                    continue;
                }
                for (unsigned c = 0; c < samples; ++c) {
                    unsigned v;
                    if (h.Plain())
                        v = unsigned(std::min<uint64_t>(plain.Number(), UINT32_MAX));
                    else if (sampleBytes == 2)
                        v = unsigned(in[(size_t(x) * samples + c) * 2] << 8) | in[(size_t(x) * samples + c) * 2 + 1];
                    else
                        v = in[size_t(x) * samples + c];
                    out[c] = scale(v);
                }
                if (samples == 1)
                    out[1] = out[2] = out[0];
            }
        }
    }

    bool CanWrite() const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        // Only the first three bytes of each pixel are used, so alpha is dropped. The header
        // always declares 255.
        CheckEncodable(kFormat, bitmap);
        const size_t count = size_t(bitmap.Width) * size_t(bitmap.Height);
        const size_t step = size_t(bitmap.Channels);
        const uint8_t* p = bitmap.Pixels.data();
        bool grey = true;
        // The scan stops at the first pixel whose three samples differ.
        for (size_t i = 0; i < count && grey; ++i)
            grey = p[i * step] == p[i * step + 1] && p[i * step] == p[i * step + 2];
        const std::string header = Format("P%c\n%d %d\n255\n", grey ? '5' : '6', bitmap.Width, bitmap.Height);
        std::vector<uint8_t> out(header.begin(), header.end());
        out.reserve(out.size() + count * (grey ? 1 : 3));
        // A grey picture writes just the first sample of each pixel, which the check above showed
        // equals the other two.
        for (size_t i = 0; i < count; ++i)
            out.insert(out.end(), p + i * step, p + i * step + (grey ? 1 : 3));
        return out;
    }
};

} // namespace

const TImageCodec& PnmCodec()
{
    // This is built once, on the first call, and every caller shares the same codec.
    static const TPnmCodec codec;
    return codec;
}
