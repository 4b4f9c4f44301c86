// Turning a TIFF as stored and saving its IPTC data: every tag the rewrite
// does not mean to change stays (exiftool before and after), every byte
// of the old file outside its picture data stays where it was, and the
// samples are turned exactly (libtiff's samples against where each must
// come from, and ImageMagick's -auto-orient -rotate as the oracle).

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <set>

#include "ImageIO.h"
#include "StoredPictures.h"
#include "TiffProof.h"
#include "TiffRewrite.h"

using namespace testsupport;

namespace {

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
    TSpans spans = PictureData(path);
    const TSpans layout = DirectoryAndValues(readFile(path), {273, 279, 324, 325});
    spans.insert(spans.end(), layout.begin(), layout.end());
    return spans;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The file turned; its proof takes it.
std::string TurnedFile(const ScratchDir& dir, const std::string& path, bool right)
{
    const std::string turned = dir.file("turned.tif");
    const std::vector<uint8_t> original = Bytes(readFile(path));
    const std::vector<uint8_t> result = TurnedTiff(original, TOrientation::QuarterTurn(right));
    EXPECT_NO_THROW(ProveTurnedTiff(original, TOrientation::QuarterTurn(right), result));
    writeFile(turned, ToString(result));
    return turned;
}

// The file saved with the list; its proof takes it.
std::string SavedWithIPTC(const std::string& before, const TIPTCList& list)
{
    const std::vector<uint8_t> result = TiffWithIPTC(Bytes(before), list);
    EXPECT_NO_THROW(ProveTiffWithIPTC(Bytes(before), list, result));
    return ToString(result);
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

// An image resource as Photoshop writes it, with an empty name.
std::string Resource(const std::string& signature, uint16_t id, const std::string& data)
{
    return signature + BigEndian(id, 2) + std::string(2, '\0') + BigEndian(uint32_t(data.size())) + data
           + std::string(data.size() % 2, '\0');
}

std::string Dataset(uint8_t set, const std::string& text)
{
    return std::string("\x1C\x02", 2) + char(set) + BigEndian(uint32_t(text.size()), 2) + text;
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
// was but the header's pointer to the first directory, the old first
// directory and the old datasets (which leave no trace), pages and samples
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

        const std::string after = SavedWithIPTC(before, list);
        writeFile(file, after);
        EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
        EXPECT_TRUE(KeptOutsideThePicture(before, after, DirectoryAndValues(before, {33723})));
        EXPECT_EQ(after.find(Dataset(25, "old")), std::string::npos);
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

namespace {

std::string Deflated(const std::string& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 6)
        != Z_OK)
        throw std::runtime_error("zlib cannot compress");
    out.resize(size);
    return out;
}

std::string Inflated(const std::string& z, size_t size)
{
    std::string out(size, '\0');
    uLongf got = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(z.data()),
                   uLong(z.size()))
            != Z_OK
        || got != size)
        throw std::runtime_error("zlib cannot decompress");
    return out;
}

// Adobe's floating-point predictor as its technical note describes it, for
// one row of 32-bit floats: the bytes of every float, most significant
// first, laid out in byte planes, then each byte less the one a pixel
// (stride bytes) before it. Whatever the file's byte order.
std::string FloatPredicted(const std::vector<uint32_t>& row, size_t stride)
{
    const size_t n = row.size();
    std::string planes(4 * n, '\0');
    for (size_t i = 0; i < n; ++i)
        for (size_t b = 0; b < 4; ++b)
            planes[b * n + i] = char(row[i] >> (24 - 8 * b));
    std::string out = planes;
    for (size_t i = stride; i < out.size(); ++i)
        out[i] = char(uint8_t(planes[i]) - uint8_t(planes[i - stride]));
    return out;
}

std::vector<uint32_t> FloatUnpredicted(std::string bytes, size_t stride)
{
    for (size_t i = stride; i < bytes.size(); ++i)
        bytes[i] = char(uint8_t(bytes[i]) + uint8_t(bytes[i - stride]));
    const size_t n = bytes.size() / 4;
    std::vector<uint32_t> row(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t b = 0; b < 4; ++b)
            row[i] |= uint32_t(uint8_t(bytes[b * n + i])) << (24 - 8 * b);
    return row;
}

