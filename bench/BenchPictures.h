/*
 * Makes the benchmarks' JPEG photos: each is a generated landscape bitmap, encoded with an APP1
 * EXIF block from exifBlock and IPTC name, keyword and category entries. makePicture turns an
 * index into one file's content, and the same index always gives the same file. ensurePictures
 * names the files photo_000.jpg onward in the folder and makes only the ones not found. It makes
 * them in a forked child that spreads the missing indexes over a pool of threads, while the parent
 * waits for the child's exit status.
 */
#pragma once
// The benchmarks' photos: photo-like pictures of 4000 x 3000 (12
// megapixels) with EXIF and IPTC, made once into a folder and reused by
// every benchmark that asks for them.

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ImageCodec.h"
#include "ImageIO.h"
#include "SysUtils.h"

namespace benchpictures {

// Size of every generated picture: 4000 x 3000 = 12,000,000 RGB pixels.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A little-endian EXIF block: IFD0 with make, model, date and a
// description, as cameras write them.
inline std::vector<uint8_t> exifBlock(int index)
{
    // The six bytes "Exif\0\0" open the APP1 payload. Then comes a TIFF header: "II" for
    // little-endian, 42, and 8, the offset of IFD0. That offset and every offset below are counted
    // from the "II".
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    // Kept in ascending tag order, as TIFF requires of an IFD's entries.
    const std::vector<std::pair<uint16_t, std::string>> tags = {
        {0x010E, "Holiday picture number " + std::to_string(index)},
        {0x010F, "Benchmark Camera Works"},
        {0x0110, "BC-4000"},
        {0x0132, "2024:07:14 15:26:38"},
    };
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // Text starts after the 8-byte TIFF header, the 2-byte entry count, 12 bytes per entry and the
    // 4-byte next-IFD offset: with four tags, 8 + 2 + 48 + 4 = 62.
    const uint32_t dataStart = 8 + 2 + uint32_t(tags.size()) * 12 + 4;
    uint32_t offset = dataStart;
    put16(uint16_t(tags.size()));
    for (const auto& [tag, text] : tags) {
        put16(tag);
        put16(2);  // ASCII
        put32(uint32_t(text.size() + 1));
        // Each text here is longer than four bytes, so none fits inside its entry and each is
        // stored by offset. The first text starts at 62; for index 0 it is 25 bytes with its NUL,
        // which moves the next to 87.
        put32(offset);
        offset += uint32_t(text.size() + 1);
    }
    // A zero next-IFD offset makes IFD0 the only directory.
    put32(0);
    for (const auto& t : tags) {
        b.insert(b.end(), t.second.begin(), t.second.end());
        b.push_back(0);
    }
    return b;
}

// A landscape with sky, hills, grass texture and noise: enough detail that
// the JPEG is as large and as slow to decode as a camera's.
inline void makePicture(const std::string& path, int index)
{
    // Seeded from the index, so an index always gives the same picture.
    std::mt19937 rng(uint32_t(index) * 7919u + 17u);
    std::uniform_int_distribution<int> noise(-18, 18);
    const double phase = index * 0.37;
    TBitmap bmp;
    bmp.Allocate(kWidth, kHeight, 3);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bmp.Row(y);
        for (int x = 0; x < kWidth; ++x) {
            // Rows above this are sky; at x = 0 for index 0 both sines are 0, so the boundary is
            // 0.55 * 3000 = 1650.
            const double hill = kHeight * (0.55 + 0.08 * std::sin(x * 0.0021 + phase) + 0.03 * std::sin(x * 0.013));
            int r, g, bl;
            if (y < hill) {
                r = 90 + y * 80 / kHeight;
                g = 140 + y * 60 / kHeight;
                bl = 230 - y * 40 / kHeight;
            } else {
                const double t = std::sin(x * 0.05 + y * 0.09) * std::sin(x * 0.011 - y * 0.03);
                r = 60 + int(40 * t);
                g = 120 + int(50 * t) + (y - int(hill)) * 40 / kHeight;
                bl = 40 + int(20 * t);
            }
            // One noise value shifts all three channels alike, adding grain in brightness only.
            const int n = noise(rng);
            row[3 * x] = uint8_t(std::clamp(r + n, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(g + n, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(bl + n, 0, 255));
        }
    }
    TPictureMeta meta;
    // 0xE1 is the APP1 marker, which carries EXIF.
    meta.Markers.push_back(TJpegMarker{0xE1, exifBlock(index)});
    meta.IPTC.Add(2, 120, "Picture " + std::to_string(index));
    meta.IPTC.Add(2, 25, "landscape");
    meta.IPTC.Add(2, 25, "benchmark");
    meta.IPTC.Add(2, 15, "Holiday");
    meta.IPTC.SetModified(true);
    WriteFileBytes(path, JpegCodec().Encode(bmp, meta));
}

// Returns every path, whether found or newly made, so callers get count files either way.
inline std::vector<std::string> ensurePictures(const std::string& folder, int count)
{
    QDir().mkpath(QString::fromStdString(folder));
    std::vector<std::string> paths;
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + Format("/photo_%03d.jpg", i));
        if (!FileExists(paths.back()))
            missing.push_back(i);
    }
    if (!missing.empty()) {
        std::printf("making %zu pictures of %dx%d in %s\n", missing.size(), kWidth, kHeight, folder.c_str());
        std::fflush(stdout);
        // Made in a child process, so the peak memory printed is that of
        // publishing alone.
        const pid_t child = ::fork();
        if (child < 0)
            RaiseLastOSError();
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw Exception("making the pictures failed");
            return paths;
        }
        // Runs only in the child. Each fetch of the shared counter hands out a distinct index into
        // missing, so each missing picture is made once.
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
            pool.emplace_back([&] {
                for (size_t k = next++; k < missing.size(); k = next++)
                    makePicture(paths[size_t(missing[k])], missing[k]);
            });
        }
        for (auto& t : pool)
            t.join();
        // _Exit neither flushes stdio nor runs exit handlers. The child therefore never writes out
        // buffers copied from the parent and never returns to the caller; the fflush before fork
        // keeps the message from printing twice.
        std::_Exit(0);
    }
    return paths;
}

} // namespace benchpictures
