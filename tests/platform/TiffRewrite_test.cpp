// Turning a TIFF as stored and saving its IPTC data: every tag the rewrite
// does not mean to change stays (exiftool before and after), every byte
// of the old file outside its picture data stays where it was, and the
// samples are turned exactly (libtiff's samples against where each must
// come from, and ImageMagick's -auto-orient -rotate as the oracle).

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ImageIO.h"
#include "StoredPictures.h"
#include "TiffRewrite.h"

using namespace testsupport;

namespace {

using TSpans = std::vector<std::pair<uint64_t, uint64_t>>;

// The byte ranges of the picture data of a TIFF's first page.
TSpans PictureData(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        throw std::runtime_error("libtiff cannot open " + path);
    TSpans spans;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i)
        spans.emplace_back(TIFFGetStrileOffset(tif, i), TIFFGetStrileOffset(tif, i) + TIFFGetStrileByteCount(tif, i));
    TIFFClose(tif);
    return spans;
}

// What a turn replaces: the picture data, the first directory and the
// lists of the strips' or tiles' places and sizes.
TSpans PictureLayout(const std::string& path)
{
    const std::string tiff = readFile(path);
    const bool big = tiff[0] == 'M';
    const auto u = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(uint8_t(tiff[at + i])) << (8 * (big ? bytes - 1 - i : i));
        return v;
    };
    TSpans spans = PictureData(path);
    const uint32_t ifd = u(4, 4), count = u(ifd, 2);
    spans.emplace_back(ifd, ifd + 2 + 12 * count + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = u(entry, 2), type = u(entry + 2, 2), values = u(entry + 4, 4);
        const uint32_t bytes = values * (type == 3 ? 2 : 4);
        if ((tag == 273 || tag == 279 || tag == 324 || tag == 325) && bytes > 4)
            spans.emplace_back(u(entry + 8, 4), u(entry + 8, 4) + bytes);
    }
    return spans;
}

bool Within(const TSpans& spans, uint64_t at)
{
    return std::any_of(spans.begin(), spans.end(), [at](const auto& s) { return at >= s.first && at < s.second; });
}

