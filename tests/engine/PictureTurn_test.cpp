// Turning picture files in place: the direction for every kind of file,
// JPEG pictures turned losslessly only (jpegtran as the oracle), their
// markers kept and their EXIF orientation set upright.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "ImageIO.h"
#include "PictureSamples.h"
#include "PictureTurn.h"
#include "StoredPictures.h"

using namespace testsupport;

namespace {

enum TColour { Red, Green, Blue, White };

// Four quadrants: red top left, green top right, blue bottom left, white
// bottom right. 64 x 48 is whole JPEG blocks, so no edge is trimmed.
TBitmap Quadrants(int32_t w = 64, int32_t h = 48)
{
    static const uint8_t rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    TBitmap b;
    b.Allocate(w, h, 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* colour = rgb[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            std::copy(colour, colour + 3, b.Row(y) + size_t(x) * 3);
        }
    return b;
}

// The quadrant colour nearest to a pixel.
TColour ColourAt(const TBitmap& b, int32_t x, int32_t y)
{
    const uint8_t* p = b.Row(y) + size_t(x) * size_t(b.Channels);
    const int r = p[0] > 127, g = p[1] > 127, bl = p[2] > 127;
    if (r && g && bl)
        return White;
    if (r)
        return Red;
    return g ? Green : Blue;
}

// The colours near the four corners: top left, top right, bottom left,
// bottom right.
std::vector<TColour> Corners(const std::string& file)
{
    TBitmap b;
    TImageIO(b).LoadFromFile(file);
    const int32_t r = b.Width - 5, d = b.Height - 5;
    return {ColourAt(b, 4, 4), ColourAt(b, r, 4), ColourAt(b, 4, d), ColourAt(b, r, d)};
}

TBitmap Decoded(const std::string& file)
{
    TBitmap b;
    TImageIO(b).LoadFromFile(file);
    return b;
}

std::string Jpegtran(const std::string& file, const char* angle)
{
    std::string out;
    const int rc = runProgram("jpegtran", {"-rotate", angle, "-trim", "-copy", "all", file}, &out);
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    return out;
}

// A JPEG of 70 x 50 (incomplete blocks at two edges) unless another size
// is given, with an orientation (6 when not given) in its EXIF, stored as a
// SHORT or as a LONG, and in its XMP, and with search information, written
// by exiftool.
std::string CameraJpeg(const ScratchDir& dir, const std::string& name, int orientation = 6, int32_t width = 70,
                       int32_t height = 50, bool orientationAsLong = false)
{
    const std::string file = dir.file(name);
    WriteJpeg(file, PhotoLike(width, height));
    const std::string tag = std::to_string(orientation);
    if (runProgram("exiftool", {"-q", "-overwrite_original", "-n", "-IFD0:Orientation=" + tag,
                                "-XMP-tiff:Orientation=" + tag, "-Artist=Ann", "-IPTC:Caption-Abstract=Blue sea at noon",
                                "-IPTC:Keywords=sky", "-IPTC:Keywords=sea", file})
        != 0)
        throw std::runtime_error("exiftool failed");
    if (orientationAsLong)
        writeFile(file, WithOrientationAsLong(readFile(file)));
    return file;
}

} // namespace

TEST(PictureTurn, LeftIsCounterClockwiseAndRightClockwiseForEveryKindOfFile)
{
    ScratchDir dir;
    // Counter-clockwise the top right corner comes to the top left;
    // clockwise the bottom left does.
    const std::vector<TColour> left = {Green, White, Red, Blue};
    const std::vector<TColour> right = {Blue, Red, White, Green};
    for (const char* name : {"p.jpg", "p.JPG", "p.jpeg", "p.png", "p.bmp", "p.gif"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        TBitmap quadrants = Quadrants();
        ASSERT_TRUE(TImageIO(quadrants).SaveToFile(file));
        ASSERT_EQ(Corners(file), (std::vector<TColour>{Red, Green, Blue, White}));

        EXPECT_TRUE(TurnPictureFile(file, TTurnDirection::Left));
        TBitmap turned = Decoded(file);
        EXPECT_EQ(turned.Width, 48);
        EXPECT_EQ(turned.Height, 64);
        EXPECT_EQ(Corners(file), left);

        ASSERT_TRUE(TImageIO(quadrants).SaveToFile(file));
        EXPECT_TRUE(TurnPictureFile(file, TTurnDirection::Right));
        EXPECT_EQ(Corners(file), right);
    }
}

// A photo is turned from how it stands. For a JPEG the tag's own turn or
// mirror and the quarter turn are one lossless transform (jpegtran, given
// the same transform, is the oracle for the bytes; ImageMagick's
// -auto-orient then -rotate for how it must stand), written with
// Orientation 1 and every other marker as it was.
TEST(PictureTurn, AJpegIsTurnedLosslesslyFromHowItStandsWithOrientationOne)
{
    ScratchDir dir;
    struct Case {
        int tag;
        TTurnDirection direction;
        std::vector<std::string> jpegtran;  // the one transform it makes
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {1, TTurnDirection::Left, {"-rotate", "270"}},  {1, TTurnDirection::Right, {"-rotate", "90"}},
        {2, TTurnDirection::Left, {"-transpose"}},      {2, TTurnDirection::Right, {"-transverse"}},
        {3, TTurnDirection::Left, {"-rotate", "90"}},   {3, TTurnDirection::Right, {"-rotate", "270"}},
        {4, TTurnDirection::Left, {"-transverse"}},     {4, TTurnDirection::Right, {"-transpose"}},
        {5, TTurnDirection::Left, {"-flip", "vertical"}}, {5, TTurnDirection::Right, {"-flip", "horizontal"}},
        {6, TTurnDirection::Left, none},                {6, TTurnDirection::Right, {"-rotate", "180"}},
        {7, TTurnDirection::Left, {"-flip", "horizontal"}}, {7, TTurnDirection::Right, {"-flip", "vertical"}},
        {8, TTurnDirection::Left, {"-rotate", "180"}},  {8, TTurnDirection::Right, none},
    };
    // 70 x 50 has incomplete blocks at two edges, which are trimmed; 64 x 48
    // has none, so it must stand exactly as the turned view. Some writers
    // store the EXIF tag as a LONG: it stands the picture all the same.
    const struct {
        int32_t width, height;
        bool orientationAsLong;
    } pictures[] = {{70, 50, false}, {64, 48, false}, {64, 48, true}};
    for (const auto& [width, height, orientationAsLong] : pictures)
    for (const Case& c : cases) {
        const bool right = c.direction == TTurnDirection::Right;
        SCOPED_TRACE(std::to_string(width) + (orientationAsLong ? " LONG " : " ") + std::to_string(c.tag)
                     + (right ? " right" : " left"));
        const std::string file = CameraJpeg(dir, "camera.JPG", c.tag, width, height, orientationAsLong);
        std::vector<std::string> args = c.jpegtran;
        args.insert(args.end(), {"-trim", "-copy", "all", file});
        std::string expected;
        const int rc = runProgram("jpegtran", args, &expected);
        ASSERT_TRUE(rc == 0 || rc == 2) << rc;
        const std::string shown = dir.file("shown.ppm");
        ASSERT_EQ(runProgram("convert", {file, "-auto-orient", "-rotate", right ? "90" : "-90", shown}), 0);

        ASSERT_TRUE(TurnPictureFile(file, c.direction));
        const std::string turned = readFile(file);
        // The very compressed data jpegtran makes: not encoded anew.
        EXPECT_EQ(ScanData(turned), ScanData(expected));
        // Every other byte as jpegtran copies it, but for the orientation's
        // digit in EXIF and in XMP.
        ASSERT_EQ(turned.size(), expected.size());
        size_t differing = 0;
        for (size_t i = 0; i < turned.size(); ++i)
            differing += turned[i] != expected[i];
        EXPECT_EQ(differing, c.tag == 1 ? 0u : 2u);

        const QJsonObject tags =
            ExifTool(file, {"-n", "-G1", "-IFD0:Orientation", "-XMP-tiff:Orientation", "-Artist", "-Caption-Abstract",
                            "-Keywords"});
        EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 1);
        EXPECT_EQ(tags.value("XMP-tiff:Orientation").toInt(), 1);
        EXPECT_EQ(JsonText(tags, "IFD0:Artist"), "Ann");
        EXPECT_EQ(JsonText(tags, "IPTC:Caption-Abstract"), "Blue sea at noon");
        EXPECT_EQ(tags.value("IPTC:Keywords").toArray(), QJsonArray({"sky", "sea"}));
        if (width % 16 == 0 && height % 16 == 0) {
            const TBitmap now = Decoded(file), want = Decoded(shown);
            ASSERT_EQ(now.Width, want.Width);
            ASSERT_EQ(now.Height, want.Height);
            EXPECT_LT(MeanDifference(now, want), 2.0);
        }
    }
}

TEST(PictureTurn, LeftThenRightGivesBackThePicture)
{
    ScratchDir dir;
    for (const char* name : {"q.jpg", "q.png"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        TBitmap photo = PhotoLike(64, 48);
        ASSERT_TRUE(TImageIO(photo).SaveToFile(file));
        const TBitmap original = Decoded(file);
        ASSERT_TRUE(TurnPictureFile(file, TTurnDirection::Left));
        ASSERT_TRUE(TurnPictureFile(file, TTurnDirection::Right));
        const TBitmap back = Decoded(file);
        ASSERT_EQ(back.Width, original.Width);
        ASSERT_EQ(back.Height, original.Height);
        // Whole blocks move losslessly: not one sample changes.
        EXPECT_EQ(MeanDifference(back, original), 0.0);
    }
}

// Turning many pictures at once, the user must learn which one is damaged.
TEST(PictureTurn, APictureThatCannotBeReadIsNamedInTheError)
{
    ScratchDir dir;
    for (const DamagedPicture& row : MakeDamagedPictures(dir.file(""))) {
        const std::string before = readFile(row.Path);
        try {
            TurnPictureFile(row.Path, TTurnDirection::Left);
            ADD_FAILURE() << row.Path;
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message().rfind(row.Message, 0), 0u) << e.Message();
        }
        EXPECT_EQ(readFile(row.Path), before);
    }
}

TEST(PictureTurn, AFileThatCannotBeReadOrWrittenStaysAsItWas)
{
    ScratchDir dir;
    const std::string damaged = dir.file("damaged.jpg");
    writeFile(damaged, "\xFF\xD8\xFF\xE0 not a picture");
    EXPECT_THROW(TurnPictureFile(damaged, TTurnDirection::Left), Exception);
    EXPECT_EQ(readFile(damaged), "\xFF\xD8\xFF\xE0 not a picture");
    EXPECT_THROW(TurnPictureFile(dir.file("missing.png"), TTurnDirection::Left), Exception);

    // A Targa picture can be read here but not written: left alone.
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0x20};
    tga += std::string(4 * 2 * 3, '\x40');
    const std::string targa = dir.file("t.tga");
    writeFile(targa, tga);
    std::string why;
    EXPECT_FALSE(TurnPictureFile(targa, TTurnDirection::Left, &why));
    EXPECT_EQ(why, "t.tga: TGA pictures cannot be written by this program");
    EXPECT_EQ(readFile(targa), tga);

