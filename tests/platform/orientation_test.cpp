// Pictures stand as their Orientation tag says: the JPEG EXIF tag (a SHORT
// or a LONG) and the TIFF tag, all eight values, for full and scaled
// decodes and for the sizes read from headers. ImageMagick's -auto-orient
// is the oracle.

#include <gtest/gtest.h>

#include "ImageIO.h"
#include "ImagingTestSupport.h"
#include "Orientation.h"
#include "PackedRows.h"
#include "PictureSamples.h"
#include "Rotate.h"

using namespace testsupport;
using namespace imagingtest;

namespace {

void Tag(const std::string& file, int orientation)
{
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-n",
                                      "-IFD0:Orientation=" + std::to_string(orientation), file}),
              0);
}

struct TLoaded {
    TBitmap Bitmap;
    TPictureInfo Info;
};

TLoaded Load(const std::string& file, const TDecodeRequest& request = {})
{
    TLoaded l;
    TImageIO io(l.Bitmap);
    io.LoadFromFile(file, request);
    l.Info = io.Params();
    return l;
}

} // namespace

TEST(PictureOrientation, EveryTagStandsThePictureAsOtherViewersShowIt)
{
    REQUIRE_MAGICK();
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    // 48 x 32: whole JPEG blocks, and no two corners alike.
    const TBitmap picture = TestBitmap(48, 32, 3);
    const std::string png = WriteSource(dir, picture, "source.png");
    struct Kind {
        const char* name;
        std::vector<std::string> convert;  // how ImageMagick makes it from the PNG
        bool orientationAsLong = false;
    };
    const Kind kinds[] = {
        {"photo.jpg", {}},
        // The EXIF tag stored as a LONG, as some writers store it.
        {"long.jpg", {}, true},
        {"scan.tif", {}},
        // 16 bits a sample: read through libtiff's RGBA interface.
        {"deep.tif", {"-depth", "16"}},
        // Tiles: the same.
        {"tiled.tif", {"-define", "tiff:tile-geometry=16x16"}},
    };
    for (const Kind& kind : kinds) {
        for (int tag = 1; tag <= 8; ++tag) {
            SCOPED_TRACE(std::string(kind.name) + " tagged " + std::to_string(tag));
            const std::string file = dir.file(kind.name);
            std::vector<std::string> args = {png};
            args.insert(args.end(), kind.convert.begin(), kind.convert.end());
            args.push_back(file);
            Magick(args);
            Tag(file, tag);
            if (kind.orientationAsLong)
                writeFile(file, WithOrientationAsLong(readFile(file)));
            const bool turned = tag >= 5;
            const int32_t w = turned ? 32 : 48, h = turned ? 48 : 32;

            const TLoaded full = Load(file);
            EXPECT_EQ(full.Info.Orientation, tag);
            EXPECT_EQ(full.Bitmap.Width, w);
            EXPECT_EQ(full.Bitmap.Height, h);
            EXPECT_EQ(full.Info.Width, w);
            EXPECT_EQ(full.Info.Height, h);
            EXPECT_LE(MaxDifference(ToRGBA(full.Bitmap), MagickRGBA(file)), 1);

            TBitmap unused;
            TImageIO header(unused);
            header.ReadInfoFromFile(file);
            EXPECT_EQ(header.Params().Width, w);
            EXPECT_EQ(header.Params().Height, h);

            // A scaled decode covers the size asked for as the picture
            // stands: a third of it each way, which 3/8 covers but 2/8
            // does not.
            if (std::string(kind.name).find(".jpg") != std::string::npos) {
                const TLoaded scaled = Load(file, TDecodeRequest{w / 3 + 1, h / 3 + 1});
                EXPECT_EQ(scaled.Bitmap.Width, w * 3 / 8);
                EXPECT_EQ(scaled.Bitmap.Height, h * 3 / 8);
                EXPECT_EQ(scaled.Info.Width, w);
            }
        }
    }
}

// A tag that no camera writes is taken as upright, as other viewers take it.
TEST(PictureOrientation, AValueOutsideTheEightIsUpright)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string file = dir.file("odd.jpg");
    WriteJpeg(file, TestBitmap(48, 32, 3));
    for (int tag : {0, 9, 65535}) {
        Tag(file, tag);
        const TLoaded l = Load(file);
        EXPECT_EQ(l.Bitmap.Width, 48) << tag;
        EXPECT_EQ(l.Info.Orientation, 1) << tag;
    }
}

// A turn of a tagged picture stores the tag's orientation followed by the
// turn as one tag, so Then must move pixels as the two moves one after the
// other do, for all 64 pairs: a mirror second turns the other way round the
// quarters before it. Both pixel movers take part, on a picture wider than
// high whose pixels all differ.
TEST(PictureOrientation, OneAfterTheOtherMovesPixelsAsBothInTurn)
{
    constexpr uint32_t kWidth = 3, kHeight = 2;
    TBitmap bitmap;
    bitmap.Allocate(kWidth, kHeight, 3);
    TPackedRows rows;
    rows.Width = kWidth;
    rows.Height = kHeight;
    rows.PixelBits = 8;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
        bitmap.Pixels[i * 3] = uint8_t(i + 1);
        rows.Bytes.push_back(uint8_t(i + 1));
    }
    const auto asBitmap = [](TBitmap b, TOrientation o) {
        OrientBitmap(b, o);
        return b;
    };
    for (int first = 1; first <= 8; ++first)
        for (int second = 1; second <= 8; ++second) {
            SCOPED_TRACE("tag " + std::to_string(first) + " then tag " + std::to_string(second));
            const TOrientation a = TOrientation::FromTag(first), b = TOrientation::FromTag(second);
            const TBitmap oneByOne = asBitmap(asBitmap(bitmap, a), b);
            const TBitmap together = asBitmap(bitmap, a.Then(b));
            EXPECT_EQ(together.Width, oneByOne.Width);
            EXPECT_EQ(together.Height, oneByOne.Height);
            EXPECT_TRUE(together.Pixels == std::vector<uint8_t>(oneByOne.Pixels));
            EXPECT_EQ(OrientPackedRows(rows, a.Then(b)).Bytes, OrientPackedRows(OrientPackedRows(rows, a), b).Bytes);
        }
}
