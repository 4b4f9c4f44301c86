#pragma once
// Helpers shared by the imaging tests: test pictures, decoding through the
// codec of a file name, and ImageMagick as a maker and reader of pictures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageCodec.h"
#include "TestSupport.h"

namespace imagingtest {

inline std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// A picture with gradients, hard edges and (with four channels) every kind
// of alpha, so that a codec that swaps channels, flips rows or loses alpha
// shows it.
inline TBitmap TestBitmap(int32_t width, int32_t height, int32_t channels)
{
    TBitmap b;
    b.Allocate(width, height, channels);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = b.Row(y) + size_t(x) * size_t(channels);
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((x / 3 + y / 2) % 2 ? 200 : 30);
            if (channels == 4)
                p[3] = uint8_t(x < width / 3 ? 255 : x < 2 * width / 3 ? (y * 37) % 256 : 0);
        }
    b.BitDepth = channels * 8;
    return b;
}

struct TDecoded {
    TBitmap Bitmap;
    TPictureInfo Info;
};

inline TDecoded DecodeAs(const std::string& bytes, const std::string& fileName)
{
    TDecoded d;
    CodecFor(FileTypeOfPath(fileName)).Decode(Data(bytes), bytes.size(), TDecodeRequest{}, d.Bitmap, d.Info);
    return d;
}

inline bool HaveMagick() { return testsupport::haveProgram("convert"); }

#define REQUIRE_MAGICK()                                                   \
    do {                                                                   \
        if (!imagingtest::HaveMagick())                                    \
            GTEST_SKIP() << "ImageMagick's convert is not installed";      \
    } while (0)

// Runs convert with the arguments; fails the test when it fails.
inline std::string Magick(const std::vector<std::string>& args)
{
    std::string out, err;
    const int code = testsupport::runProgram("convert", args, &out, &err);
    EXPECT_EQ(code, 0) << "convert failed: " << err;
    return out;
}

// ImageMagick's own decoding of a file as 8-bit RGBA. ImageMagick keeps a
// file's origin (such as a Targa's bottom-left one) as a note beside rows
// in file order; -auto-orient applies it.
inline std::vector<uint8_t> MagickRGBA(const std::string& path)
{
    const std::string out = Magick({path, "-auto-orient", "-depth", "8", "rgba:-"});
    return std::vector<uint8_t>(out.begin(), out.end());
}

inline std::vector<uint8_t> ToRGBA(const TBitmap& b)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(b.Width) * size_t(b.Height) * 4);
    for (size_t i = 0; i < b.Pixels.size(); i += size_t(b.Channels)) {
        out.insert(out.end(), b.Pixels.begin() + std::ptrdiff_t(i), b.Pixels.begin() + std::ptrdiff_t(i + 3));
        out.push_back(b.HasAlpha() ? b.Pixels[i + 3] : 255);
    }
    return out;
}

// The largest difference of any sample, or 256 when the sizes differ.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Writes a picture with one of our encoders, or a PPM (or PAM for alpha)
// that ImageMagick can read as a source.
inline std::string WriteSource(const testsupport::ScratchDir& dir, const TBitmap& b, const std::string& name)
{
    const std::string path = dir.file(name);
    testsupport::writeFile(path, AsString(PngCodec().Encode(b, TPictureMeta{})));
    return path;
}

} // namespace imagingtest