// Every byte of the old file stays but the header's pointer to the first
// directory and what the turn replaces.
::testing::AssertionResult KeptOutsideThePicture(const std::string& before, const std::string& after,
                                                 const TSpans& replaced)
{
    for (size_t i = 0; i < before.size(); ++i) {
        if ((i >= 4 && i < 8) || Within(replaced, i))
            continue;
        // A last byte that only makes the size even goes with what it
        // follows.
        if (i + 1 == before.size() && i % 2 == 1 && Within(replaced, i - 1))
            continue;
        if (i >= after.size() || after[i] != before[i])
            return ::testing::AssertionFailure() << "byte " << i << " changed";
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string TurnedFile(const ScratchDir& dir, const std::string& path, bool right)
{
    const std::string turned = dir.file("turned.tif");
    writeFile(turned, ToString(TurnedTiff(Bytes(readFile(path)), TOrientation::QuarterTurn(right))));
    return turned;
}

const std::set<std::string> kStructureTags = {
    "IFD0:ImageWidth",     "IFD0:ImageHeight",   "IFD0:StripOffsets", "IFD0:StripByteCounts", "IFD0:RowsPerStrip",
    "IFD0:TileWidth",      "IFD0:TileLength",    "IFD0:TileOffsets",  "IFD0:TileByteCounts",  "IFD0:Orientation",
    "IFD0:XResolution",    "IFD0:YResolution",   "Composite:ImageSize",
};

std::vector<TTiffRecipe> Pictures()
{
    std::vector<TTiffRecipe> recipes;
    const auto add = [&](const std::string& name, auto change) {
        TTiffRecipe s;
        s.Name = name;
        change(s);
        recipes.push_back(s);
    };
    add("rgb8-lzw-predictor", [](TTiffRecipe& s) { s.Predictor = PREDICTOR_HORIZONTAL; });
    add("rgb16-deflate-tiles-msb", [](TTiffRecipe& s) {
        s.Bits = 16, s.Compression = COMPRESSION_ADOBE_DEFLATE, s.Predictor = PREDICTOR_HORIZONTAL, s.Tile = 16;
        s.BigEndian = true, s.Orientation = 6;
    });
    // Red, green, blue, alpha and a saved selection.
    add("rgba-extra-none", [](TTiffRecipe& s) {
        s.Samples = 5, s.Extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
        s.Compression = COMPRESSION_NONE, s.Orientation = 5;
    });
    add("rgba-extra16-planes-deflate", [](TTiffRecipe& s) {
        s.Bits = 16, s.Samples = 5, s.Extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
        s.Compression = COMPRESSION_DEFLATE, s.Planar = PLANARCONFIG_SEPARATE, s.Orientation = 6;
    });
    add("rgb8-planes-packbits", [](TTiffRecipe& s) {
        s.Compression = COMPRESSION_PACKBITS, s.Planar = PLANARCONFIG_SEPARATE, s.Orientation = 6;
    });
    add("cmyk8-lzw", [](TTiffRecipe& s) { s.Samples = 4, s.Photometric = PHOTOMETRIC_SEPARATED; });
    add("grey16-none-msb", [](TTiffRecipe& s) {
        s.Bits = 16, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISBLACK, s.Compression = COMPRESSION_NONE;
        s.BigEndian = true, s.Orientation = 5;
    });
    add("grey32-float-predictor", [](TTiffRecipe& s) {
        s.Bits = 32, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISBLACK, s.SampleFormat = SAMPLEFORMAT_IEEEFP;
        s.Compression = COMPRESSION_ADOBE_DEFLATE, s.Predictor = PREDICTOR_FLOATINGPOINT, s.Orientation = 6;
    });
    add("palette4-none", [](TTiffRecipe& s) {
        s.Bits = 4, s.Samples = 1, s.Photometric = PHOTOMETRIC_PALETTE, s.Compression = COMPRESSION_NONE;
        s.Orientation = 6;
    });
    add("bilevel-g4", [](TTiffRecipe& s) {
        s.Bits = 1, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISWHITE, s.Compression = COMPRESSION_CCITTFAX4;
        s.Orientation = 6;
    });
    add("bilevel-g3-2d-lsb-tiles", [](TTiffRecipe& s) {
        s.Bits = 1, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISBLACK, s.Compression = COMPRESSION_CCITTFAX3;
        s.FaxOptions = GROUP3OPT_2DENCODING, s.FillOrder = FILLORDER_LSB2MSB, s.Tile = 16, s.Orientation = 5;
    });
    return recipes;
}

} // namespace

TEST(TiffRewrite, TheSamplesAreTurnedAsStoredAndEveryOtherTagStays)
{
    ScratchDir dir;
    for (const TTiffRecipe& recipe : Pictures()) {
        const std::string file = dir.file(recipe.Name + ".tif");
        WriteTiff(file, recipe);
        AddCameraData(file);
        const std::string before = readFile(file);
        const QJsonObject tags = ExifToolAll(file);
        for (const bool right : {false, true}) {
            SCOPED_TRACE(recipe.Name + (right ? " right" : " left"));
            const std::string turned = TurnedFile(dir, file, right);
            EXPECT_TRUE(StandTurned(ReadTiffSamples(turned), recipe, right));
            // ImageMagick's float samples depend on its reading of the
            // range; the bilevel and palette ones show every bit.
            if (recipe.SampleFormat == SAMPLEFORMAT_UINT) {
                EXPECT_TRUE(MagickSamples(turned)
                            == MagickSamples(file, {"-auto-orient", "-rotate", right ? "90" : "-90"}));
            }
            EXPECT_TRUE(KeptOutsideThePicture(before, readFile(turned), PictureLayout(file)));

            const QJsonObject now = ExifToolAll(turned);
            for (const std::string& tag : Keys(ChangedTags(tags, now)))
                EXPECT_TRUE(kStructureTags.count(tag)) << tag << " changed";
            // The sides trade places unless the tag's own quarter turn and
            // this one make a half or a whole.
            const bool traded = recipe.Orientation < 5;
            EXPECT_EQ(now.value("IFD0:ImageWidth").toInt(), int(traded ? recipe.Height : recipe.Width));
            EXPECT_EQ(now.value("IFD0:ImageHeight").toInt(), int(traded ? recipe.Width : recipe.Height));
            EXPECT_EQ(JsonText(now, "IFD0:Orientation"), "Horizontal (normal)");
            EXPECT_EQ(now.value("IFD0:XResolution").toInt(), traded ? 150 : 300);
            EXPECT_EQ(now.value("IFD0:YResolution").toInt(), traded ? 300 : 150);
            EXPECT_EQ(JsonText(now, "ExifIFD:ExposureTime"), "1/60");
            EXPECT_EQ(JsonText(now, "GPS:GPSLatitude"), "48 deg 6' 0.00\"");
            EXPECT_EQ(JsonText(now, "ICC_Profile:ProfileCopyright"), "Test");
            EXPECT_FALSE(now.contains("ExifTool:Warning")) << JsonText(now, "ExifTool:Warning");
        }
    }
}

// A TIFF made by ImageMagick, with alpha, its own layout of strips and
// tags, and a quarter turn in its Orientation tag.
TEST(TiffRewrite, APictureFromImageMagickStandsTurnedAsImageMagickShowsIt)
{
    ScratchDir dir;
    const std::string file = dir.file("magick.tif");
    RunPeer("convert", {"-size", "41x23", "gradient:red-blue", "(", "-size", "41x23", "gradient:", "-rotate", "90",
                    "-resize", "41x23!", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-depth", "16",
                    "-compress", "LZW", "-orient", "RightTop", file});
    AddCameraData(file);
    const QJsonObject tags = ExifToolAll(file);
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        const std::string turned = TurnedFile(dir, file, right);
        EXPECT_TRUE(MagickSamples(turned) == MagickSamples(file, {"-auto-orient", "-rotate", right ? "90" : "-90"}));
        for (const std::string& tag : Keys(ChangedTags(tags, ExifToolAll(turned))))
            EXPECT_TRUE(kStructureTags.count(tag)) << tag << " changed";
    }
}

