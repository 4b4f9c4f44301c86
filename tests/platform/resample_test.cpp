/*
 * Tests the size rule for resampling, the bicubic resampler, flattening onto white, and
 * right-angle rotation. ComputeResampleSize picks target sizes. ResampleBicubic must keep flat
 * colour exact, average fine detail, and keep a ramp in order. CompositeOverWhite must turn four
 * channels into three without letting hidden colour through, and RotateBitmap must move pixels
 * exactly by quarter turns.
 */
#include <gtest/gtest.h>

#include "ImageIO.h"
#include "PictureSamples.h"
#include "Resample.h"
#include "Rotate.h"

using namespace testsupport;

namespace {

// The worker's rule with smart resize: the longer side becomes S.
TPictureSize SmartSize(const TBitmap& b, int32_t s)
{
    // A square counts as not landscape, so its height is the side set to s.
    const bool landscape = b.Width > b.Height;
    // Exactly one flag is set here, so this never hits the empty result, which the size test shows
    // for both flags false.
    return *ComputeResampleSize(b.Width, b.Height, s, landscape, !landscape);
}

TBitmap Checkerboard(int32_t w, int32_t h)
{
    TBitmap b;
    b.Allocate(w, h, 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                b.Row(y)[x * 3 + c] = ((x + y) % 2) ? 255 : 0;
    return b;
}

} // namespace

TEST(ResampleSize, FollowsTheWorkersRule)
{
    struct Case {
        int32_t w, h, s;
        bool useWidth, useHeight;
        int32_t tw, th;
    };
    // Example: 3000 x 2000 to 800 gives a height of 2000 * 800 / 3000 = 533.3, so 533. 800 x 533
    // to 120 gives 79.95, so 79, which shows rounding down. A height of 2 at 3000 wide gives 0.53,
    // which is raised to 1. When both sides are chosen, both become s and the aspect ratio is not
    // kept.
    const Case cases[] = {
        {3000, 2000, 800, true, false, 800, 533},   // landscape, smart resize
        {800, 533, 120, true, false, 120, 79},      // its thumbnail
        {2000, 3000, 800, false, true, 533, 800},   // portrait, smart resize
        {1000, 1000, 800, false, true, 800, 800},   // square: the height
        {400, 300, 800, true, false, 800, 600},     // enlarged
        {2000, 3000, 800, true, false, 800, 1200},  // width chosen
        {2000, 3000, 800, true, true, 800, 800},    // both chosen
        {3000, 2, 800, true, false, 800, 1},        // at least 1
        {2, 3000, 800, false, true, 1, 800},
    };
    for (const Case& c : cases) {
        const std::optional<TPictureSize> size = ComputeResampleSize(c.w, c.h, c.s, c.useWidth, c.useHeight);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(*size, (TPictureSize{c.tw, c.th})) << c.w << "x" << c.h;
    }
    // With neither side chosen there is no target size.
    EXPECT_FALSE(ComputeResampleSize(3000, 2000, 800, false, false).has_value());
}

TEST(Resample, PictureAndThumbnailSizesOfThePublishedFiles)
{
    TBitmap b = PhotoLike(3000, 2000);
    const TPictureSize picture = SmartSize(b, 800);
    ResampleBicubic(b, picture.Width, picture.Height);
    EXPECT_EQ(b.Width, 800);
    EXPECT_EQ(b.Height, 533);
    // The thumbnail follows from the reduced picture, not from the source.
    const TPictureSize thumb = SmartSize(b, 120);
    ResampleBicubic(b, thumb.Width, thumb.Height);
    EXPECT_EQ(b.Width, 120);
    EXPECT_EQ(b.Height, 79);
}

TEST(Resample, FlatColourStaysThatColourUpToTheEdges)
{
    struct Case {
        int32_t w, h, tw, th, channels;
    };
    // The cases reduce, enlarge, shrink to 1 x 1, grow from 1 x 1, and shrink one axis while
    // growing the other, with three and four channels.
    const Case cases[] = {
        {97, 61, 20, 13, 3}, {97, 61, 400, 250, 3}, {5, 3, 1, 1, 3}, {1, 1, 7, 9, 4}, {300, 7, 11, 40, 4},
    };
    for (const Case& c : cases) {
        TBitmap b = Filled(c.w, c.h, 200, 37, 5, c.channels);
        ResampleBicubic(b, c.tw, c.th);
        ASSERT_EQ(b.Width, c.tw);
        ASSERT_EQ(b.Height, c.th);
        ASSERT_EQ(b.Channels, c.channels);
        const TBitmap expected = Filled(c.tw, c.th, 200, 37, 5, c.channels);
        // Exact equality: no edge pixel may drift from the flat colour.
        EXPECT_EQ(b.Pixels, expected.Pixels) << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th;
    }
}

TEST(Resample, ReducingFiltersRatherThanPicksPixels)
{
    // Point sampling would give black or white; every source pixel must
    // count, so a one-pixel checkerboard becomes mid-gray.
    for (const TPictureSize target : {TPictureSize{50, 40}, TPictureSize{61, 29}, TPictureSize{7, 5}}) {
        // 200 x 160 to 50 x 40 is a factor of 4. 61 x 29 and 7 x 5 are uneven factors.
        TBitmap b = Checkerboard(200, 160);
        ResampleBicubic(b, target.Width, target.Height);
        for (uint8_t v : b.Pixels)
            ASSERT_NEAR(v, 128, 12) << target.Width << "x" << target.Height;
    }
}

TEST(Resample, EnlargingKeepsARampInOrderAndWithinItsRange)
{
    TBitmap b;
    b.Allocate(8, 1, 3);
    for (int32_t x = 0; x < 8; ++x)
        b.Row(0)[x * 3] = b.Row(0)[x * 3 + 1] = b.Row(0)[x * 3 + 2] = uint8_t(30 * x);
    ResampleBicubic(b, 64, 3);
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* row = b.Row(y);
        // The ends must stay near 0 and 210, and no sample may fall below the one to its left, so
        // there is no overshoot that reverses the order.
        EXPECT_LE(row[0], 5);
        EXPECT_GE(row[63 * 3], 205);
        for (int32_t x = 1; x < 64; ++x)
            ASSERT_GE(row[x * 3], row[(x - 1) * 3]) << x;
    }
}