    // A file that cannot be written whole keeps its old content.
    const std::string big = dir.file("big.jpg");
    WriteJpeg(big, PhotoLike(256, 192));
    const std::string bigBytes = readFile(big);
    {
        FileSizeLimit limit(bigBytes.size() / 2);
        EXPECT_THROW(TurnPictureFile(big, TTurnDirection::Left), Exception);
    }
    EXPECT_EQ(readFile(big), bigBytes);
}

// Our writers store one frame or page of 8-bit samples, and some keep no
// transparency: a picture they cannot store whole is left byte for byte,
// and the answer says why.
TEST(PictureTurn, APictureItsWriterCannotKeepWholeIsLeftAsItWas)
{
    ScratchDir dir;
    for (const TUnkeptPicture& picture : MakeUnkeptPictures(dir.path())) {
        SCOPED_TRACE(picture.Path);
        const std::string before = readFile(picture.Path);
        for (const TTurnDirection direction : {TTurnDirection::Left, TTurnDirection::Right}) {
            std::string why;
            EXPECT_FALSE(TurnPictureFile(picture.Path, direction, &why));
            EXPECT_EQ(why, picture.TurnLine);
            EXPECT_EQ(readFile(picture.Path), before);
        }
    }
}

// Downloads often carry the wrong extension. A picture is rewritten as
// what it holds: a JPEG named .png is turned losslessly and stays a JPEG
// with its EXIF and IPTC, instead of becoming a PNG four times larger
// without them; a PNG named .jpg stays a PNG.
TEST(PictureTurn, APictureIsTurnedAsWhatItHoldsWhateverItsName)
{
    ScratchDir dir;
    const std::string jpeg = dir.file("download.png");
    ASSERT_EQ(::rename(CameraJpeg(dir, "download.jpg", 1).c_str(), jpeg.c_str()), 0);
    std::string expected;
    ASSERT_EQ(runProgram("jpegtran", {"-rotate", "90", "-trim", "-copy", "all", jpeg}, &expected), 0);
    ASSERT_TRUE(TurnPictureFile(jpeg, TTurnDirection::Right));
    EXPECT_EQ(readFile(jpeg), expected);
    const QJsonObject tags = ExifTool(jpeg, {"-FileType", "-Artist", "-Caption-Abstract"});
    EXPECT_EQ(JsonText(tags, "FileType"), "JPEG");
    EXPECT_EQ(JsonText(tags, "Artist"), "Ann");
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "Blue sea at noon");

    const std::string png = dir.file("named.jpg");
    TBitmap quadrants = Quadrants();
    writeFile(png, ToString(TImageIO(quadrants).SaveToBuffer(TImageFileType::PNG)));
    ASSERT_TRUE(TurnPictureFile(png, TTurnDirection::Right));
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(Corners(png), (std::vector<TColour>{Blue, Red, White, Green}));
}