// The new picture data takes the place of the old where it fits, and an
// old copy at the end of the file is cut off: turning a picture again and
// again gives it back, and the file does not grow by a copy of the picture
// each time. Uncompressed, the new data always fits: only directories
// are added.
TEST(TiffRewrite, TurningAgainAndAgainDoesNotPileUpPictures)
{
    ScratchDir dir;
    for (const uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
        SCOPED_TRACE(compression);
        TTiffRecipe recipe;
        recipe.Width = 300, recipe.Height = 200, recipe.Compression = compression, recipe.RowsPerStrip = 16;
        const std::string file = dir.file("again.tif");
        WriteTiff(file, recipe);
        AddCameraData(file);
        const std::string before = readFile(file);
        const TTiffSamples original = ReadTiffSamples(file);
        uint64_t pictureBytes = 0;
        for (const auto& [start, end] : PictureData(file))
            pictureBytes += end - start;
        for (int i = 0; i < 8; ++i)
            writeFile(file, ToString(TurnedTiff(Bytes(readFile(file)), TOrientation::QuarterTurn(true))));
        EXPECT_EQ(ReadTiffSamples(file).Values, original.Values);
        EXPECT_LT(readFile(file).size(), before.size() + (compression == COMPRESSION_NONE ? 8 * 1024 : pictureBytes));
    }
}

