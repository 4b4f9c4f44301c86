#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ImageCodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Weights are fixed point with this many fraction bits; they sum to
// exactly one, so a flat area keeps its value. They fit 16 bits, and a sum
// of products with 8-bit samples fits 32 bits for any reduction a picture
// can ask for.
constexpr int kFractionBits = 14;
constexpr int32_t kOne = 1 << kFractionBits;
constexpr int32_t kHalf = 1 << (kFractionBits - 1);

double CatmullRom(double x)
{
    x = std::fabs(x);
    if (x < 1.0)
        return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0)
        return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// For every target pixel of one axis: the first source pixel and the
// weights of the run of source pixels that make it. Every run has the same
// even number of taps, the weights beyond its own length being zero, so the
// sample loops run without tests and take the taps in pairs.
struct TAxisWeights {
    int32_t Taps = 0;
    std::vector<int32_t> First;
    std::vector<int16_t> Weights;  // target x Taps

    const int16_t* Of(int32_t i) const { return Weights.data() + size_t(i) * size_t(Taps); }
};

TAxisWeights MakeWeights(int32_t source, int32_t target)
{
    const double scale = double(source) / double(target);
    // Reducing widens the kernel over the source pixels one target pixel
    // covers; enlarging keeps it at two pixels on each side.
    const double stretch = std::max(scale, 1.0);
    const double support = 2.0 * stretch;
    std::vector<std::vector<int16_t>> runs(static_cast<size_t>(target));
    TAxisWeights w;
    w.First.resize(size_t(target));
    std::vector<double> run;
    for (int32_t i = 0; i < target; ++i) {
        const double center = (i + 0.5) * scale;
        const int32_t lo = int32_t(std::floor(center - support));
        const int32_t hi = int32_t(std::ceil(center + support));
        int32_t first = std::max(lo, 0);
        const int32_t last = std::min(hi, source - 1);
        run.assign(size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int32_t j = lo; j <= hi; ++j) {
            const double k = CatmullRom((j + 0.5 - center) / stretch);
            // Pixels beyond an edge repeat the border pixel.
            run[size_t(std::clamp(j, first, last) - first)] += k;
            sum += k;
        }
        std::vector<int16_t>& fixed = runs[size_t(i)];
        int32_t total = 0;
        size_t largest = 0;
        for (size_t k = 0; k < run.size(); ++k) {
            fixed.push_back(int16_t(std::lround(run[k] / sum * kOne)));
            total += fixed.back();
            if (run[k] > run[largest])
                largest = k;
        }
        fixed[largest] = int16_t(fixed[largest] + kOne - total);
        // The kernel's ends weigh nothing at this precision: taps saved
        // for every pixel.
        size_t skip = 0;
        while (fixed.size() - skip > 1 && fixed[skip] == 0)
            ++skip;
        fixed.erase(fixed.begin(), fixed.begin() + long(skip));
        first += int32_t(skip);
        while (fixed.size() > 1 && fixed.back() == 0)
            fixed.pop_back();
        w.First[size_t(i)] = first;
        w.Taps = std::max(w.Taps, int32_t(fixed.size()));
    }
    w.Taps += w.Taps % 2;
    w.Weights.assign(size_t(target) * size_t(w.Taps), 0);
    for (int32_t i = 0; i < target; ++i)
        std::copy(runs[size_t(i)].begin(), runs[size_t(i)].end(), w.Weights.begin() + long(i) * w.Taps);
    return w;
}

uint8_t ToSample(int32_t sum) { return uint8_t(std::clamp((sum + kHalf) >> kFractionBits, 0, 255)); }

int32_t PairOf(const int16_t* weights)
{
    return int32_t(uint32_t(uint16_t(weights[0])) | uint32_t(uint16_t(weights[1])) << 16);
}

// One row widened to four 16-bit samples a pixel (the fourth zero for RGB),
// with zero pixels after it for the taps that reach past the row's end.
template <int Channels>
void WidenRow(const uint8_t* in, int32_t width, int16_t* out)
{
    for (int32_t x = 0; x < width; ++x, in += Channels, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = Channels == 4 ? in[3] : 0;
    }
}

template <int Channels>
void ResampleRows(const TBitmap& src, TBitmap& dst, const TAxisWeights& w)
{
    std::vector<int16_t> line((size_t(src.Width) + size_t(w.Taps)) * 4, 0);
    for (int32_t y = 0; y < src.Height; ++y) {
        WidenRow<Channels>(src.Row(y), src.Width, line.data());
        uint8_t* out = dst.Row(y);
        for (int32_t x = 0; x < dst.Width; ++x, out += Channels) {
            const int16_t* p = line.data() + size_t(w.First[size_t(x)]) * 4;
            const int16_t* weight = w.Of(x);
#if defined(__SSE2__)
            // Two taps at a time: their samples side by side, multiplied by
            // their weights and added in pairs.
            __m128i sum = _mm_setzero_si128();
            for (int32_t k = 0; k < w.Taps; k += 2, p += 8) {
                const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
                sum = _mm_add_epi32(sum, _mm_madd_epi16(paired, _mm_set1_epi32(PairOf(weight + k))));
            }
            sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kHalf)), kFractionBits);
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
            const uint32_t samples = uint32_t(_mm_cvtsi128_si32(packed));
            for (int c = 0; c < Channels; ++c)
                out[c] = uint8_t(samples >> (8 * c));