namespace {

std::string PreviewImage(const std::string& file)
{
    std::string out;
    runProgram("exiftool", {"-a", "-b", "-MPImage2:PreviewImage", file}, &out);
    return out;
}

} // namespace

// A motion photo keeps its video after the picture, turned left and right;
// the picture is turned as jpegtran turns it. Stray bytes between two of
// its segments, which the decoder passes over (jpegtran leaves them out),
// do not hide where the picture ends. exiftool sees the same tags but the
// picture's size (and its warning about the stray bytes).
TEST(PictureTurn, AMotionPhotoKeepsItsVideo)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string file = dir.file("motion.jpg");
    WriteJpeg(file, PhotoLike(70, 50));
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-XMP-GCamera:MicroVideo=1",
                                      "-XMP-GCamera:MicroVideoOffset=300000", file}),
              0);
    const std::string plain = readFile(file);
    const std::string video = VideoLike(300000);
    const std::vector<std::string> allowed = {"File:ImageWidth", "File:ImageHeight", "Composite:ImageSize",
                                              "Composite:Megapixels", "ExifTool:Warning"};
    const std::pair<const char*, std::string> pictures[] = {
        {"plain", plain},
        {"stray bytes between two segments", WithBytesBeforeSegment(plain, 0xDB, "\x12\x34\x56\x78")},
    };
    for (const auto& [kind, picture] : pictures)
    for (const auto& [direction, angle] : {std::pair{TTurnDirection::Left, "270"}, std::pair{TTurnDirection::Right, "90"}}) {
        SCOPED_TRACE(std::string(kind) + " " + angle);
        writeFile(file, picture);
        const std::string expected = Jpegtran(file, angle);
        writeFile(file, picture + video);
        const QJsonObject before = ExifToolAll(file);
        std::string why;
        ASSERT_TRUE(TurnPictureFile(file, direction, &why)) << why;
        const std::string turned = readFile(file);
        ASSERT_EQ(turned.size(), expected.size() + video.size());
        EXPECT_TRUE(turned.substr(0, expected.size()) == expected);
        EXPECT_TRUE(turned.substr(expected.size()) == video);
        const QJsonObject after = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(before, after)))
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), tag), allowed.end()) << tag << " changed";
        EXPECT_EQ(JsonText(after, "XMP-GCamera:MicroVideoOffset"), "300000");
        EXPECT_EQ(JsonText(after, "ExifTool:Warning"), "");
    }
}