// Columns of alternating grey compress badly in PackBits and well once
// they are rows: the new picture data takes a part of the old one's place
// (ImageMagick puts tags after it, so it stays where it is), and what is
// left of the old picture becomes zeros.
TEST(TiffRewrite, NoTraceOfTheOldPictureStays)
{
    ScratchDir dir;
    const std::string file = dir.file("stripes.tif");
    RunPeer("convert", {"-size", "64x48", "xc:", "-fx", "i%2", "-colorspace", "gray", "-depth", "8", "-compress",
                        "RLE", "-set", "comment", "a description long enough to lie outside its entry", file});
    const std::string before = readFile(file);
    const std::string turned = TurnedFile(dir, file, true);
    const std::string after = readFile(turned);
    const TSpans old = PictureData(file), now = PictureData(turned);
    EXPECT_TRUE(KeptOutsideThePicture(before, after, PictureLayout(file)));
    size_t left = 0;
    for (const auto& [start, end] : old)
        for (uint64_t i = start; i < end; ++i)
            if (!Within(now, i)) {
                ++left;
                EXPECT_EQ(after[i], 0) << "old picture byte " << i;
            }
    // Most of the old place is left over; the new data took the rest.
    EXPECT_GT(left, before.size() / 2);
    EXPECT_LT(after.size(), before.size() + 512);
    EXPECT_TRUE(MagickSamples(turned) == MagickSamples(file, {"-rotate", "90"}));
}

// The IPTC data alone changes: every byte of the old file stays where it
// was but the header's pointer to the first directory, pages and samples
// included; exiftool sees the same tags but the IPTC ones.
TEST(TiffRewrite, SavingIptcDataChangesOnlyIt)
{
    ScratchDir dir;
    std::vector<std::string> files;
    for (const TTiffRecipe& recipe : Pictures())
        if (recipe.Name == "rgba-extra16-planes-deflate" || recipe.Name == "cmyk8-lzw"
            || recipe.Name == "grey16-none-msb") {
            files.push_back(dir.file(recipe.Name + ".tif"));
            WriteTiff(files.back(), recipe);
        }
    files.push_back(dir.file("pages.tif"));
    RunPeer("convert", {"-size", "12x8", "xc:red", "xc:lime", "xc:blue", "-depth", "8", files.back()});
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        AddCameraData(file);
        RunPeer("exiftool", {"-q", "-overwrite_original", "-IPTC:ObjectName=Kept", "-IPTC:Keywords=old", file});
        const std::string before = readFile(file);
        const QJsonObject tags = ExifToolAll(file);
        TBitmap bitmap;
        TImageIO io(bitmap);
        io.ReadInfoFromFile(file);
        TIPTCList list = io.Params().Meta.IPTC;
        ASSERT_EQ(list.StringAt(list.IndexOf(2, 5)), "Kept");
        list.Delete(list.IndexOf(2, 25));
        list.Add(2, 25, "sea");
        list.Add(2, 25, "sky");
        list.Add(2, 120, "Beach");

        const std::string after = ToString(TiffWithIPTC(Bytes(before), list));
        writeFile(file, after);
        EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
        EXPECT_EQ(after.substr(8, before.size() - 8), before.substr(8));
        const QJsonObject now = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(tags, now)))
            EXPECT_TRUE(tag.rfind("IPTC:", 0) == 0 || tag == "File:CurrentIPTCDigest") << tag << " changed";
        EXPECT_EQ(JsonText(now, "IPTC:ObjectName"), "Kept");
        EXPECT_EQ(now.value("IPTC:Keywords").toArray(), QJsonArray({"sea", "sky"}));
        EXPECT_EQ(JsonText(now, "IPTC:Caption-Abstract"), "Beach");
        io.ReadInfoFromFile(file);
        const TIPTCList& back = io.Params().Meta.IPTC;
        EXPECT_EQ(back.StringAt(back.IndexOf(2, 120)), "Beach");
        EXPECT_EQ(back.StringAt(back.IndexOf(2, 5)), "Kept");
        EXPECT_EQ(io.Params().Pages, file.find("pages") != std::string::npos ? 3 : 1);
    }
}

