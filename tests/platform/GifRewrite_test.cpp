// Turning a GIF as stored: the colour indices turn (ImageMagick's -rotate
// as the oracle, on the whole logical screen), the picture's place on the
// screen turns with it, and the signature, the colour tables, every
// extension block in its order and what follows the last block stay byte
// for byte; exiftool sees the same tags but the sides.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "GifRewrite.h"
#include "StoredPictures.h"

using namespace testsupport;

namespace {

void Save(const std::string& file, const TBitmap& bitmap) { writeFile(file, ToString(GifCodec().Encode(bitmap, {}))); }

void AddCommentAndXmp(const std::string& file)
{
    RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-Comment=Quay at dawn", "-XMP:Creator=Ann",
                         "-XMP:Title=Sea", file});
}

struct TGifKind {
    std::string Name;
    size_t GlobalColours;  // the entries of the global colour table
    bool Interlaced;
    std::function<void(const ScratchDir& dir, const std::string& file)> Make;
    std::set<std::string> Changes = {};  // tags that change besides the sides
};

const TGifKind kKinds[] = {
    {"palette-transparent", 256, false,
     [](const ScratchDir&, const std::string& file) {
         Save(file, FullPaletteBitmap(17, 16));
         AddCommentAndXmp(file);
     }},
    {"interlaced", 256, true,
     [](const ScratchDir& dir, const std::string& file) {
         const std::string ppm = dir.file("interlaced.ppm");
         WritePnm(ppm, PhotoLike(23, 13), false);
         RunPeer("convert", {ppm, "-interlace", "GIF", file});
         AddCommentAndXmp(file);
     }},
    // A picture that takes part of a larger logical screen.
    {"offset", 256, false,
     [](const ScratchDir& dir, const std::string& file) {
         const std::string ppm = dir.file("offset.ppm");
         WritePnm(ppm, Colours256(), false);
         RunPeer("convert", {ppm, "-repage", "40x30+7+5", file});
         AddCommentAndXmp(file);
     }},
    // Its colours in a table of the picture's own, and a block of a
    // program's own after the picture.
    {"local-table", 0, false,
     [](const ScratchDir&, const std::string& file) {
         std::string gif = ToString(GifCodec().Encode(PhotoLike(19, 11), {}));
         const uint8_t flags = uint8_t(gif[10]);
         const std::string table = gif.substr(13, GifTableBytes(flags));
         gif.erase(13, table.size());
         gif[10] = char(flags & 0x70);
         const size_t picture = 13;  // no graphic control block: nothing is transparent
         gif[picture + 9] = char(0x80 | (flags & 7));
         gif.insert(picture + 10, table);
         const size_t trailer = gif.size() - 1;
         gif.insert(trailer, std::string("\x21\xFF\x0B" "OURPROG 1.0" "\x05" "\x01\x02\x03\x04\x05" "\x00", 21));
         writeFile(file, gif);
     }},
    // Pixels twice as wide as high, and what a program left after the
    // trailer.
    {"aspect-after-trailer", 256, false,
     [](const ScratchDir&, const std::string& file) {
         std::string gif = ToString(GifCodec().Encode(PhotoLike(19, 11), {}));
         gif[12] = char(113);
         writeFile(file, gif + std::string("\0after the trailer\xFF", 19));
     },
     {"GIF:PixelAspectRatio"}},
};

// The logical screen's sides and the picture's place on it, as
// ImageMagick reads them: width, height, left, top, and the picture's
// width and height.
std::vector<int> Page(const std::string& file)
{
    std::string out;
    runProgram("identify", {"-format", "%W %H %X %Y %w %h", file}, &out);
    std::vector<int> page(6, -1);
    std::sscanf(out.c_str(), "%d %d %d %d %d %d", &page[0], &page[1], &page[2], &page[3], &page[4], &page[5]);
    return page;
}

} // namespace