// A 32-bit float picture (the recipe's size, samples, planes, byte order
// and orientation; SampleOf's values), Deflate with the floating-point
// predictor, written byte by byte as an image editor writes it.
std::string FloatPredictorTiff(const TTiffRecipe& s)
{
    TTiffBytes t(s.BigEndian);
    const uint16_t planes = s.Planar == PLANARCONFIG_SEPARATE ? s.Samples : 1;
    const uint16_t perPlane = planes == 1 ? s.Samples : 1;
    std::vector<uint32_t> offsets, counts;
    for (uint16_t p = 0; p < planes; ++p)
        for (uint32_t top = 0; top < s.Height; top += s.RowsPerStrip) {
            std::string raw;
            for (uint32_t y = top; y < std::min(s.Height, top + s.RowsPerStrip); ++y) {
                std::vector<uint32_t> row;
                for (uint32_t x = 0; x < s.Width; ++x)
                    for (uint16_t c = 0; c < perPlane; ++c)
                        row.push_back(uint32_t(SampleOf(s, x, y, planes == 1 ? c : p)));
                raw += FloatPredicted(row, perPlane);
            }
            const std::string strip = Deflated(raw);
            offsets.push_back(t.Add(strip));
            counts.push_back(uint32_t(strip.size()));
        }
    const std::vector<uint32_t> each(s.Samples, 32), format(s.Samples, SAMPLEFORMAT_IEEEFP);
    const uint32_t strips = uint32_t(offsets.size());
    t.SetFirst(t.Directory({
        {256, 4, 1, t.U32(s.Width)},
        {257, 4, 1, t.U32(s.Height)},
        {258, 3, s.Samples, t.Shorts(each)},
        {259, 3, 1, t.U16(COMPRESSION_ADOBE_DEFLATE)},
        {262, 3, 1, t.U16(s.Samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK)},
        {273, 4, strips, t.Longs(offsets)},
        {274, 3, 1, t.U16(uint32_t(s.Orientation))},
        {277, 3, 1, t.U16(s.Samples)},
        {278, 4, 1, t.U32(s.RowsPerStrip)},
        {279, 4, strips, t.Longs(counts)},
        {284, 3, 1, t.U16(s.Planar)},
        {317, 3, 1, t.U16(PREDICTOR_FLOATINGPOINT)},
        {339, 3, s.Samples, t.Shorts(format)},
    }));
    return t.Bytes;
}

// The samples of a float TIFF with the floating-point predictor decoded
// here, without libtiff: inflated and unpredicted strip by strip.
std::vector<uint32_t> OwnFloatSamples(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        throw std::runtime_error("libtiff cannot open " + path);
    uint32_t width = 0, height = 0, rows = 0;
    uint16_t samples = 1, planar = PLANARCONFIG_CONTIG, predictor = 0, compression = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const std::string file = readFile(path);
    const bool apart = planar == PLANARCONFIG_SEPARATE;
    const size_t perPlane = apart ? 1 : samples, rowBytes = size_t(width) * perPlane * 4;
    rows = std::min(rows, height);
    const uint32_t perPlaneStrips = (height + rows - 1) / rows;
    std::vector<uint32_t> values(size_t(width) * height * samples);
    for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
        const uint32_t plane = strip / perPlaneStrips, top = (strip % perPlaneStrips) * rows;
        const uint32_t count = std::min(rows, height - top);
        const std::string raw = Inflated(
            file.substr(TIFFGetStrileOffset(tif, strip), TIFFGetStrileByteCount(tif, strip)), rowBytes * count);
        for (uint32_t r = 0; r < count; ++r) {
            const std::vector<uint32_t> row = FloatUnpredicted(raw.substr(r * rowBytes, rowBytes), perPlane);
            for (uint32_t x = 0; x < width; ++x)
                for (size_t c = 0; c < perPlane; ++c)
                    values[(size_t(top + r) * width + x) * samples + (apart ? plane : c)] = row[x * perPlane + c];
        }
    }
    TIFFClose(tif);
    if (predictor != PREDICTOR_FLOATINGPOINT || compression != COMPRESSION_ADOBE_DEFLATE)
        throw std::runtime_error("not Deflate with the floating-point predictor: " + path);
    return values;
}

} // namespace

