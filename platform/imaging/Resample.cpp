#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ImageCodec.h"

// The build's -O2 leaves the sample loops scalar; vectorised they take a
// third less time, and resampling is the workers' main cost after
// decoding.
#pragma GCC optimize("tree-vectorize")

namespace {

// Weights are fixed point with this many fraction bits; they sum to
// exactly one, so a flat area keeps its value.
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
// weights of the run of source pixels that make it.
struct TAxisWeights {
    std::vector<int32_t> First;
    std::vector<int32_t> Count;
    std::vector<int32_t> Offset;  // into Weights
    std::vector<int32_t> Weights;
};

TAxisWeights MakeWeights(int32_t source, int32_t target)
{
    const double scale = double(source) / double(target);
    // Reducing widens the kernel over the source pixels one target pixel
    // covers; enlarging keeps it at two pixels on each side.
    const double stretch = std::max(scale, 1.0);
    const double support = 2.0 * stretch;
    TAxisWeights w;
    w.First.resize(size_t(target));
    w.Count.resize(size_t(target));
    w.Offset.resize(size_t(target));
    std::vector<double> run;
    for (int32_t i = 0; i < target; ++i) {
        const double center = (i + 0.5) * scale;
        const int32_t lo = int32_t(std::floor(center - support));
        const int32_t hi = int32_t(std::ceil(center + support));
        const int32_t first = std::max(lo, 0);
        const int32_t last = std::min(hi, source - 1);
        run.assign(size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int32_t j = lo; j <= hi; ++j) {
            const double k = CatmullRom((j + 0.5 - center) / stretch);
            // Pixels beyond an edge repeat the border pixel.
            run[size_t(std::clamp(j, first, last) - first)] += k;
            sum += k;
        }
        w.First[size_t(i)] = first;
        w.Count[size_t(i)] = int32_t(run.size());
        w.Offset[size_t(i)] = int32_t(w.Weights.size());
        int32_t total = 0;
        size_t largest = 0;
        for (size_t k = 0; k < run.size(); ++k) {
            const int32_t fixed = int32_t(std::lround(run[k] / sum * kOne));
            w.Weights.push_back(fixed);
            total += fixed;
            if (run[k] > run[largest])
                largest = k;
        }
        w.Weights[size_t(w.Offset[size_t(i)]) + largest] += kOne - total;
    }
    return w;
}

uint8_t ToSample(int32_t sum)
{
    return uint8_t(std::clamp((sum + kHalf) >> kFractionBits, 0, 255));
}

template <int Channels>
void ResampleRows(const TBitmap& src, TBitmap& dst, const TAxisWeights& w)
{
    for (int32_t y = 0; y < src.Height; ++y) {
        const uint8_t* in = src.Row(y);
        uint8_t* out = dst.Row(y);
        for (int32_t x = 0; x < dst.Width; ++x, out += Channels) {
            const int32_t* weight = w.Weights.data() + w.Offset[size_t(x)];
            const uint8_t* p = in + size_t(w.First[size_t(x)]) * Channels;
            int32_t sum[Channels] = {};
            for (int32_t k = 0; k < w.Count[size_t(x)]; ++k, p += Channels)
                for (int c = 0; c < Channels; ++c)
                    sum[c] += weight[k] * p[c];
            for (int c = 0; c < Channels; ++c)
                out[c] = ToSample(sum[c]);
        }
    }
}

void ResampleColumns(const TBitmap& src, TBitmap& dst, const TAxisWeights& w)
{
    const size_t stride = dst.Stride();
    std::vector<int32_t> sum(stride);
    for (int32_t y = 0; y < dst.Height; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        const int32_t* weight = w.Weights.data() + w.Offset[size_t(y)];
        for (int32_t k = 0; k < w.Count[size_t(y)]; ++k) {
            const uint8_t* in = src.Row(w.First[size_t(y)] + k);
            const int32_t wk = weight[k];
            for (size_t i = 0; i < stride; ++i)
                sum[i] += wk * in[i];
        }
        uint8_t* out = dst.Row(y);
        for (size_t i = 0; i < stride; ++i)
            out[i] = ToSample(sum[i]);
    }
}

void ResampleRowPass(TBitmap& bitmap, int32_t width)
{
    if (width == bitmap.Width)
        return;
    TBitmap result;
    result.Allocate(width, bitmap.Height, bitmap.Channels);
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
    result.Allocate(bitmap.Width, height, bitmap.Channels);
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

void GrayTransparentPixels(TBitmap& bitmap)
{
    if (!bitmap.HasAlpha())
        return;
    uint8_t* p = bitmap.Pixels.data();
    const size_t count = size_t(bitmap.Width) * size_t(bitmap.Height);
    for (size_t i = 0; i < count; ++i, p += 4)
        if (p[3] == 0)
            p[0] = p[1] = p[2] = 128;
}

void RGBAToRGBOverGray(const uint8_t* rgba, uint8_t* rgb, size_t width)
{
    for (size_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const bool clear = rgba[3] == 0;
        for (int c = 0; c < 3; ++c)
            rgb[c] = clear ? 128 : rgba[c];
    }
}