TEST(Resample, TransparentAreasAreLaidOnWhite)
{
    // Red picture whose right half is transparent (and holds green there,
    // which must not show nor bleed into the result), with a half-transparent
    // black band across the middle of the left half.
    TBitmap b = Filled(64, 32, 255, 0, 0, 4);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* p = b.Row(y) + x * 4;
            if (x >= 32) {
                p[0] = 0;
                p[1] = 255;
                p[3] = 0;
            } else if (x >= 12 && x < 20) {
                p[0] = 0;
                p[3] = 128;
            }
        }
    CompositeOverWhite(b);
    ASSERT_EQ(b.Channels, 3);
    ASSERT_EQ(b.Pixels.size(), 64u * 32u * 3u);
    // Pixel (16, 4) lies in the band. Black at alpha 128 over white gives 255 * (255 - 128) / 255
    // = 127.
    const uint8_t* band = b.Row(4) + 16 * 3;
    EXPECT_NEAR(band[0], 127, 1);
    EXPECT_NEAR(band[1], 127, 1);
    EXPECT_NEAR(band[2], 127, 1);
    // 64 x 32 to 16 x 8 is a factor of 4. Output column 13 covers source columns 52 to 55, which
    // are all transparent.
    ResampleBicubic(b, 16, 8);
    const uint8_t* clear = b.Row(4) + 13 * 3;
    const uint8_t* opaque = b.Row(4) + 1 * 3;
    // White in the red channel shows that the hidden green (whose red is 0) has not leaked into
    // the clear area.
    EXPECT_EQ(clear[0], 255);
    EXPECT_EQ(clear[1], 255);
    EXPECT_EQ(clear[2], 255);
    // Pure red here means that neither the band nor the transparent half reaches this pixel.
    EXPECT_EQ(opaque[0], 255);
    EXPECT_EQ(opaque[1], 0);

    TBitmap rgb = Filled(4, 4, 1, 2, 3, 3);
    const TBitmap before = rgb;
    // An opaque three-channel bitmap comes out unchanged.
    CompositeOverWhite(rgb);
    EXPECT_EQ(rgb.Channels, 3);
    EXPECT_TRUE(rgb.Pixels == std::vector<uint8_t>(before.Pixels));
}

TEST(Resample, TransparentAreasOfAPngFile)
{
    const TImageCodec& png = CodecFor(TImageFileType::PNG);
    // The test is skipped where the PNG codec has no writer.
    if (!png.CanWrite())
        GTEST_SKIP() << "PNG pictures cannot be written here yet";
    ScratchDir dir;
    TBitmap rgba = Filled(40, 20, 0, 0, 255, 4);
    // The right half, columns 20 to 39, becomes fully transparent blue.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 20; x < 40; ++x)
            rgba.Row(y)[x * 4 + 3] = 0;
    WriteFileBytes(dir.file("t.png"), png.Encode(rgba, {}));
    TBitmap b;
    TImageIO io(b);
    io.LoadFromFile(dir.file("t.png"));
    // The loader must keep the alpha channel; otherwise flattening would have nothing to work on.
    ASSERT_TRUE(b.HasAlpha());
    CompositeOverWhite(b);
    ResampleBicubic(b, 10, 5);
    // Output column 8 of 10 covers source columns 32 to 35, all transparent, so it must be pure
    // white.
    const uint8_t* clear = b.Row(2) + 8 * 3;
    EXPECT_EQ(clear[0], 255);
    EXPECT_EQ(clear[1], 255);
    EXPECT_EQ(clear[2], 255);
}

TEST(Rotate, RightAnglesMovePixelsExactly)
{
    // 3 x 2 picture, pixel value = 10 * row + column + 1:
    //   1  2  3
    //  11 12 13
    TBitmap b;
    b.Allocate(3, 2, 3);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            b.Row(y)[x * 3] = uint8_t(10 * y + x + 1);
    b.BitDepth = 8;
    const auto firstSamples = [](const TBitmap& t) {
        std::vector<int> v;
        for (int32_t y = 0; y < t.Height; ++y)
            for (int32_t x = 0; x < t.Width; ++x)
                v.push_back(t.Row(y)[x * 3]);
        return v;
    };
    TBitmap ccw = b;
    // 90 turns counter-clockwise: the result's first row is the source's right column read from
    // top to bottom (3, 13).
    RotateBitmap(ccw, 90);
    EXPECT_EQ(ccw.Width, 2);
    EXPECT_EQ(ccw.Height, 3);
    EXPECT_EQ(ccw.BitDepth, 8);
    EXPECT_EQ(firstSamples(ccw), (std::vector<int>{3, 13, 2, 12, 1, 11}));
    TBitmap cw = b;
    // -90 turns clockwise, and the 90 turn after it restores the original pixels exactly.
    RotateBitmap(cw, -90);
    EXPECT_EQ(firstSamples(cw), (std::vector<int>{11, 1, 12, 2, 13, 3}));
    RotateBitmap(cw, 90);
    EXPECT_EQ(cw.Pixels, b.Pixels);
    // Angles other than right angles are refused with EImageError.
    EXPECT_THROW(RotateBitmap(cw, 45), EImageError);
}