// What cannot be turned as stored is told apart before anything is
// written; the IPTC data can still be saved into all but a BigTIFF.
TEST(TiffRewrite, WhatCannotBeTurnedAsStoredIsNamed)
{
    ScratchDir dir;
    struct Row {
        std::string name;
        std::function<void(TTiffRecipe&)> change;
        TTiffTurnObstacle obstacle;
        std::string detail;
    };
    const Row rows[] = {
        {"jpeg",
         [](TTiffRecipe& s) { s.Compression = COMPRESSION_JPEG, s.Width = 32, s.Height = 16, s.RowsPerStrip = 16; },
         TTiffTurnObstacle::JpegCompressed, ""},
        {"lzma", [](TTiffRecipe& s) { s.Compression = COMPRESSION_LZMA; }, TTiffTurnObstacle::Compression, "LZMA"},
        {"zstd", [](TTiffRecipe& s) { s.Compression = COMPRESSION_ZSTD; }, TTiffTurnObstacle::Compression, "ZSTD"},
        {"ycbcr", [](TTiffRecipe& s) {
             s.Photometric = PHOTOMETRIC_YCBCR, s.Compression = COMPRESSION_NONE, s.Subsampling = 2;
             s.Width = 16, s.Height = 8;
         }, TTiffTurnObstacle::SubsampledColours, ""},
        {"grey12", [](TTiffRecipe& s) {
             s.Bits = 12, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISBLACK, s.Compression = COMPRESSION_NONE;
         }, TTiffTurnObstacle::PixelBits, "12"},
        {"rgb4", [](TTiffRecipe& s) { s.Bits = 4, s.Compression = COMPRESSION_NONE; }, TTiffTurnObstacle::PixelBits,
         "12"},
        {"layers", [](TTiffRecipe& s) { s.Layers = "Adobe Photoshop Document Data Block" + std::string(40, '\0'); },
         TTiffTurnObstacle::Layers, ""},
        {"preview", [](TTiffRecipe& s) { s.Preview = true; }, TTiffTurnObstacle::FurtherPictures, ""},
        {"fine", [](TTiffRecipe&) {}, TTiffTurnObstacle::None, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTiffRecipe recipe;
        row.change(recipe);
        const std::string file = dir.file(row.name + ".tif");
        WriteTiff(file, recipe);
        const std::vector<uint8_t> bytes = Bytes(readFile(file));
        const TTiffTurnCheck check = CheckTiffTurn(bytes.data(), bytes.size());
        EXPECT_EQ(check.Obstacle, row.obstacle);
        EXPECT_EQ(check.Obstacle == TTiffTurnObstacle::Compression ? check.Compression
                  : check.Obstacle == TTiffTurnObstacle::PixelBits ? std::to_string(check.PixelBits)
                                                                   : std::string(),
                  row.detail);
        if (row.obstacle != TTiffTurnObstacle::None) {
            EXPECT_THROW(TurnedTiff(bytes, TOrientation::QuarterTurn(true)), EImageError);
        }
        TIPTCList list;
        list.Add(2, 120, "Name");
        EXPECT_NO_THROW(TiffWithIPTC(bytes, list));
    }

    const std::string big = dir.file("big.tif");
    RunPeer("convert", {"-size", "12x8", "gradient:", "-depth", "8", "TIFF64:" + big});
    const std::vector<uint8_t> bytes = Bytes(readFile(big));
    EXPECT_TRUE(IsBigTiff(bytes.data(), bytes.size()));
    EXPECT_EQ(CheckTiffTurn(bytes.data(), bytes.size()).Obstacle, TTiffTurnObstacle::BigTiff);
    EXPECT_THROW(TiffWithIPTC(bytes, TIPTCList()), EImageError);
    EXPECT_THROW(TurnedTiff(bytes, TOrientation::QuarterTurn(true)), EImageError);
}

// A first directory that runs past the end of the file, or points past
// it, is a damaged file, not a reason to write anything.
TEST(TiffRewrite, ADamagedDirectoryIsAnError)
{
    ScratchDir dir;
    TTiffRecipe recipe;
    const std::string file = dir.file("p.tif");
    WriteTiff(file, recipe);
    const std::string whole = readFile(file);
    std::string pointsPast = whole;
    pointsPast[4] = pointsPast[5] = pointsPast[6] = '\x7F';
    for (const std::string& damaged : {pointsPast, whole.substr(0, 6)}) {
        try {
            TiffWithIPTC(Bytes(damaged), TIPTCList());
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot read TIFF picture: ", 0), 0u) << e.Message();
        }
        EXPECT_THROW(TurnedTiff(Bytes(damaged), TOrientation::QuarterTurn(false)), EImageError);
    }
}
