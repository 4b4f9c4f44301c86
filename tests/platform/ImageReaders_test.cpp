// Pictures made by ImageMagick in the formats and variants we read decode
// to the same size and samples as ImageMagick's own decoding of them, with
// the depth their files store.
#include <gtest/gtest.h>

#include "ImagingTestSupport.h"

using namespace imagingtest;

namespace {

// One parameter set: ImageMagick turns a TestBitmap source into File through Options and
// OutputPrefix, and our reader for File's extension must report Depth and match ImageMagick's own
// decoding within Tolerance.
struct TMagickCase {
    const char* Name;
    const char* File;      // output file; its extension picks our codec
    std::vector<std::string> Options;  // convert options between source and output
    int32_t SourceChannels;
    // Bits per pixel over all channels, which both ReadInfo and the decoded bitmap must report: 48
    // for 16-bit RGB, 4 for a 16-entry palette, 1 for a bilevel picture.
    int32_t Depth;
    // Largest difference allowed in any 8-bit RGBA sample from ImageMagick's decoding; 0 demands
    // an exact match.
    int Tolerance;
    const char* OutputPrefix = "";  // ImageMagick's format prefix, such as "bmp3:"
};

void PrintTo(const TMagickCase& c, std::ostream* os) { *os << c.Name; }

// Transparent pixels may keep any colour.
std::vector<uint8_t> Normalised(std::vector<uint8_t> rgba)
{
    // Steps one RGBA pixel at a time; a zero alpha at i + 3 blanks that pixel's colour, and both
    // sides of the comparison get the same treatment.
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] == 0)
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    return rgba;
}

class MagickPictures : public ::testing::TestWithParam<TMagickCase> {};