TEST(GifRewrite, TheIndicesTurnAsStoredAndEveryOtherBlockStays)
{
    if (!haveProgram("convert") || !haveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    ScratchDir dir;
    for (const TGifKind& kind : kKinds) {
        const std::string file = dir.file(kind.Name + ".gif");
        kind.Make(dir, file);
        const std::string before = readFile(file);
        const TGifParts parts = GifParts(before);
        // The kind of picture meant.
        ASSERT_EQ(parts.Table.size(), 3 * kind.GlobalColours) << kind.Name;
        const auto picture = std::find_if(parts.Blocks.begin(), parts.Blocks.end(),
                                          [](const std::string& b) { return b[0] == '\x2C'; });
        ASSERT_NE(picture, parts.Blocks.end()) << kind.Name;
        ASSERT_EQ((uint8_t((*picture)[9]) & 0x40) != 0, kind.Interlaced) << kind.Name;
        const QJsonObject tags = ExifToolAll(file);
        const std::vector<int> page = Page(file);
        for (const bool right : {false, true}) {
            SCOPED_TRACE(kind.Name + (right ? " right" : " left"));
            const TOrientation turn = TOrientation::QuarterTurn(right);
            const std::vector<uint8_t> turnedBytes = TurnedGif(ToBytes(before), turn);
            EXPECT_NO_THROW(ProveTurnedGif(ToBytes(before), turnedBytes, turn));
            const std::string turned = dir.file("turned.gif");
            writeFile(turned, ToString(turnedBytes));

            // Every pixel of the screen, transparent ones too, as it turns.
            EXPECT_TRUE(MagickSamples(turned, {"-coalesce"})
                        == MagickSamples(file, {"-coalesce", "-rotate", right ? "90" : "-90"}));
            const int w = page[0], h = page[1], left = page[2], top = page[3], pw = page[4], ph = page[5];
            const std::vector<int> place = right ? std::vector<int>{h, w, h - top - ph, left, ph, pw}
                                                 : std::vector<int>{h, w, top, w - left - pw, ph, pw};
            EXPECT_EQ(Page(turned), place);

            const TGifParts now = GifParts(ToString(turnedBytes));
            EXPECT_EQ(now.Screen.substr(0, 6), parts.Screen.substr(0, 6));
            EXPECT_EQ(LittleU16(now.Screen, 6), LittleU16(parts.Screen, 8));
            EXPECT_EQ(LittleU16(now.Screen, 8), LittleU16(parts.Screen, 6));
            EXPECT_EQ(now.Screen.substr(10, 2), parts.Screen.substr(10, 2));
            EXPECT_TRUE(now.Table == parts.Table);
            ASSERT_EQ(now.Blocks.size(), parts.Blocks.size());
            for (size_t i = 0; i < parts.Blocks.size(); ++i) {
                const std::string& was = parts.Blocks[i];
                const std::string& is = now.Blocks[i];
                ASSERT_EQ(is[0], was[0]) << "block " << i;
                if (was[0] == '\x21') {
                    EXPECT_TRUE(is == was) << "extension block " << i;
                } else {
                    // The flags and the picture's own colour table.
                    const size_t table = GifTableBytes(uint8_t(was[9]));
                    EXPECT_TRUE(is.substr(9, 1 + table) == was.substr(9, 1 + table)) << "picture " << i;
                }
            }
            EXPECT_TRUE(now.Tail == parts.Tail);

            const QJsonObject peer = ExifToolAll(turned);
            for (const std::string& tag : Keys(ChangedTags(tags, peer)))
                EXPECT_TRUE(tag == "GIF:ImageWidth" || tag == "GIF:ImageHeight" || tag == "Composite:ImageSize"
                            || kind.Changes.count(tag))
                    << tag << " changed";
            EXPECT_EQ(peer.value("GIF:ImageWidth"), tags.value("GIF:ImageHeight"));
            EXPECT_EQ(peer.value("GIF:ImageHeight"), tags.value("GIF:ImageWidth"));
            if (kind.Changes.count("GIF:PixelAspectRatio")) {
                EXPECT_EQ(tags.value("GIF:PixelAspectRatio").toDouble(), 2.0);
                EXPECT_EQ(peer.value("GIF:PixelAspectRatio").toDouble(), 0.5);
            }
        }
    }
}

// The comment and the XMP packet that exiftool wrote read back the same.
TEST(GifRewrite, ExifToolReadsTheSameCommentAndXmp)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string file = dir.file("p.gif");
    Save(file, FullPaletteBitmap(17, 16));
    AddCommentAndXmp(file);
    writeFile(file, ToString(TurnedGif(ToBytes(readFile(file)), TOrientation::QuarterTurn(true))));
    const QJsonObject tags = ExifToolAll(file);
    EXPECT_EQ(JsonText(tags, "File:Comment"), "Quay at dawn");
    EXPECT_EQ(JsonText(tags, "XMP-dc:Creator"), "Ann");
    EXPECT_EQ(JsonText(tags, "XMP-dc:Title"), "Sea");
    EXPECT_EQ(tags.value("GIF:ImageWidth").toInt(), 16);
    EXPECT_FALSE(tags.contains("ExifTool:Warning")) << JsonText(tags, "ExifTool:Warning");
}

// A file of several pictures (the others would stay as they were), one
// with text drawn over the picture (it would stay upright), and a damaged
// one are not turned.
TEST(GifRewrite, AnAnimatedDrawnOnOrDamagedGifIsNotTurned)
{
    const std::string still = ToString(GifCodec().Encode(PhotoLike(12, 8), {}));
    EXPECT_FALSE(GifDrawsText(ToBytes(still)));
    const std::string drawn = GifWithDrawnText(12, 8);
    EXPECT_TRUE(GifDrawsText(ToBytes(drawn)));
    // A second picture after the first: its blocks again before the trailer.
    const TGifParts parts = GifParts(still);
    std::string twice = parts.Screen + parts.Table;
    for (int i = 0; i < 2; ++i)
        for (const std::string& block : parts.Blocks)
            twice += block;
    twice += parts.Tail;
    for (const std::string& refused : {drawn, twice})
        EXPECT_THROW(TurnedGif(ToBytes(refused), TOrientation::QuarterTurn(true)), EImageError);

    for (const std::string& damaged :
         {still.substr(0, still.size() - 5), still.substr(0, 13 + GifTableBytes(uint8_t(still[10]))),
          parts.Screen + parts.Table + parts.Blocks.back().substr(0, 11) + std::string(4, '\0') + parts.Tail,
          std::string("GIF89a"), std::string("no picture")}) {
        try {
            TurnedGif(ToBytes(damaged), TOrientation::QuarterTurn(false));
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot read GIF picture: ", 0), 0u) << e.Message();
        }
    }
}
