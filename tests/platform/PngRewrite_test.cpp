// Turning a PNG as stored: the samples turn exactly at their own depth
// (ImageMagick's -rotate as the oracle, at 16 bits per sample), the header
// keeps its depth, colour type and interlace method, and every chunk but
// the header and the picture data stays byte for byte in its place
// (pHYs trading its values); exiftool sees the same tags but the sizes.

#include <gtest/gtest.h>

#include <set>

#include "PngRewrite.h"
#include "StoredPictures.h"

using namespace testsupport;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A PNG from ImageMagick (made with the options, written as the output
// prefix says, such as PNG24:), with text in tEXt, iTXt and zTXt chunks,
// an XMP packet, EXIF data (eXIf), an ICC profile (iCCP), a resolution of
// 300 x 150 pixels per inch (pHYs) and tIME, gAMA and cHRM, as exiftool
// and ImageMagick write them, and two chunks of a program of its own
// (before and after the picture data) that no one but that program knows.
std::string MakePng(const ScratchDir& dir, const std::string& name, const std::vector<std::string>& options,
                    const std::string& prefix)
{
    const std::string file = dir.file(name + ".png");
    std::vector<std::string> args = {"-size", "13x7", "gradient:red-blue", "-density", "300x150", "-units",
                                     "PixelsPerInch"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(prefix + file);
    RunPeer("convert", args);
    const std::string icc = dir.file(name + ".icc");
    writeFile(icc, MinimalIccProfile());
    RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-XMP:Creator=Ann", "-EXIF:Artist=Ann",
                         "-EXIF:Copyright=(c) Ann", "-PNG:Title=Sea", "-PNG:Comment=Ärmel am Meer",
                         "-ICC_Profile<=" + icc, file});
    RunPeer("exiftool", {"-q", "-q", "-z", "-overwrite_original",
                         "-PNG:Description=" + std::string(300, 'z') + " a long text worth compressing", file});
    std::string png = readFile(file);
    const size_t idat = png.find("IDAT") - 4;
    const size_t iend = png.find("IEND") - 4;
    png = png.substr(0, idat) + PngChunk("prVt", std::string("\0\1\2 private", 10)) + png.substr(idat, iend - idat)
          + PngChunk("laTe", "after the picture") + png.substr(iend);
    writeFile(file, png);
    return file;
}

struct TPngKind {
    std::string Name;
    std::vector<std::string> Options;
    std::string Prefix;
    uint8_t BitDepth;
    uint8_t ColourType;
    bool Interlaced = false;
    std::vector<std::string> Chunks = {};  // of this kind besides those every picture here has
};

const TPngKind kKinds[] = {
    {"rgb8", {}, "PNG24:", 8, 2},
    {"interlaced-rgb8", {"-interlace", "PNG"}, "PNG24:", 8, 2, true},
    {"palette-trns", {"-alpha", "set", "-channel", "A", "-fx", "i==3 || j==5 ? 0 : 1", "+channel"}, "PNG8:", 8, 3,
     false, {"PLTE", "tRNS"}},
    {"rgba16",
     {"(", "-size", "13x7", "gradient:", "-rotate", "90", "-resize", "13x7!", ")", "-alpha", "off", "-compose",
      "CopyOpacity", "-composite", "-depth", "16"},
     "PNG64:", 16, 6},
    {"grey1",
     {"-colorspace", "gray", "-ordered-dither", "o2x2", "-define", "png:bit-depth=1", "-define", "png:color-type=0"},
     "", 1, 0},
    {"grey-alpha8",
     {"-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-define",
      "png:color-type=4", "-define", "png:bit-depth=8"},
     "", 8, 4},
    {"interlaced-grey2",
     {"-colorspace", "gray", "-interlace", "PNG", "-define", "png:bit-depth=2", "-define", "png:color-type=0"}, "",
     2, 0, true},
};

// What exiftool reads of a PNG that a turn may change: its size and the
// resolution's two values.
const std::set<std::string> kSizeTags = {"PNG:ImageWidth", "PNG:ImageHeight", "PNG-pHYs:PixelsPerUnitX",
                                         "PNG-pHYs:PixelsPerUnitY", "Composite:ImageSize"};

} // namespace