// Float pictures with the floating-point predictor, in Macintosh byte
// order as image editors write them and in Intel order: the fixture is
// made here byte by byte, as libtiff reads it rightly but writes the
// big-endian kind wrong. After a turn every sample is where it belongs
// with its value (1.0 stays 1.0, not 4.6e-41), as libtiff and as the
// predictor's own description read it.
TEST(TiffRewrite, AFloatPictureWithTheFloatingPointPredictorTurnsInEitherByteOrder)
{
    ScratchDir dir;
    for (const bool big : {true, false})
        for (const uint16_t planar : {PLANARCONFIG_CONTIG, PLANARCONFIG_SEPARATE}) {
            TTiffRecipe recipe;
            recipe.Name = std::string(big ? "mm" : "ii") + (planar == PLANARCONFIG_CONTIG ? "-chunky" : "-planes");
            recipe.Width = 13, recipe.Height = 7, recipe.Bits = 32, recipe.SampleFormat = SAMPLEFORMAT_IEEEFP;
            recipe.Compression = COMPRESSION_ADOBE_DEFLATE, recipe.Predictor = PREDICTOR_FLOATINGPOINT;
            recipe.Planar = planar, recipe.BigEndian = big, recipe.RowsPerStrip = 3;
            SCOPED_TRACE(recipe.Name);
            const std::string file = dir.file(recipe.Name + ".tif");
            writeFile(file, FloatPredictorTiff(recipe));
            // The reader the turn relies on reads the fixture as made.
            const TTiffSamples stored = ReadTiffSamples(file);
            for (uint32_t y = 0; y < recipe.Height; ++y)
                for (uint32_t x = 0; x < recipe.Width; ++x)
                    for (uint16_t c = 0; c < recipe.Samples; ++c)
                        ASSERT_EQ(stored.At(x, y, c), SampleOf(recipe, x, y, c)) << x << "," << y << "," << c;
            const QJsonObject tags = ExifToolAll(file);
            for (const bool right : {false, true}) {
                SCOPED_TRACE(right ? "right" : "left");
                const std::string turned = TurnedFile(dir, file, right);
                const TTiffSamples back = ReadTiffSamples(turned);
                EXPECT_TRUE(StandTurned(back, recipe, right));
                const std::vector<uint32_t> own = OwnFloatSamples(turned);
                EXPECT_TRUE(std::equal(own.begin(), own.end(), back.Values.begin(), back.Values.end()))
                    << "the predictor's own reading differs from libtiff's";
                for (const std::string& tag : Keys(ChangedTags(tags, ExifToolAll(turned))))
                    EXPECT_TRUE(kStructureTags.count(tag)) << tag << " changed";
            }
        }
}

// Some writers store a strip byte count larger than the strip (libtiff's
// tiffcp among them; exiftool calls it "Oversized StripByteCounts"). The
// bytes past the strip's end are not the picture's: here the EXIF
// directory's ExposureTime and the start of the maker note lie there, and
// a turn leaves every byte of them as it was.
TEST(TiffRewrite, AnOverlongStripByteCountFreesNoCameraData)
{
    ScratchDir dir;
    TTiffRecipe recipe;
    recipe.Width = 12, recipe.Height = 6, recipe.Samples = 1, recipe.Photometric = PHOTOMETRIC_MINISBLACK;
    recipe.Compression = COMPRESSION_NONE, recipe.Orientation = 6;
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        recipe.BigEndian = big;
        TTiffBytes t(big);
        std::string strip;
        for (uint32_t y = 0; y < recipe.Height; ++y)
            for (uint32_t x = 0; x < recipe.Width; ++x)
                strip += char(SampleOf(recipe, x, y, 0));
        const uint32_t stripAt = t.Add(strip);
        std::string makerNote = "Maker notes of a camera, bytes that no one but the maker can read: ";
        for (int i = 0; i < 40; ++i)
            makerNote += char(0x40 + i);
        // ExposureTime's value and then the maker note follow the strip.
        const uint32_t exif = t.Directory({
            {33434, 5, 1, t.U32(1) + t.U32(60)},
            {37500, 7, uint32_t(makerNote.size()), makerNote},
        });
        const std::string& bytes = t.Bytes;
        const size_t noteAt = bytes.find("Maker notes"), exposureAt = noteAt - 8;
        ASSERT_EQ(exposureAt, stripAt + strip.size());
        t.SetFirst(t.Directory({
            {256, 3, 1, t.U16(recipe.Width)},
            {257, 3, 1, t.U16(recipe.Height)},
            {258, 3, 1, t.U16(8)},
            {259, 3, 1, t.U16(COMPRESSION_NONE)},
            {262, 3, 1, t.U16(PHOTOMETRIC_MINISBLACK)},
            {271, 2, 4, std::string("Cam", 4)},
            {273, 4, 1, t.U32(stripAt)},
            {274, 3, 1, t.U16(6)},
            {277, 3, 1, t.U16(1)},
            {278, 4, 1, t.U32(recipe.Height)},
            {279, 4, 1, t.U32(uint32_t(strip.size()) + 40)},
            {34665, 4, 1, t.U32(exif)},
        }));
        const std::string file = dir.file(std::string("overlong-") + (big ? "mm" : "ii") + ".tif");
        writeFile(file, t.Bytes);
        const auto warnings = [](const std::string& path) {
            std::string out;
            runProgram("exiftool", {"-a", "-validate", "-s3", "-Warning", path}, &out);
            return out;
        };
        ASSERT_NE(warnings(file).find("[minor] Oversized IFD0 StripByteCounts"), std::string::npos);
        const QJsonObject tags = ExifToolAll(file);
        const std::string kept = t.Bytes.substr(exposureAt, 8 + makerNote.size());
        for (const bool right : {false, true}) {
            SCOPED_TRACE(right ? "right" : "left");
            const std::string turned = TurnedFile(dir, file, right);
            EXPECT_EQ(readFile(turned).substr(exposureAt, kept.size()), kept);
            EXPECT_TRUE(StandTurned(ReadTiffSamples(turned), recipe, right));
            const QJsonObject now = ExifToolAll(turned);
            for (const auto& [tag, value] : ChangedTags(tags, now))
                EXPECT_TRUE(kStructureTags.count(tag)) << tag << " changed: " << value;
            EXPECT_EQ(JsonText(now, "ExifIFD:ExposureTime"), "1/60");
            EXPECT_EQ(warnings(turned).find("Oversized"), std::string::npos);
        }
    }
}