TEST_P(MagickPictures, DecodeLikeImageMagick)
{
    REQUIRE_MAGICK();
    const TMagickCase& c = GetParam();
    testsupport::ScratchDir dir;
    // With 37 columns, packed rows end in partial bytes: at 1 bit per pixel a row is 4 bytes and 5
    // bits.
    const std::string source = WriteSource(dir, TestBitmap(37, 23, c.SourceChannels), "source.png");
    const std::string out = dir.file(c.File);
    // Without dithering ImageMagick reduces colours many times faster.
    std::vector<std::string> args = {source, "+dither"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    // A prefix such as png48: picks ImageMagick's writer variant whatever the extension; an empty
    // prefix leaves the choice to the extension.
    args.push_back(std::string(c.OutputPrefix) + out);
    Magick(args);
    const std::string bytes = testsupport::readFile(out);

    // Both calls pick our codec by c.File's extension, so cases written as a.rle, a.dib, a.icb,
    // a.vst, a.jpc or a.pxm also check that those extensions reach the right reader.
    const TDecoded d = DecodeAs(bytes, c.File);
    const TPictureInfo info = CodecFor(FileTypeOfPath(c.File)).ReadInfo(Data(bytes), bytes.size());
    EXPECT_EQ(info.Width, d.Bitmap.Width);
    EXPECT_EQ(info.Height, d.Bitmap.Height);
    EXPECT_EQ(info.BitDepth, c.Depth);
    EXPECT_EQ(d.Bitmap.BitDepth, c.Depth);
    // ImageMagick's reading is the reference; MaxDifference returns 256 if the two decodings
    // differ in size.
    const std::vector<uint8_t> magick = MagickRGBA(out);
    EXPECT_LE(MaxDifference(Normalised(ToRGBA(d.Bitmap)), Normalised(magick)), c.Tolerance);
}

std::string CaseName(const ::testing::TestParamInfo<TMagickCase>& info) { return info.param.Name; }

// Depths are per pixel: 16 bits per sample gives 48 for RGB and 64 with alpha; Grey4 has no
// prefix, so the png defines alone force a 4-bit greyscale file.
INSTANTIATE_TEST_SUITE_P(
    Png, MagickPictures,
    ::testing::Values(TMagickCase{"Rgb16", "a.png", {"-depth", "16"}, 3, 48, 1, "png48:"},
                      TMagickCase{"Rgba16", "a.png", {"-depth", "16"}, 4, 64, 1, "png64:"},
                      TMagickCase{"Grey4", "a.png",
                                  {"-colorspace", "gray", "-depth", "4", "-define", "png:bit-depth=4",
                                   "-define", "png:color-type=0"}, 3, 4, 0},
                      TMagickCase{"PaletteWithTransparency", "a.png", {"-colors", "12"}, 4, 8, 0, "png8:"},
                      TMagickCase{"Interlaced", "a.png", {"-interlace", "PNG"}, 3, 24, 0, "png24:"}),
    CaseName);

// Rle8Extension writes the same file as Rle8 under .rle; bmp3: and bmp2: select ImageMagick's
// older BMP writers, and only Rgb565 may differ by 1.
INSTANTIATE_TEST_SUITE_P(
    Bmp, MagickPictures,
    ::testing::Values(TMagickCase{"Rle8", "a.bmp", {"-colors", "40", "-compress", "RLE"}, 3, 8, 0, "bmp3:"},
                      TMagickCase{"Rle8Extension", "a.rle", {"-colors", "40", "-compress", "RLE"}, 3, 8, 0, "bmp3:"},
                      TMagickCase{"FourBit", "a.bmp", {"-colors", "16", "-type", "Palette"}, 3, 4, 0, "bmp3:"},
                      TMagickCase{"OneBit", "a.dib", {"-monochrome"}, 3, 1, 0, "bmp3:"},
                      TMagickCase{"Rgb565", "a.bmp", {"-define", "bmp:subtype=RGB565"}, 3, 16, 1, "bmp:"},
                      TMagickCase{"AlphaV5", "a.bmp", {}, 4, 32, 0, "bmp:"},
                      TMagickCase{"Os2CoreHeader", "a.bmp", {}, 3, 24, 0, "bmp2:"}),
    CaseName);

// Grey and GreyRle are written under .icb and .vst; colour-mapped Targas report 8 bits per pixel
// whether run-length coded or not.
INSTANTIATE_TEST_SUITE_P(
    Tga, MagickPictures,
    ::testing::Values(TMagickCase{"TrueColour", "a.tga", {}, 3, 24, 0},
                      TMagickCase{"TrueColourRle", "a.tga", {"-compress", "RLE"}, 3, 24, 0},
                      TMagickCase{"Alpha", "a.tga", {"-compress", "RLE"}, 4, 32, 0},
                      TMagickCase{"Grey", "a.icb", {"-type", "Grayscale"}, 3, 8, 0},
                      TMagickCase{"GreyRle", "a.vst", {"-type", "Grayscale", "-compress", "RLE"}, 3, 8, 0},
                      TMagickCase{"ColourMapped", "a.tga", {"-colors", "30", "-type", "Palette"}, 3, 8, 0},
                      TMagickCase{"ColourMappedRle", "a.tga", {"-colors", "30", "-type", "Palette", "-compress", "RLE"},
                                  3, 8, 0}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Pcx, MagickPictures,
    ::testing::Values(TMagickCase{"TrueColour", "a.pcx", {}, 3, 24, 0},
                      TMagickCase{"Palette", "a.pcx", {"-colors", "50", "-type", "Palette"}, 3, 8, 0}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Icons, MagickPictures,
    ::testing::Values(TMagickCase{"PaletteWithMask", "a.ico", {"-colors", "16", "-type", "PaletteAlpha"}, 4, 4, 0},
                      TMagickCase{"Alpha", "a.ico", {}, 4, 32, 0},
                      TMagickCase{"Cursor", "a.cur", {}, 4, 32, 0}),
    CaseName);

// Twenty colours need more than 16 entries but fit in 32, hence depth 5; 256 colours need the full
// 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Gif, MagickPictures,
    ::testing::Values(TMagickCase{"InterlacedTransparent", "a.gif", {"-colors", "20", "-interlace", "GIF"}, 4, 5, 0},
                      TMagickCase{"Opaque", "a.gif", {"-colors", "256"}, 3, 8, 0}),
    CaseName);

// Palette and Grey16 may differ by 1; AssociatedAlpha stores colour multiplied by alpha, so
// undoing it may round and a difference of 2 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Tiff, MagickPictures,
    ::testing::Values(TMagickCase{"Lzw", "a.tif", {"-depth", "8", "-compress", "LZW"}, 3, 24, 0},
                      TMagickCase{"Deflate", "a.tiff", {"-depth", "8", "-compress", "Zip"}, 4, 32, 0},
                      TMagickCase{"Tiled", "a.tif", {"-depth", "8", "-define", "tiff:tile-geometry=16x16"}, 3, 24, 0},
                      TMagickCase{"Palette", "a.tif", {"-colors", "30", "-type", "Palette"}, 3, 8, 1},
                      TMagickCase{"Grey16", "a.tif", {"-colorspace", "gray", "-depth", "16"}, 3, 16, 1},
                      TMagickCase{"AssociatedAlpha", "a.tif",
                                  {"-depth", "8", "-define", "tiff:alpha=associated"}, 4, 32, 2}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Jpeg2000, MagickPictures,
    ::testing::Values(TMagickCase{"FileFormat", "a.jp2", {}, 3, 24, 1},
                      TMagickCase{"CodeStream", "a.j2k", {}, 3, 24, 1},
                      TMagickCase{"CodeStreamJpc", "a.jpc", {}, 4, 32, 1, "j2k:"},
                      TMagickCase{"Grey", "a.jp2", {"-colorspace", "gray"}, 3, 8, 1},
                      TMagickCase{"SixteenBit", "a.jp2", {"-depth", "16"}, 3, 48, 1}),
    CaseName);

// -compress none makes ImageMagick write the plain ASCII variants; RawGrey16 must report 16 bits
// per pixel.
INSTANTIATE_TEST_SUITE_P(
    Pnm, MagickPictures,
    ::testing::Values(TMagickCase{"PlainBitmap", "a.pbm", {"-compress", "none"}, 3, 1, 0},
                      TMagickCase{"RawBitmap", "a.pbm", {}, 3, 1, 0},
                      TMagickCase{"PlainGrey", "a.pgm", {"-compress", "none"}, 3, 8, 0},
                      TMagickCase{"RawGrey16", "a.pgm", {"-depth", "16"}, 3, 16, 1},
                      TMagickCase{"PlainPixmap", "a.ppm", {"-compress", "none"}, 3, 24, 0},
                      TMagickCase{"RawPixmapPxm", "a.pxm", {}, 3, 24, 0, "ppm:"}),
    CaseName);

// ImageMagick writes only 8-bit PCX; the planar layouts are made here: a
// 37-pixel-wide picture of 1-bit planes with a 16-colour header palette.
std::string PlanarPcx(unsigned planes)
{
    // A 1-bit row of 37 pixels needs 5 bytes; PCX requires an even count of bytes per line and
    // plane, so each is padded to 6.
    const int width = 37, height = 5;
    const size_t bytesPerLine = 6;
    // Manufacturer 0x0A, version 5, run-length encoding 1, 1 bit per pixel per plane, then the
    // window 0,0 to 36,4 and 72 dpi, each a little-endian 16-bit value; the 48-byte palette
    // follows at offset 16.
    std::vector<uint8_t> pcx = {0x0A, 5, 1, 1, 0, 0, 0, 0, width - 1, 0, height - 1, 0, 72, 0, 72, 0};
    for (int i = 0; i < 16; ++i)
        pcx.insert(pcx.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 40)});
    pcx.push_back(0);
    pcx.push_back(uint8_t(planes));
    pcx.insert(pcx.end(), {uint8_t(bytesPerLine), 0, 1, 0});
    // Zero padding brings the header to 128 bytes, where the scan lines start.
    pcx.resize(128, 0);
    for (int y = 0; y < height; ++y)
        for (unsigned p = 0; p < planes; ++p)
            for (size_t b = 0; b < bytesPerLine; ++b) {
                // A pattern varying with row, plane and byte; row 0, plane 0, byte 0 gives 0x5A.
                const uint8_t value = uint8_t(0x5A ^ (y * 29 + p * 77 + b * 13));
                // Values with both top bits set need a run of one.
                if ((value & 0xC0) == 0xC0)
                    pcx.push_back(0xC1);
                pcx.push_back(value);
            }
    return std::string(pcx.begin(), pcx.end());
}

