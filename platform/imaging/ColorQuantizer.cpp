/*
 * Reduces a bitmap to a palette of at most maxColours entries plus one index per pixel. If the
 * distinct opaque colours fit, they become the palette as they are. Otherwise a median cut runs
 * over a histogram of 5-bit-per-channel bins: boxes of occupied bins are split until there are
 * maxColours boxes or none can be split, each box gives its average colour, and each bin maps to
 * the nearest entry. Pixels counted as transparent get the index one past the last palette entry.
 */
#include "ColorQuantizer.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kBins = 32 * 32 * 32;

// Keeps the top 5 bits of each channel, with channel 0 in the highest bits: (200, 100, 50) gives
// 25, 12 and 6, so bin 25<<10 | 12<<5 | 6 = 25990. Channel undoes this for c = 0, 1, 2.
int BinOf(const uint8_t* p) { return ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3); }
int Channel(int bin, int c) { return (bin >> (10 - 5 * c)) & 31; }

struct THistogram {
    std::vector<uint32_t> Count = std::vector<uint32_t>(kBins, 0);
    // Sums of the full 8-bit samples, so that averages give real colours rather than bin corners.
    std::vector<std::array<uint64_t, 3>> Sum = std::vector<std::array<uint64_t, 3>>(kBins, {0, 0, 0});
};

struct TBox {
    std::vector<int> Bins;  // the occupied bins inside the box
    uint64_t Pixels = 0;
    int Axis = 0;
    int Range = 0;
};

void Measure(TBox& box, const THistogram& h)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    box.Pixels = 0;
    for (const int bin : box.Bins) {
        box.Pixels += h.Count[size_t(bin)];
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], Channel(bin, c));
            hi[c] = std::max(hi[c], Channel(bin, c));
        }
    }
    box.Axis = 0;
    // On ties, the strict comparison keeps the lower channel as the axis.
    for (int c = 1; c < 3; ++c)
        if (hi[c] - lo[c] > hi[box.Axis] - lo[box.Axis])
            box.Axis = c;
    box.Range = hi[box.Axis] - lo[box.Axis];
}

// Splits the box at the pixel median along its longest side.
TBox Split(TBox& box, const THistogram& h)
{
    const int axis = box.Axis;
    std::sort(box.Bins.begin(), box.Bins.end(),
              [axis](int a, int b) { return Channel(a, axis) < Channel(b, axis); });
    uint64_t seen = 0;
    size_t cut = 1;
    // cut becomes the first index at which the bins before it hold at least half the pixels. The
    // clamp below keeps at least one bin in each half. For counts 1, 1 and 10 along the axis (12
    // pixels), the loop ends with cut 3, which is clamped to 2: the lower half gets {1, 1} and the
    // upper half gets {10}.
    for (; cut < box.Bins.size(); ++cut) {
        seen += h.Count[size_t(box.Bins[cut - 1])];
        if (seen * 2 >= box.Pixels)
            break;
    }
    cut = std::min(cut, box.Bins.size() - 1);
    TBox upper;
    upper.Bins.assign(box.Bins.begin() + std::ptrdiff_t(cut), box.Bins.end());
    box.Bins.resize(cut);
    Measure(box, h);
    Measure(upper, h);
    return upper;
}