// Image editors keep the IPTC datasets twice in a TIFF: in the IPTC entry
// and in the Photoshop block's IPTC resource. A save rewrites both, keeps
// every other resource byte for byte, and leaves no trace of the old
// datasets in the file (a keyword the user removed is not found in it);
// saving again and again does not make the file grow.
TEST(TiffRewrite, SavingIptcDataRewritesThePhotoshopBlocksCopyAndLeavesNoOldDatasets)
{
    ScratchDir dir;
    const std::string oldIptc = Dataset(5, "Old title") + Dataset(25, "secretword") + Dataset(120, "Old caption");
    const std::string other = Resource("8BIM", 0x040B, "http://example.org/") + Resource("MeSa", 0x0BB8, "odd");
    TTiffRecipe recipe;
    recipe.Iptc = oldIptc;
    recipe.Photoshop = Resource("8BIM", 0x03ED, std::string(16, '\x01')) + Resource("8BIM", 0x0404, oldIptc) + other;
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        recipe.BigEndian = big;
        const std::string file = dir.file(std::string("ps-") + (big ? "mm" : "ii") + ".tif");
        WriteTiff(file, recipe);
        AddCameraData(file);
        const std::string before = readFile(file);
        ASSERT_NE(before.find("secretword"), std::string::npos);
        const QJsonObject tags = ExifToolAll(file);
        ASSERT_EQ(JsonText(tags, "IPTC2:Caption-Abstract"), "Old caption");
        std::string block = TiffFieldBytes(file, TIFFTAG_PHOTOSHOP);
        const std::string oldResource = Resource("8BIM", 0x0404, oldIptc);
        ASSERT_NE(block.find(oldResource), std::string::npos);

        TIPTCList list;
        list.Add(2, 5, "Old title");
        list.Add(2, 25, "sea");
        list.Add(2, 120, "Beach");
        const std::string after = SavedWithIPTC(before, list);
        writeFile(file, after);
        EXPECT_EQ(after.find("secretword"), std::string::npos);
        EXPECT_EQ(after.find("Old caption"), std::string::npos);
        EXPECT_TRUE(KeptOutsideThePicture(before, after, DirectoryAndValues(before, {33723, 34377})));
        const QJsonObject now = ExifToolAll(file);
        for (const auto& [tag, value] : ChangedTags(tags, now))
            EXPECT_TRUE(tag.rfind("IPTC:", 0) == 0 || tag.rfind("IPTC2:", 0) == 0 || tag == "File:CurrentIPTCDigest")
                << tag << " changed: " << value;
        for (const char* group : {"IPTC:", "IPTC2:"}) {
            EXPECT_EQ(JsonText(now, (std::string(group) + "Caption-Abstract").c_str()), "Beach");
            EXPECT_EQ(JsonText(now, (std::string(group) + "Keywords").c_str()), "sea");
            EXPECT_EQ(JsonText(now, (std::string(group) + "ObjectName").c_str()), "Old title");
        }
        // Every other resource as it was, in its place.
        block.replace(block.find(oldResource), oldResource.size(),
                      Resource("8BIM", 0x0404, ToString(BuildIIMDatasets(list))));
        EXPECT_EQ(TiffFieldBytes(file, TIFFTAG_PHOTOSHOP), block);

        std::vector<size_t> sizes = {after.size()};
        for (int i = 0; i < 6; ++i) {
            list.SetStringAt(list.IndexOf(2, 120), i % 2 ? "Beach" : "Beach at dawn, long enough to move");
            writeFile(file, SavedWithIPTC(readFile(file), list));
            sizes.push_back(readFile(file).size());
        }
        // Saving the same again gives the same size.
        EXPECT_EQ(sizes[6], sizes[4]) << ::testing::PrintToString(sizes);
        EXPECT_EQ(sizes[5], sizes[3]) << ::testing::PrintToString(sizes);
        EXPECT_EQ(readFile(file).find("Beach at dawn"), std::string::npos);
        EXPECT_EQ(JsonText(ExifToolAll(file), "IPTC2:Caption-Abstract"), "Beach");
    }
}

