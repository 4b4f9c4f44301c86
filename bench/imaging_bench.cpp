// The cost of one published picture: read a 12-megapixel JPEG, decode it,
// make the 800-pixel picture and the 120-pixel thumbnail and encode both,
// with and without DCT-scaled decoding; and the parts on their own.
//
// The source picture is made at start-up with our encoder from a
// photo-like pattern, in a temporary folder removed at the end.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "ImageCodec.h"
#include "ImageIO.h"
#include "JpegTransform.h"
#include "Resample.h"

namespace {

// Size of the source picture that PhotoPattern draws and main encodes; PublishOne passes the same
// values as the source size.
constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
// Longer side of the published picture and of its thumbnail.
constexpr int32_t kPictureSize = 800;
constexpr int32_t kThumbSize = 120;

// Path of the encoded source, set by main before any benchmark runs; every benchmark except the
// Resample ones reads it.
std::string gSource;

// Smooth shapes, edges and sensor-like noise: compresses like a photo.
TBitmap PhotoPattern()
{
    TBitmap b;
    b.Allocate(kWidth, kHeight, 3);
    // A fixed seed, so every call draws the same picture.
    std::mt19937 noise(12345);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int32_t y = 0; y < kHeight; ++y) {
        uint8_t* p = b.Row(y);
        for (int32_t x = 0; x < kWidth; ++x, p += 3) {
            const double fx = double(x) / kWidth, fy = double(y) / kHeight;
            const double sky = 200 - 120 * fy;
            const double hill = std::sin(9 * fx) * 0.08 + 0.6;
            // fy grows downward, and the horizon lies between 0.52 and 0.68 of the height. Rows
            // below it are ground with texture; rows above are a sky gradient.
            const bool ground = fy > hill;
            const double detail = 20 * std::sin(40 * fx + 25 * fy) * std::cos(31 * fy);
            const int r = int(ground ? 70 + detail : sky * 0.6) + grain(noise);
            const int g = int(ground ? 110 + detail : sky * 0.8) + grain(noise);
            const int bl = int(ground ? 40 + detail / 2 : sky) + grain(noise);
            p[0] = uint8_t(std::clamp(r, 0, 255));
            p[1] = uint8_t(std::clamp(g, 0, 255));
            p[2] = uint8_t(std::clamp(bl, 0, 255));
        }
    }
    return b;
}

// The worker's job for one picture, smart resize on.
void PublishOne(benchmark::State& state, bool scaledDecode)
{
    const TImageCodec& jpeg = JpegCodec();
    for (auto _ : state) {
        // The read is inside the timed loop, so reading the file counts toward one published
        // picture.
        const std::vector<uint8_t> bytes = ReadFileBytes(gSource);
        const TPictureSize picture = *ComputeResampleSize(kWidth, kHeight, kPictureSize, true, false);
        TDecodeRequest request;
        // Only the scaled variant fills the request with the target size; otherwise it stays
        // default-constructed.
        if (scaledDecode)
            request = {picture.Width, picture.Height};
        TBitmap bitmap;
        TPictureInfo info;
        jpeg.Decode(bytes.data(), bytes.size(), request, bitmap, info);
        ResampleBicubic(bitmap, picture.Width, picture.Height);
        // Both encodes carry the decoded metadata, so writing it is timed as well.
        benchmark::DoNotOptimize(jpeg.Encode(bitmap, info.Meta));
        // Computed from the bitmap after its first resample, so the thumbnail is cut from the
        // published picture, not from the decode.
        const TPictureSize thumb = *ComputeResampleSize(bitmap.Width, bitmap.Height, kThumbSize, true, false);
        ResampleBicubic(bitmap, thumb.Width, thumb.Height);
        benchmark::DoNotOptimize(jpeg.Encode(bitmap, info.Meta));
    }
}

void BM_PublishOne_FullDecode(benchmark::State& state) { PublishOne(state, false); }
void BM_PublishOne_ScaledDecode(benchmark::State& state) { PublishOne(state, true); }

void Decode(benchmark::State& state, TDecodeRequest request)
{
    // Read once, outside the loop, so only decoding is timed.
    const std::vector<uint8_t> bytes = ReadFileBytes(gSource);
    for (auto _ : state) {
        TBitmap bitmap;
        TPictureInfo info;
        JpegCodec().Decode(bytes.data(), bytes.size(), request, bitmap, info);
        benchmark::DoNotOptimize(bitmap.Pixels.data());
    }
}

void BM_Decode_Full(benchmark::State& state) { Decode(state, {}); }
void BM_Decode_ScaledFor800(benchmark::State& state) { Decode(state, {800, 600}); }

void BM_ResampleFullTo800(benchmark::State& state)
{
    TBitmap source;
    TPictureInfo info;
    const std::vector<uint8_t> bytes = ReadFileBytes(gSource);
    JpegCodec().Decode(bytes.data(), bytes.size(), {}, source, info);
    for (auto _ : state) {
        // The copy is kept out of the timing. Each iteration needs a fresh full-size input because
        // ResampleBicubic changes the bitmap it is given.
        state.PauseTiming();
        TBitmap b = source;
        state.ResumeTiming();
        ResampleBicubic(b, 800, 600);
        benchmark::DoNotOptimize(b.Pixels.data());
    }
}

// The two resamplings of a published picture after its DCT-scaled decode.
void Resample(benchmark::State& state, TPictureSize from, TPictureSize to)
{
    // Drawn from the pattern, not decoded, and brought to the starting size before timing begins.
    TBitmap source = PhotoPattern();
    ResampleBicubic(source, from.Width, from.Height);
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = source;
        state.ResumeTiming();
        ResampleBicubic(b, to.Width, to.Height);
        benchmark::DoNotOptimize(b.Pixels.data());
    }
}

// 1000 x 750 is 4000 x 3000 at DCT scale 2/8, the smallest eighth that still covers 800 x 600 (1/8
// gives 500 x 375).
void BM_ResampleScaledTo800(benchmark::State& state) { Resample(state, {1000, 750}, {800, 600}); }
void BM_Resample800ToThumbnail(benchmark::State& state) { Resample(state, {800, 600}, {120, 90}); }

void BM_ReadInfo(benchmark::State& state)
{
    for (auto _ : state) {
        TBitmap bitmap;
        TImageIO io(bitmap);
        io.ReadInfoFromFile(gSource);
        benchmark::DoNotOptimize(io.Params().Width);
    }
}

void BM_LosslessTurn(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(gSource);
    // The same bytes are turned in every iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(TransformJpeg(bytes, TOrientation::QuarterTurn(true)));
}

BENCHMARK(BM_PublishOne_FullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PublishOne_ScaledDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Full)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_ScaledFor800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleFullTo800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleScaledTo800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample800ToThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LosslessTurn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the benchmark library's own flags; anything left is unknown and stops
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp needs the trailing six X's, which it replaces in place with a unique name; an empty
    // TMPDIR counts as unset.
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/imaging_bench.XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("imaging_bench: temporary folder");
        return 1;
    }
    gSource = folder + "/source.jpg";
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, "Benchmark picture");
    meta.IPTC.Add(2, 25, "hills");
    // Must be written before RunSpecifiedBenchmarks, since the benchmarks read gSource.
    WriteFileBytes(gSource, JpegCodec().Encode(PhotoPattern(), meta));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The file goes first because rmdir removes only empty folders.
    std::remove(gSource.c_str());
    ::rmdir(folder.c_str());
    return 0;
}