// A camera's multi-picture file keeps its second picture where its index,
// corrected, locates it for readers, stray bytes between two of its
// segments or not.
TEST(PictureTurn, AMultiPictureFileKeepsItsFurtherPictures)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    // Whole blocks: turned back, the picture is the very one.
    const std::string plain = readFile(CameraJpeg(dir, "first.jpg", 1, 64, 48));
    WriteJpeg(dir.file("second.jpg"), PhotoLike(32, 24));
    const std::string second = readFile(dir.file("second.jpg"));
    const std::string file = dir.file("camera.jpg");
    for (const std::string& first : {plain, WithBytesBeforeSegment(plain, 0xDB, "\x12\x34\x56\x78")}) {
        SCOPED_TRACE(first.size() == plain.size() ? "plain" : "stray bytes");
        const MultiPicture m = MakeMultiPicture(first, {second});
        writeFile(file, m.Bytes);
        ASSERT_EQ(PreviewImage(file), second);
        const std::string expected = Jpegtran(file, "270");

        std::string why;
        ASSERT_TRUE(TurnPictureFile(file, TTurnDirection::Left, &why)) << why;
        const std::string turned = readFile(file);
        ASSERT_EQ(turned.size(), expected.size() + second.size());
        EXPECT_EQ(ScanData(turned.substr(0, expected.size())), ScanData(expected));
        EXPECT_EQ(PreviewImage(file), second);
        const QJsonObject tags = ExifTool(file, {"-MPImage1:MPImageLength", "-Artist", "-Caption-Abstract"});
        EXPECT_EQ(JsonText(tags, "MPImageLength"), std::to_string(expected.size()));
        EXPECT_EQ(JsonText(tags, "Artist"), "Ann");
        EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "Blue sea at noon");
        // Back again: the file as it was (the stray bytes left out, as
        // jpegtran leaves them out), the second picture still found.
        ASSERT_TRUE(TurnPictureFile(file, TTurnDirection::Right));
        EXPECT_TRUE(readFile(file) == MakeMultiPicture(plain, {second}).Bytes);
        EXPECT_EQ(PreviewImage(file), second);
    }
}