#else
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < w.Taps; ++k, p += 4)
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight[k] * p[c];
            for (int c = 0; c < Channels; ++c)
                out[c] = ToSample(sum[c]);
#endif
        }
    }
}

void ResampleColumns(const TBitmap& src, TBitmap& dst, const TAxisWeights& w)
{
    const size_t stride = dst.Stride();
    std::vector<const uint8_t*> rows(size_t(w.Taps));
    for (int32_t y = 0; y < dst.Height; ++y) {
        const int16_t* weight = w.Of(y);
        // Taps past the last row have no weight; any row will do for them.
        for (int32_t k = 0; k < w.Taps; ++k)
            rows[size_t(k)] = src.Row(std::min(w.First[size_t(y)] + k, src.Height - 1));
        uint8_t* out = dst.Row(y);
        size_t i = 0;
#if defined(__SSE2__)
        // Sixteen samples at a time, two rows at a time: the rows' samples
        // side by side, multiplied by their weights and added in pairs.
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi32(kHalf);
        for (; i + 16 <= stride; i += 16) {
            __m128i sum[4] = {zero, zero, zero, zero};
            for (int32_t k = 0; k < w.Taps; k += 2) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[size_t(k)] + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[size_t(k) + 1] + i));
                const __m128i weights = _mm_set1_epi32(PairOf(weight + k));
                const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
                sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights));
                sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights));
                sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights));
                sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights));
            }
            for (__m128i& s : sum)
                s = _mm_srai_epi32(_mm_add_epi32(s, half), kFractionBits);
            const __m128i packed =
                _mm_packus_epi16(_mm_packs_epi32(sum[0], sum[1]), _mm_packs_epi32(sum[2], sum[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
        }
#endif
        for (; i < stride; ++i) {
            int32_t sum = 0;
            for (int32_t k = 0; k < w.Taps; ++k)
                sum += weight[k] * rows[size_t(k)][i];
            out[i] = ToSample(sum);
        }
    }
}

void ResampleRowPass(TBitmap& bitmap, int32_t width)
{
    if (width == bitmap.Width)
        return;
    TBitmap result;
    result.SetSize(width, bitmap.Height, bitmap.Channels);
    const TAxisWeights w = MakeWeights(bitmap.Width, width);
    if (bitmap.Channels == 4)
        ResampleRows<4>(bitmap, result, w);
    else
        ResampleRows<3>(bitmap, result, w);
    bitmap = std::move(result);
}

void ResampleColumnPass(TBitmap& bitmap, int32_t height)
{
    if (height == bitmap.Height)
        return;
    TBitmap result;
    result.SetSize(bitmap.Width, height, bitmap.Channels);
    ResampleColumns(bitmap, result, MakeWeights(bitmap.Height, height));
    bitmap = std::move(result);
}

} // namespace

std::optional<TPictureSize> ComputeResampleSize(int32_t width, int32_t height, int32_t size, bool useWidth,
                                                bool useHeight)
{
    if ((!useWidth && !useHeight) || width <= 0 || height <= 0)
        return std::nullopt;
    TPictureSize target;
    target.Width = useWidth ? size : std::max<int32_t>(int32_t(int64_t(size) * width / height), 1);
    target.Height = useHeight ? size : std::max<int32_t>(int32_t(int64_t(target.Width) * height / width), 1);
    return target;
}

void ResampleBicubic(TBitmap& bitmap, int32_t width, int32_t height)
{
    if (bitmap.Empty())
        throw EImageError("Cannot resample an empty picture");
    if (width <= 0 || height <= 0)
        throw EImageError("Invalid picture size");
    if (width == bitmap.Width && height == bitmap.Height)
        return;
    const int32_t depth = bitmap.BitDepth;
    // The column pass runs along whole rows and vectorises well, the row
    // pass does not: reducing, the columns go first so the rows are fewer
    // by then; enlarging, the rows go first, while they are still few.
    if (height < bitmap.Height) {
        ResampleColumnPass(bitmap, height);
        ResampleRowPass(bitmap, width);
    } else {
        ResampleRowPass(bitmap, width);
        ResampleColumnPass(bitmap, height);
    }
    bitmap.BitDepth = depth;
}

void RGBAToRGBOverWhite(const uint8_t* rgba, uint8_t* rgb, size_t width)
{
    for (size_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const unsigned alpha = rgba[3];
        const unsigned white = 255 * (255 - alpha) + 127;
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint8_t((rgba[c] * alpha + white) / 255);
    }
}

void CompositeOverWhite(TBitmap& bitmap)
{
    if (!bitmap.HasAlpha())
        return;
    // In place: each pixel's RGB is written no later than its RGBA is read.
    uint8_t* p = bitmap.Pixels.data();
    RGBAToRGBOverWhite(p, p, size_t(bitmap.Width) * size_t(bitmap.Height));
    bitmap.Pixels.resize(size_t(bitmap.Width) * size_t(bitmap.Height) * 3);
    bitmap.Channels = 3;
}