TEST(PcxPlanes, FourPlanesDecodeLikeImageMagick)
{
    REQUIRE_MAGICK();
    testsupport::ScratchDir dir;
    const std::string path = dir.file("a.pcx");
    testsupport::writeFile(path, PlanarPcx(4));
    const TDecoded d = DecodeAs(testsupport::readFile(path), path);
    EXPECT_EQ(d.Bitmap.Width, 37);
    EXPECT_EQ(d.Bitmap.BitDepth, 4);
    EXPECT_EQ(MaxDifference(ToRGBA(d.Bitmap), MagickRGBA(path)), 0);
}

// ImageMagick shows monochrome PCX inverted; the format's own rule is
// 0 black, 1 white, whatever the header palette holds.
TEST(PcxPlanes, MonochromeIsBlackAndWhite)
{
    const std::string pcx = PlanarPcx(1);
    const TDecoded d = DecodeAs(pcx, "a.pcx");
    EXPECT_EQ(d.Bitmap.BitDepth, 1);
    const uint8_t first = uint8_t(pcx[128]);  // the first pixels' byte, stored plain
    // Bits run from the most significant down, one pixel each: 0x5A is 01011010, so the first
    // eight pixels go black, white, black, white, white, black, white, black, checked on the red
    // sample at x * 3.
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(d.Bitmap.Row(0)[x * 3], (first >> (7 - x)) & 1 ? 255 : 0) << x;
}