// What follows a picture that the turn could not keep leaves the file byte
// for byte, with the line that says why: an index that would no longer
// locate the further pictures, or a picture whose end the decoder and the
// walk of its segments do not agree on (a stray marker in its data that
// the decoder drops), so that its video cannot be told from it.
TEST(PictureTurn, AFileWhoseFurtherPicturesWouldBeLostIsLeftAsItWas)
{
    ScratchDir dir;
    const std::string first = readFile(CameraJpeg(dir, "first.jpg", 6));
    WriteJpeg(dir.file("second.jpg"), PhotoLike(32, 24));
    const std::string damagedIndex =
        "camera.jpg holds further pictures whose index is damaged; turning it would lose them";
    const auto furtherAt = [&](uint32_t offset) {
        MultiPicture m = MakeMultiPicture(first, {readFile(dir.file("second.jpg"))});
        m.SetEntry(1, 8, offset);
        return m.Bytes;
    };
    struct TRow {
        const char* what;
        std::string bytes;
        std::string line;
    };
    std::vector<TRow> rows = {
        {"a further picture inside the first", furtherAt(16), damagedIndex},
        {"a further picture before the file", furtherAt(0xFFFFFF00u), damagedIndex},
    };
    // Restart intervals come from cjpeg.
    if (haveProgram("cjpeg")) {
        const std::string restarts = readFile(CjpegFile(dir, "restarts", PhotoLike(64, 48), {"-restart", "1"}));
        rows.push_back({"a motion photo whose end is not agreed on", WithStrayMarkerInInterval(restarts) + VideoLike(40000),
                        "camera.jpg: where its picture ends cannot be found; turning it could lose what follows the "
                        "picture (a video or further pictures)"});
    }
    const std::string file = dir.file("camera.jpg");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(file, row.bytes);
        for (const TTurnDirection direction : {TTurnDirection::Left, TTurnDirection::Right}) {
            std::string why;
            EXPECT_FALSE(TurnPictureFile(file, direction, &why));
            EXPECT_EQ(why, row.line);
            EXPECT_TRUE(readFile(file) == row.bytes);
        }
    }
}