// XMP may say how the picture stands too (tiff:Orientation, as an
// attribute or as an element): after a turn it says 1 there as in the
// first directory, so readers that take the XMP value do not turn it
// again; the packet keeps its size. An Orientation tag stored as a LONG is
// read and reset as well.
TEST(TiffRewrite, TheXmpOrientationAndALongOrientationTagSayUprightAfterATurn)
{
    ScratchDir dir;
    const auto packet = [](const std::string& description) {
        return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               + description + "\n</rdf:RDF></x:xmpmeta>\n" + std::string(200, ' ') + "\n<?xpacket end='w'?>";
    };
    struct Row {
        const char* name;
        std::string xmp;
        bool longTag;
    };
    const Row rows[] = {
        {"attribute",
         packet("<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
                "xmlns:dc='http://purl.org/dc/elements/1.1/' tiff:Orientation=\"6\" tiff:Make='Cam'/>"),
         false},
        {"element",
         packet("<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>\n"
                " <tiff:Orientation>6</tiff:Orientation>\n <tiff:Make>Cam</tiff:Make>\n</rdf:Description>"),
         false},
        {"long", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTiffRecipe recipe;
        recipe.Orientation = 6, recipe.Xmp = row.xmp;
        const std::string file = dir.file(std::string(row.name) + ".tif");
        WriteTiff(file, recipe);
        if (row.longTag) {
            std::string bytes = readFile(file);
            const size_t ifd = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16;
            for (size_t e = ifd + 2; e + 12 <= bytes.size(); e += 12)
                if (uint8_t(bytes[e]) == 274 - 256 && bytes[e + 1] == 1) {
                    bytes.replace(e + 2, 2, std::string("\x04\0", 2));
                    bytes.replace(e + 8, 4, std::string("\x06\0\0\0", 4));
                    break;
                }
            writeFile(file, bytes);
            ASSERT_EQ(TiffCodec().ReadStoredInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).Orientation, 6);
        }
        const QJsonObject tags = ExifToolAll(file);
        ASSERT_EQ(JsonText(tags, "IFD0:Orientation"), "Rotate 90 CW");
        if (!row.xmp.empty())
            ASSERT_EQ(JsonText(tags, "XMP-tiff:Orientation"), "Rotate 90 CW");
        for (const bool right : {false, true}) {
            SCOPED_TRACE(right ? "right" : "left");
            const std::string turned = TurnedFile(dir, file, right);
            EXPECT_TRUE(StandTurned(ReadTiffSamples(turned), recipe, right));
            const QJsonObject now = ExifToolAll(turned);
            EXPECT_EQ(JsonText(now, "IFD0:Orientation"), "Horizontal (normal)");
            for (const auto& [tag, value] : ChangedTags(tags, now))
                EXPECT_TRUE(kStructureTags.count(tag) || tag == "XMP-tiff:Orientation") << tag << " changed: " << value;
            if (!row.xmp.empty()) {
                EXPECT_EQ(JsonText(now, "XMP-tiff:Orientation"), "Horizontal (normal)");
                EXPECT_EQ(JsonText(now, "XMP-tiff:Make"), "Cam");
                std::string upright = row.xmp;
                upright[upright.find(row.name[0] == 'a' ? "=\"6\"" : ">6<") + 1 + (row.name[0] == 'a')] = '1';
                EXPECT_EQ(TiffFieldBytes(turned, TIFFTAG_XMLPACKET), upright);
            }
        }
    }
}
