#pragma once
// Pictures made at test time: synthetic bitmaps, JPEG files from our
// encoder or from cjpeg, and the parts of JPEG files tests compare.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "TestSupport.h"

namespace testsupport {

// A smooth photo-like pattern with some detail, so compressed sizes and
// transforms behave as with real pictures.
inline TBitmap PhotoLike(int32_t width, int32_t height, int32_t channels = 3)
{
    TBitmap b;
    b.Allocate(width, height, channels);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = b.Row(y);
        for (int32_t x = 0; x < width; ++x, p += channels) {
            const double fx = double(x) / width, fy = double(y) / height;
            p[0] = uint8_t(127 + 120 * std::sin(6.0 * fx + 2.0 * fy));
            p[1] = uint8_t(255 * fy);
            p[2] = uint8_t(((x / 8 + y / 8) % 2) ? 200 : 60);
            if (channels == 4)
                p[3] = 255;
        }
    }
    return b;
}

inline TBitmap Filled(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, int32_t channels = 3)
{
    TBitmap bitmap;
    bitmap.Allocate(width, height, channels);
    for (size_t i = 0; i < bitmap.Pixels.size(); i += size_t(channels)) {
        bitmap.Pixels[i] = r;
        bitmap.Pixels[i + 1] = g;
        bitmap.Pixels[i + 2] = b;
        if (channels == 4)
            bitmap.Pixels[i + 3] = 255;
    }
    return bitmap;
}

inline std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
inline std::string ToString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline void WriteJpeg(const std::string& path, const TBitmap& bitmap, const TPictureMeta& meta = {})
{
    WriteFileBytes(path, JpegCodec().Encode(bitmap, meta));
}

// The bitmap as binary PPM (colour) or PGM (gray: the red samples).
inline void WritePnm(const std::string& path, const TBitmap& b, bool gray)
{
    std::string out = (gray ? "P5\n" : "P6\n") + std::to_string(b.Width) + " " + std::to_string(b.Height) + "\n255\n";
    for (int32_t y = 0; y < b.Height; ++y)
        for (int32_t x = 0; x < b.Width; ++x)
            for (int c = 0; c < (gray ? 1 : 3); ++c)
                out += char(b.Row(y)[size_t(x) * size_t(b.Channels) + size_t(c)]);
    writeFile(path, out);
}

// A JPEG made by cjpeg from the bitmap with the given options.
inline std::string CjpegFile(const ScratchDir& dir, const std::string& name, const TBitmap& b,
                             std::vector<std::string> options)
{
    const bool gray = std::find(options.begin(), options.end(), "-grayscale") != options.end();
    const std::string pnm = dir.file(name + (gray ? ".pgm" : ".ppm"));
    WritePnm(pnm, b, gray);
    const std::string jpg = dir.file(name + ".jpg");
    options.insert(options.end(), {"-outfile", jpg, pnm});
    if (runProgram("cjpeg", options) != 0)
        throw std::runtime_error("cjpeg failed for " + name);
    return jpg;
}

// The samples djpeg decodes from a JPEG file, as RGB (gray repeated).
inline TBitmap Djpeg(const std::string& jpegPath)
{
    std::string pnm;
    if (runProgram("djpeg", {"-pnm", jpegPath}, &pnm) != 0)
        throw std::runtime_error("djpeg failed for " + jpegPath);
    const bool gray = pnm.compare(0, 2, "P5") == 0;
    int w = 0, h = 0, maxval = 0, consumed = 0;
    if (std::sscanf(pnm.c_str() + 2, "%d %d %d%n", &w, &h, &maxval, &consumed) != 3)
        throw std::runtime_error("unexpected djpeg output");
    size_t pos = 2 + size_t(consumed) + 1;
    TBitmap b;
    b.Allocate(w, h, 3);
    for (size_t i = 0; i < b.Pixels.size(); i += 3, pos += gray ? 1 : 3)
        for (size_t c = 0; c < 3; ++c)
            b.Pixels[i + c] = uint8_t(pnm[gray ? pos : pos + c]);
    return b;
}

// The bytes from the first SOS marker to the end: the compressed picture.
inline std::string ScanData(const std::string& jpeg)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF && uint8_t(jpeg[pos + 1]) != 0xDA)
        pos += 2 + (size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]));
    return jpeg.substr(pos);
}

// Mean absolute difference of the samples of two bitmaps of one size.
inline double MeanDifference(const TBitmap& a, const TBitmap& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        sum += std::abs(int(a.Pixels[i]) - int(b.Pixels[i]));
    return sum / double(a.Pixels.size());
}

// What exiftool reports for a file (-j with the given options), as JSON.
inline QJsonObject ExifTool(const std::string& path, std::vector<std::string> options)
{
    options.insert(options.begin(), "-j");
    options.push_back(path);
    std::string out;
    runProgram("exiftool", options, &out);
    const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

inline std::string JsonText(const QJsonObject& o, const char* key) { return o.value(key).toVariant().toString().toStdString(); }

} // namespace testsupport