uint8_t Nearest(const std::vector<std::array<uint8_t, 3>>& palette, const std::array<uint64_t, 3>& sum, uint32_t count)
{
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        int64_t d = 0;
        for (int c = 0; c < 3; ++c) {
            // The bin's average colour is compared by squared distance. On ties, the earlier entry
            // wins. count is nonzero because this runs only for bins that opaque pixels fell into.
            const int64_t diff = int64_t(sum[size_t(c)] / count) - palette[i][size_t(c)];
            d += diff * diff;
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

} // namespace

TColorQuantizer::TResult TColorQuantizer::Quantize(const TBitmap& bitmap, int maxColours, bool skipTransparent)
{
    TResult result;
    const size_t count = size_t(bitmap.Width) * size_t(bitmap.Height);
    const size_t step = size_t(bitmap.Channels);
    const uint8_t* pixels = bitmap.Pixels.data();
    // A pixel is transparent only when skipTransparent is set and the bitmap has alpha, with alpha
    // below 128 counting as transparent.
    auto transparent = [&](size_t i) { return skipTransparent && bitmap.HasAlpha() && pixels[i * step + 3] < 128; };
    auto key = [&](size_t i) {
        const uint8_t* p = pixels + i * step;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    result.Indexes.resize(count);

    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    // The scan stops at the first new colour once maxColours are already known; indexes are given
    // in order of first appearance.
    for (size_t i = 0; i < count && fits; ++i) {
        if (transparent(i) || exact.count(key(i)))
            continue;
        if (int(exact.size()) == maxColours)
            fits = false;
        else
            exact.emplace(key(i), uint8_t(exact.size()));
    }
    if (fits) {
        result.Palette.resize(exact.size());
        for (const auto& [colour, index] : exact)
            result.Palette[index] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
        // Every opaque colour was inserted when fits holds, so the lookup always finds one.
        for (size_t i = 0; i < count; ++i)
            result.Indexes[i] = transparent(i) ? uint8_t(result.Palette.size()) : exact[key(i)];
        return result;
    }

    THistogram h;
    for (size_t i = 0; i < count; ++i) {
        if (transparent(i))
            continue;
        const uint8_t* p = pixels + i * step;
        const int bin = BinOf(p);
        ++h.Count[size_t(bin)];
        for (int c = 0; c < 3; ++c)
            h.Sum[size_t(bin)][size_t(c)] += p[c];
    }
    std::vector<TBox> boxes(1);
    for (int bin = 0; bin < kBins; ++bin)
        if (h.Count[size_t(bin)])
            boxes[0].Bins.push_back(bin);
    Measure(boxes[0], h);
    while (int(boxes.size()) < maxColours) {
        // The most populous box that can still be split is split next.
        TBox* widest = nullptr;
        // The score is Pixels * (Range + 1): 100 pixels over a range of 3 score 400 and beat 300
        // pixels in a range of 0, which score 300. A box of one bin cannot be split.
        for (TBox& box : boxes)
            if (box.Bins.size() > 1 && (!widest || box.Pixels * uint64_t(box.Range + 1)
                                                       > widest->Pixels * uint64_t(widest->Range + 1)))
                widest = &box;
        if (!widest)
            break;
        // Split runs before push_back, because push_back may reallocate and leave widest pointing
        // at freed memory.
        TBox upper = Split(*widest, h);
        boxes.push_back(std::move(upper));
    }
    for (const TBox& box : boxes) {
        std::array<uint64_t, 3> sum = {0, 0, 0};
        for (const int bin : box.Bins)
            for (size_t c = 0; c < 3; ++c)
                sum[c] += h.Sum[size_t(bin)][c];
        // When every pixel is transparent, the single empty box gives one black entry instead of
        // dividing by zero.
        const uint64_t n = std::max<uint64_t>(box.Pixels, 1);
        result.Palette.push_back({uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n)});
    }
    std::vector<int> map(kBins, -1);
    for (size_t i = 0; i < count; ++i) {
        if (transparent(i)) {
            result.Indexes[i] = uint8_t(result.Palette.size());
            continue;
        }
        const int bin = BinOf(pixels + i * step);
        // Cached per bin: all pixels of a bin get the entry nearest to the bin's average, which
        // need not be the entry of the box that holds the bin.
        if (map[size_t(bin)] < 0)
            map[size_t(bin)] = Nearest(result.Palette, h.Sum[size_t(bin)], h.Count[size_t(bin)]);
        result.Indexes[i] = uint8_t(map[size_t(bin)]);
    }
    return result;
}