TEST(PngRewrite, TheSamplesTurnAsStoredAndEveryOtherChunkStays)
{
    ScratchDir dir;
    for (const TPngKind& kind : kKinds) {
        const std::string file = MakePng(dir, kind.Name, kind.Options, kind.Prefix);
        const std::string before = readFile(file);
        const std::vector<TPngChunkView> chunks = PngChunks(before);
        ASSERT_EQ(chunks[0].Type, "IHDR");
        // The kind of picture meant, as ImageMagick wrote it.
        ASSERT_EQ(uint8_t(chunks[0].Data[8]), kind.BitDepth) << kind.Name;
        ASSERT_EQ(uint8_t(chunks[0].Data[9]), kind.ColourType) << kind.Name;
        ASSERT_EQ(chunks[0].Data[12] == 1, kind.Interlaced) << kind.Name;
        std::vector<std::string> types = {"tEXt", "iTXt", "zTXt", "iCCP", "eXIf",
                                          "pHYs", "tIME", "gAMA", "prVt", "laTe"};
        types.insert(types.end(), kind.Chunks.begin(), kind.Chunks.end());
        for (const std::string& type : types)
            ASSERT_TRUE(std::any_of(chunks.begin(), chunks.end(), [&](const auto& c) { return c.Type == type; }))
                << kind.Name << " has no " << type;
        const QJsonObject tags = ExifToolAll(file);
        for (const bool right : {false, true}) {
            SCOPED_TRACE(kind.Name + (right ? " right" : " left"));
            const std::string turned = dir.file("turned.png");
            writeFile(turned, ToString(TurnedPng(Bytes(before), TOrientation::QuarterTurn(right))));
            EXPECT_TRUE(MagickSamples(turned) == MagickSamples(file, {"-rotate", right ? "90" : "-90"}));

            const std::vector<TPngChunkView> now = PngChunks(readFile(turned));
            std::vector<TPngChunkView> kept, keptNow;
            for (const TPngChunkView& c : chunks)
                if (c.Type != "IHDR" && c.Type != "IDAT" && c.Type != "pHYs")
                    kept.push_back(c);
            for (const TPngChunkView& c : now)
                if (c.Type != "IHDR" && c.Type != "IDAT" && c.Type != "pHYs")
                    keptNow.push_back(c);
            EXPECT_TRUE(kept == keptNow);
            // Each chunk in its place: the order of the types is the same
            // but for the number of picture data chunks.
            std::vector<std::string> order, orderNow;
            for (const TPngChunkView& c : chunks)
                if (c.Type != "IDAT" || order.back() != "IDAT")
                    order.push_back(c.Type);
            for (const TPngChunkView& c : now)
                if (c.Type != "IDAT" || orderNow.back() != "IDAT")
                    orderNow.push_back(c.Type);
            EXPECT_EQ(orderNow, order);
            // Width and height traded; depth, colour type, compression,
            // filter and interlace method as they were.
            EXPECT_EQ(now[0].Data.substr(0, 4), chunks[0].Data.substr(4, 4));
            EXPECT_EQ(now[0].Data.substr(4, 4), chunks[0].Data.substr(0, 4));
            EXPECT_EQ(now[0].Data.substr(8), chunks[0].Data.substr(8));

            const QJsonObject peer = ExifToolAll(turned);
            for (const std::string& tag : Keys(ChangedTags(tags, peer)))
                EXPECT_TRUE(kSizeTags.count(tag)) << tag << " changed";
            EXPECT_EQ(peer.value("PNG:ImageWidth").toInt(), 7);
            EXPECT_EQ(peer.value("PNG:ImageHeight").toInt(), 13);
            EXPECT_EQ(peer.value("PNG-pHYs:PixelsPerUnitX"), tags.value("PNG-pHYs:PixelsPerUnitY"));
            EXPECT_EQ(peer.value("PNG-pHYs:PixelsPerUnitY"), tags.value("PNG-pHYs:PixelsPerUnitX"));
            EXPECT_EQ(JsonText(peer, "XMP-dc:Creator"), "Ann");
            EXPECT_EQ(JsonText(peer, "PNG:Comment"), "Ärmel am Meer");
            EXPECT_FALSE(peer.contains("ExifTool:Warning")) << JsonText(peer, "ExifTool:Warning");
        }
    }
}

// The width and the height of a pixel in sCAL trade places with the sides.
TEST(PngRewrite, ThePixelsScaleTurnsWithThem)
{
    std::string png = GradientPng(5, 3, 8);
    const size_t idat = png.find("IDAT") - 4;
    png.insert(idat, PngChunk("sCAL", std::string("\x01" "0.25\0" "0.5", 9)));
    const std::vector<TPngChunkView> chunks =
        PngChunks(ToString(TurnedPng(Bytes(png), TOrientation::QuarterTurn(true))));
    ASSERT_EQ(chunks[1].Type, "sCAL");
    EXPECT_EQ(chunks[1].Data, std::string("\x01" "0.5\0" "0.25", 9));
}

// The frames of an animated PNG would stay as they were while the picture
// turned: such a file is not taken, nor is a damaged one.
TEST(PngRewrite, AnAnimatedOrDamagedPngIsNotTurned)
{
    const std::string animated = GradientPng(6, 4, 8, 2);
    EXPECT_THROW(TurnedPng(Bytes(animated), TOrientation::QuarterTurn(true)), EImageError);
    const std::string still = GradientPng(6, 4, 8);
    for (const std::string& damaged : {still.substr(0, still.size() - 20), std::string("\x89PNG\r\n\x1A\n"),
                                       std::string("no picture")}) {
        try {
            TurnedPng(Bytes(damaged), TOrientation::QuarterTurn(false));
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot read PNG picture: ", 0), 0u) << e.Message();
        }
    }
}
