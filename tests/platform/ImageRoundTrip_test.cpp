// Pictures written by our encoders come back from our decoders with their
// size, depth and (for lossless formats) every sample.
#include <gtest/gtest.h>

#include "CodecUtils.h"
#include "ImagingTestSupport.h"

using namespace imagingtest;

namespace {

// One lossless case: the source's channel count, the depth both ReadInfo and the decoded bitmap
// must report, and the channel count the reader returns, 3 where the format drops alpha.
struct TRoundTrip {
    const char* File;
    int32_t Channels;
    int32_t Depth;        // depth the decoder reports
    int32_t DecodedChannels;
};

class RoundTrip : public ::testing::TestWithParam<TRoundTrip> {};

TEST_P(RoundTrip, KeepsSizeDepthAndPixels)
{
    const TRoundTrip& c = GetParam();
    const TBitmap source = TestBitmap(37, 23, c.Channels);
    const TImageCodec& codec = CodecFor(FileTypeOfPath(c.File));
    // Encode throws EImageError for formats without a writer, so a case for such a format stops
    // here instead of at Encode.
    ASSERT_TRUE(codec.CanWrite());
    const std::string bytes = AsString(codec.Encode(source, TPictureMeta{}));

    // The header read alone must already give the size and depth.
    const TPictureInfo info = codec.ReadInfo(Data(bytes), bytes.size());
    EXPECT_EQ(info.Width, 37);
    EXPECT_EQ(info.Height, 23);
    EXPECT_EQ(info.BitDepth, c.Depth);

    const TDecoded d = DecodeAs(bytes, c.File);
    EXPECT_EQ(d.Info.Width, 37);
    EXPECT_EQ(d.Info.Height, 23);
    EXPECT_EQ(d.Bitmap.BitDepth, c.Depth);
    ASSERT_EQ(d.Bitmap.Channels, c.DecodedChannels);
    // When the output has no alpha, the expected samples are the source's RGB; then every byte
    // must match.
    TBitmap expected = source;
    if (c.DecodedChannels == 3)
        DropAlpha(expected);
    EXPECT_EQ(d.Bitmap.Pixels, expected.Pixels);
}

// PCX is the one format here that returns 3 channels for a 4-channel source, reporting 24 bits.
INSTANTIATE_TEST_SUITE_P(Lossless, RoundTrip,
                         ::testing::Values(TRoundTrip{"a.png", 3, 24, 3}, TRoundTrip{"a.png", 4, 32, 4},
                                           TRoundTrip{"a.bmp", 3, 24, 3}, TRoundTrip{"a.bmp", 4, 32, 4},
                                           TRoundTrip{"a.tif", 3, 24, 3}, TRoundTrip{"a.tif", 4, 32, 4},
                                           TRoundTrip{"a.pcx", 3, 24, 3}, TRoundTrip{"a.pcx", 4, 24, 3},
                                           TRoundTrip{"a.ppm", 3, 24, 3}, TRoundTrip{"a.jp2", 3, 24, 3},
                                           TRoundTrip{"a.jp2", 4, 32, 4}, TRoundTrip{"a.j2k", 3, 24, 3}),
                         [](const auto& info) {
                             // Drops the leading a. from the file name, so a.png with 4 channels
                             // becomes png_4; each file and channel pair appears once, keeping the
                             // names unique.
                             std::string name = std::string(info.param.File).substr(2) + "_"
                                                + std::to_string(info.param.Channels);
                             return name;
                         });

TEST(RoundTripGif, FewColoursStayExact)
{
    // Four colours and fully transparent pixels fit a palette exactly.
    TBitmap source;
    source.Allocate(19, 11, 4);
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 19; ++x) {
            uint8_t* p = source.Row(y) + x * 4;
            // k runs 0 to 4 along diagonals; k = 4 is transparent, leaving four opaque colours,
            // e.g. k = 1 gives (60, 205, 13).
            const int k = (x + y) % 5;
            p[0] = uint8_t(k * 60);
            p[1] = uint8_t(255 - k * 50);
            p[2] = uint8_t(k * 13);
            p[3] = k == 4 ? 0 : 255;
        }
    const std::string bytes = AsString(GifCodec().Encode(source, TPictureMeta{}));
    const TDecoded d = DecodeAs(bytes, "a.gif");
    ASSERT_EQ(d.Bitmap.Channels, 4);
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 19; ++x) {
            const uint8_t* want = source.Row(y) + x * 4;
            const uint8_t* got = d.Bitmap.Row(y) + x * 4;
            // Alpha must come back exactly; colour is compared only on opaque pixels, as
            // transparent ones may come back in any colour.
            ASSERT_EQ(got[3], want[3]) << x << "," << y;
            if (want[3]) {
                ASSERT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3)) << x << "," << y;
            }
        }
}

TEST(RoundTripGif, ManyColoursComeBackClose)
{
    // A smooth picture of thousands of colours reduced to 256 stays near
    // the original everywhere.
    TBitmap source;
    source.Allocate(64, 64, 3);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* p = source.Row(y) + x * 3;
            // R and G follow x and y in steps of 4 from 0 to 252, so the 4096 pixels are 4096
            // distinct colours, far more than a 256-entry palette holds; each sample may drift by
            // up to 24.
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = uint8_t((x + y) * 2);
        }
    const std::string bytes = AsString(GifCodec().Encode(source, TPictureMeta{}));
    const TDecoded d = DecodeAs(bytes, "a.gif");
    ASSERT_EQ(d.Bitmap.Channels, 3);
    EXPECT_EQ(d.Bitmap.BitDepth, 8);
    EXPECT_LE(MaxDifference(ToRGBA(d.Bitmap), ToRGBA(source)), 24);
}