// A PNG or a TIFF from other programs is turned as stored: 16-bit samples,
// alpha and extra channels turn with the colours, a TIFF from how its
// Orientation tag stands it, and everything else the file holds (camera
// data, GPS, XMP, the colour profile, texts, the resolution traded with the
// sides) stays: exiftool sees the same tags but the picture's structure.
TEST(PictureTurn, APngOrTiffIsTurnedWithAllItHolds)
{
    if (!haveProgram("convert") || !haveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    ScratchDir dir;
    struct Row {
        std::string name;
        TTurnDirection direction;
        std::vector<std::string> allowed;  // the tags that may change
    };
    const std::vector<std::string> png = {"PNG:ImageWidth", "PNG:ImageHeight", "PNG-pHYs:PixelsPerUnitX",
                                          "PNG-pHYs:PixelsPerUnitY", "Composite:ImageSize"};
    const std::vector<std::string> tiff = {"IFD0:ImageWidth", "IFD0:ImageHeight", "IFD0:StripOffsets",
                                           "IFD0:StripByteCounts", "IFD0:RowsPerStrip", "IFD0:TileWidth",
                                           "IFD0:TileLength", "IFD0:TileOffsets", "IFD0:TileByteCounts",
                                           "IFD0:Orientation", "IFD0:XResolution", "IFD0:YResolution",
                                           "Composite:ImageSize"};
    const Row rows[] = {
        {"rgb8.png", TTurnDirection::Left, png},
        {"rgba16.png", TTurnDirection::Right, png},
        {"rgb8.tif", TTurnDirection::Right, tiff},
        {"rgba-extra16-tiles.tif", TTurnDirection::Left, tiff},
        {"transposed.tif", TTurnDirection::Right, tiff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = dir.file(row.name);
        const bool right = row.direction == TTurnDirection::Right;
        if (row.name == "rgb8.png" || row.name == "rgba16.png") {
            RunPeer("convert", {"-size", "13x7", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w",
                                "+channel", "-density", "300x150", "-units", "PixelsPerInch", "-depth",
                                row.name == "rgb8.png" ? "8" : "16",
                                (row.name == "rgb8.png" ? "PNG24:" : "PNG64:") + file});
            RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-PNG:Title=Sea", "-XMP:Creator=Ann",
                                 "-EXIF:Artist=Ann", file});
        } else {
            TTiffRecipe recipe;
            recipe.Compression = COMPRESSION_LZW;
            if (row.name == "rgba-extra16-tiles.tif") {
                recipe.Bits = 16, recipe.Samples = 5, recipe.Extra = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
                recipe.Tile = 16, recipe.Orientation = 6;
            }
            if (row.name == "transposed.tif")
                recipe.Orientation = 5;
            WriteTiff(file, recipe);
        }
        AddCameraData(file);
        const QJsonObject before = ExifToolAll(file);
        const std::string shown = MagickSamples(file, {"-auto-orient", "-rotate", right ? "90" : "-90"});

        std::string why;
        ASSERT_TRUE(TurnPictureFile(file, row.direction, &why)) << why;
        EXPECT_TRUE(MagickSamples(file) == shown);
        const QJsonObject after = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(before, after)))
            EXPECT_NE(std::find(row.allowed.begin(), row.allowed.end(), tag), row.allowed.end()) << tag << " changed";
        for (const char* tag : {"IFD0:Make", "ExifIFD:ExposureTime", "GPS:GPSLatitude", "XMP-dc:Creator", "IFD0:Artist",
                                "IFD0:Copyright", "ICC_Profile:ProfileCopyright"})
            EXPECT_EQ(after.value(tag), before.value(tag)) << tag;
        if (row.name.find(".tif") != std::string::npos) {
            EXPECT_EQ(JsonText(after, "IFD0:Orientation"), "Horizontal (normal)");
        }
    }
}