// A raw fax page holds lines of 1728 pixels; ImageMagick pads a narrower
// picture with white.
TEST(FaxPages, DecodeToThePictureOnAWhitePage)
{
    REQUIRE_MAGICK();
    testsupport::ScratchDir dir;
    const std::string source = WriteSource(dir, TestBitmap(37, 23, 3), "source.png");
    // -threshold 50% makes the picture bilevel before the fax: prefix writes it as a raw fax page.
    Magick({source, "-threshold", "50%", "fax:" + dir.file("a.g3n")});
    const std::string fax = testsupport::readFile(dir.file("a.g3n"));
    // The same bilevel picture, sent to convert's standard output as PBM and read by our PBM
    // reader, is the reference for the first 37 columns.
    const TDecoded expected = DecodeAs(Magick({source, "-threshold", "50%", "pbm:-"}), "a.pbm");
    for (const char* name : {"a.g3n", "a.g3f", "a.fax"}) {
        const TDecoded d = DecodeAs(fax, name);
        ASSERT_EQ(d.Bitmap.Width, 1728);
        ASSERT_EQ(d.Bitmap.Height, 23);
        EXPECT_EQ(d.Bitmap.BitDepth, 1);
        for (int32_t y = 0; y < 23; ++y) {
            EXPECT_EQ(std::vector<uint8_t>(d.Bitmap.Row(y), d.Bitmap.Row(y) + 37 * 3),
                      std::vector<uint8_t>(expected.Bitmap.Row(y), expected.Bitmap.Row(y) + 37 * 3)) << "row " << y;
            // Columns 37 to 1727 must be white: 1691 pixels, 5073 bytes of 255.
            EXPECT_EQ(std::vector<uint8_t>(d.Bitmap.Row(y) + 37 * 3, d.Bitmap.Row(y) + 1728 * 3),
                      std::vector<uint8_t>((1728 - 37) * 3, 255)) << "row " << y;
        }
    }
}

} // namespace