TEST(RoundTripPnm, GreyPicturesBecomeGreyMaps)
{
    TBitmap grey;
    grey.Allocate(5, 3, 3);
    // Equal R, G and B make a grey picture; i * 7 wraps in uint8_t, e.g. i = 42 gives 294 - 256 =
    // 38.
    for (size_t i = 0; i < grey.Pixels.size(); i += 3)
        grey.Pixels[i] = grey.Pixels[i + 1] = grey.Pixels[i + 2] = uint8_t(i * 7);
    const std::string bytes = AsString(PnmCodec().Encode(grey, TPictureMeta{}));
    // P5 is the binary greymap signature, so the encoder chose a greymap for the grey picture.
    EXPECT_EQ(bytes.substr(0, 2), "P5");
    const TDecoded d = DecodeAs(bytes, "a.pgm");
    EXPECT_EQ(d.Bitmap.BitDepth, 8);
    EXPECT_EQ(d.Bitmap.Pixels, grey.Pixels);
}

TEST(RoundTripTiff, CarriesIPTCDatasets)
{
    TPictureMeta meta;
    // IPTC dataset 2:120 is the caption and 2:25 a keyword, repeated here; all three must be kept,
    // in the order added.
    meta.IPTC.Add(2, 120, "Beach");
    meta.IPTC.Add(2, 25, "sea");
    meta.IPTC.Add(2, 25, "sky");
    const std::string bytes = AsString(TiffCodec().Encode(TestBitmap(8, 8, 3), meta));
    const TPictureInfo info = TiffCodec().ReadInfo(Data(bytes), bytes.size());
    ASSERT_EQ(info.Meta.IPTC.Count(), 3);
    EXPECT_EQ(info.Meta.IPTC.StringAt(0), "Beach");
    EXPECT_EQ(info.Meta.IPTC.StringAt(2), "sky");

    // Our own reading is checked first; exiftool only confirms it where installed.
    if (!testsupport::haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    testsupport::ScratchDir dir;
    testsupport::writeFile(dir.file("a.tif"), bytes);
    std::string out;
    ASSERT_EQ(testsupport::runProgram("exiftool", {"-s", "-IPTC:all", dir.file("a.tif")}, &out), 0);
    EXPECT_NE(out.find("Caption-Abstract                : Beach"), std::string::npos) << out;
    EXPECT_NE(out.find("Keywords                        : sea, sky"), std::string::npos) << out;
}

// What a writer says it keeps (turning and saving search information
// refuse to rewrite a picture by it otherwise) comes back from our reader.
TEST(Writing, WhatAWriterSaysItKeepsComesBack)
{
    TBitmap partly = TestBitmap(12, 9, 4);
    TBitmap onOff = partly;
    // onOff has only alpha 0 or 255, split at 128, while partly keeps TestBitmap's intermediate
    // alpha values.
    for (size_t i = 3; i < onOff.Pixels.size(); i += 4)
        onOff.Pixels[i] = onOff.Pixels[i] < 128 ? 0 : 255;
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, "Beach");
    for (const char* file : {"a.jpg", "a.png", "a.bmp", "a.tif", "a.gif", "a.pcx", "a.ppm", "a.jp2", "a.j2k"}) {
        SCOPED_TRACE(file);
        const TImageCodec& codec = CodecFor(FileTypeOfPath(file));
        ASSERT_TRUE(codec.CanWrite());
        for (const TBitmap* source : {&partly, &onOff}) {
            const TDecoded d = DecodeAs(AsString(codec.Encode(*source, meta)), file);
            std::vector<uint8_t> alpha, back;
            // alpha collects the source's fourth samples and back the decoded ones, 255 where the
            // reader returns no alpha; KeepsTransparencyOf must be true exactly when they agree.
            for (size_t i = 3; i < source->Pixels.size(); i += 4)
                alpha.push_back(source->Pixels[i]);
            for (size_t i = 0; i < d.Bitmap.Pixels.size(); i += size_t(d.Bitmap.Channels))
                back.push_back(d.Bitmap.HasAlpha() ? d.Bitmap.Pixels[i + 3] : 255);
            EXPECT_EQ(codec.KeepsTransparencyOf(*source), alpha == back);
        }
        // An opaque picture loses nothing without an alpha channel, so every writer must claim to
        // keep it.
        EXPECT_TRUE(codec.KeepsTransparencyOf(TestBitmap(12, 9, 3)));
        const TDecoded d = DecodeAs(AsString(codec.Encode(TestBitmap(12, 9, 3), meta)), file);
        // WritesIPTC must be true exactly when the caption comes back through our reader.
        EXPECT_EQ(codec.WritesIPTC(), d.Info.Meta.IPTC.StringAt(d.Info.Meta.IPTC.IndexOf(2, 120)) == "Beach");
    }
}

TEST(Writing, FormatsWithoutAWriterRefuse)
{
    // Each of these extensions maps to a codec without a writer: CanWrite must be false and Encode
    // must throw EImageError.
    for (const char* file : {"a.ico", "a.cur", "a.tga", "a.wmf", "a.emf", "a.fax", "a.avi"}) {
        const TImageCodec& codec = CodecFor(FileTypeOfPath(file));
        EXPECT_FALSE(codec.CanWrite()) << file;
        EXPECT_THROW(codec.Encode(TestBitmap(2, 2, 3), TPictureMeta{}), EImageError) << file;
    }
}

} // namespace