// What cannot be turned as stored is left byte for byte, with the line
// that says what stands in the way: a compression not written here, YCbCr
// colours stored for blocks of pixels, pixels of 12 bits. (A JPEG-
// compressed TIFF and a BigTIFF are among MakeUnkeptPictures.)
TEST(PictureTurn, ATiffThatCannotBeTurnedAsStoredIsLeftWithItsLine)
{
    ScratchDir dir;
    struct Row {
        std::string name;
        std::function<void(TTiffRecipe&)> change;
        std::string line;
    };
    const Row rows[] = {
        {"lzma.tif", [](TTiffRecipe& s) { s.Compression = COMPRESSION_LZMA; },
         "lzma.tif is compressed as LZMA, which this program cannot write; turning it would change its compression"},
        {"ycbcr.tif",
         [](TTiffRecipe& s) {
             s.Photometric = PHOTOMETRIC_YCBCR, s.Compression = COMPRESSION_NONE, s.Subsampling = 2;
             s.Width = 16, s.Height = 8;
         },
         "ycbcr.tif has subsampled YCbCr colours; turning it would resample them"},
        {"grey12.tif",
         [](TTiffRecipe& s) {
             s.Bits = 12, s.Samples = 1, s.Photometric = PHOTOMETRIC_MINISBLACK, s.Compression = COMPRESSION_NONE;
         },
         "grey12.tif stores its pixels in units of 12 bits, which this program cannot turn as stored"},
        // Photoshop would open the layers, unturned, and a raw converter
        // the picture in the sub-directory.
        {"layers.tif", [](TTiffRecipe& s) { s.Layers = "Adobe Photoshop Document Data Block" + std::string(40, '\0'); },
         "layers.tif holds Photoshop layers; turning it would leave them as they were"},
        {"preview.tif", [](TTiffRecipe& s) { s.Preview = true; },
         "preview.tif holds further pictures of it (previews or a raw picture); turning it would leave them as they "
         "were"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTiffRecipe recipe;
        row.change(recipe);
        const std::string file = dir.file(row.name);
        WriteTiff(file, recipe);
        const std::string before = readFile(file);
        std::string why;
        EXPECT_FALSE(TurnPictureFile(file, TTurnDirection::Right, &why));
        EXPECT_EQ(why, row.line);
        EXPECT_EQ(readFile(file), before);
    }
}

// A GIF is turned as stored: its comment and XMP packet stay (exiftool
// sees the same tags but the sides), its colour table stays byte for byte,
// and the whole logical screen turns as ImageMagick turns it. Rewritten
// through the writer, the first would lose its blocks and have its table
// chosen anew; the second, 256 colours on part of a larger screen, would
// lose colours to the transparency around it.
TEST(PictureTurn, AGifIsTurnedWithItsBlocksAndColours)
{
    if (!haveProgram("convert") || !haveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    ScratchDir dir;
    const std::string transparent = dir.file("transparent.gif");
    writeFile(transparent, ToString(GifCodec().Encode(FullPaletteBitmap(17, 16), {})));
    const std::string offset = dir.file("offset.gif");
    WritePnm(dir.file("offset.ppm"), Colours256(), false);
    RunPeer("convert", {dir.file("offset.ppm"), "-repage", "40x30+7+5", offset});
    for (const auto& [file, direction] :
         {std::pair{transparent, TTurnDirection::Left}, std::pair{offset, TTurnDirection::Right}}) {
        SCOPED_TRACE(file);
        RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-Comment=Quay at dawn", "-XMP:Creator=Ann", file});
        const std::string before = readFile(file);
        const QJsonObject tags = ExifToolAll(file);
        const bool right = direction == TTurnDirection::Right;
        const std::string shown = MagickSamples(file, {"-coalesce", "-rotate", right ? "90" : "-90"});

        std::string why;
        ASSERT_TRUE(TurnPictureFile(file, direction, &why)) << why;
        EXPECT_TRUE(MagickSamples(file, {"-coalesce"}) == shown);
        EXPECT_TRUE(GifParts(readFile(file)).Table == GifParts(before).Table);
        const QJsonObject after = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(tags, after)))
            EXPECT_TRUE(tag == "GIF:ImageWidth" || tag == "GIF:ImageHeight" || tag == "Composite:ImageSize")
                << tag << " changed";
        EXPECT_EQ(JsonText(after, "File:Comment"), "Quay at dawn");
        EXPECT_EQ(JsonText(after, "XMP-dc:Creator"), "Ann");
    }
}
