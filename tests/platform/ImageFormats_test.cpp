// The reader of a picture is chosen by its content where the content has a
// signature, and by the extension only where it has none.
#include <gtest/gtest.h>

#include <map>

#include "ImageIO.h"
#include "ImagingTestSupport.h"
#include "PictureSamples.h"

using namespace imagingtest;

namespace {

const char* TypeName(TImageFileType type) { return type == TImageFileType::Unknown ? "Unknown" : CodecFor(type).Name(); }

// A true-colour Targa of 2 x 1 pixels: its header begins like a cursor's.
std::string TinyTga()
{
    std::string b = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x18\x20", 18);
    return b + std::string("\x10\x20\x30\x40\x50\x60", 6);
}

} // namespace

TEST(ImageFormats, TheContentChoosesTheReaderWhereItHasASignature)
{
    const TBitmap rgb = TestBitmap(9, 7, 3);
    const auto encoded = [&rgb](const TImageCodec& codec) { return AsString(codec.Encode(rgb, TPictureMeta{})); };
    const std::string jpeg = encoded(JpegCodec()), png = encoded(PngCodec());
    const struct {
        const char* name;
        std::string bytes;
        TImageFileType type;
    } cases[] = {
        {"photo", jpeg, TImageFileType::JPEG},
        {"download.jpg", png, TImageFileType::PNG},
        {"x.tga", png, TImageFileType::PNG},
        {"x.png", encoded(TiffCodec()), TImageFileType::TIFF},
        {"x.jpg", encoded(GifCodec()), TImageFileType::GIF},
        {"x.jpg", encoded(BmpCodec()), TImageFileType::BMP},
        {"x.bmp", encoded(PcxCodec()), TImageFileType::PCX},
        {"x", encoded(PnmCodec()), TImageFileType::PNM},
        {"x.j2k", encoded(Jp2Codec()), TImageFileType::JP2},
        {"x.jp2", encoded(J2kCodec()), TImageFileType::J2K},
        // Without a signature the extension decides.
        {"x.tga", TinyTga(), TImageFileType::TGA},
        {"x.fax", std::string("\0\x01\x80\0", 4), TImageFileType::FAX},
        {"x", TinyTga(), TImageFileType::Unknown},
        {"x.PNG", "not a picture", TImageFileType::PNG},
        {"x.jpg", "", TImageFileType::JPEG},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TypeName(FileTypeOfPicture(c.name, Data(c.bytes), c.bytes.size())), TypeName(c.type)) << c.name;
}

TEST(ImageFormats, FilesLoadWhateverTheirName)
{
    testsupport::ScratchDir dir;
    const TBitmap rgb = TestBitmap(9, 7, 3);
    testsupport::writeFile(dir.file("photo"), AsString(JpegCodec().Encode(rgb, TPictureMeta{})));
    testsupport::writeFile(dir.file("download.jpg"), AsString(PngCodec().Encode(rgb, TPictureMeta{})));
    testsupport::writeFile(dir.file("picture.tga"), TinyTga());
    for (const char* name : {"photo", "download.jpg", "picture.tga"}) {
        TBitmap bitmap;
        TImageIO io(bitmap);
        io.LoadFromFile(dir.file(name));
        EXPECT_FALSE(bitmap.Empty()) << name;
        io.ReadInfoFromFile(dir.file(name));
        EXPECT_GT(io.Params().Width, 0) << name;
    }
    EXPECT_EQ(FileTypeOfFile(dir.file("photo")), TImageFileType::JPEG);
    EXPECT_EQ(FileTypeOfFile(dir.file("download.jpg")), TImageFileType::PNG);
    // A file that cannot be read goes by its name.
    EXPECT_EQ(FileTypeOfFile(dir.file("missing.gif")), TImageFileType::GIF);
}

// How many frames or pages a file holds, how deep its samples are and
// whether its colours are inks, for the writers store one frame of 8-bit
// RGB samples: read from the facts alone
// and with the picture, and from ImageMagick's pictures too.
TEST(ImageFormats, FramesPagesAndSampleBitsAreRead)
{
    struct TFacts {
        int32_t Frames = 1, Pages = 1, SampleBits = 8;
        bool Cmyk = false;
    };
    const std::map<std::string, TFacts> expected = {
        {"deep.png", {1, 1, 16}}, {"moving.png", {3, 1, 8}}, {"deep.pgm", {1, 1, 16}}, {"glass.pcx", {1, 1, 8}}, {"ten.pgm", {1, 1, 10}},
        {"moving.gif", {3, 1, 8}}, {"pages.tif", {1, 3, 8}}, {"deep.tif", {1, 1, 16}}, {"inks.tif", {1, 1, 8, true}},
        {"twice.png", {2, 1, 8}}, {"twice.gif", {2, 1, 8}},
        {"inks.jpg", {1, 1, 8, true}},
    };
    testsupport::ScratchDir dir;
    std::vector<testsupport::TUnkeptPicture> pictures = testsupport::MakeUnkeptPictures(dir.path());
    // Our own writers' pictures are one frame of 8-bit samples.
    for (const char* name : {"one.png", "one.gif", "one.tif", "one.ppm", "one.jp2", "one.bmp"}) {
        testsupport::writeFile(dir.file(name),
                               AsString(CodecFor(FileTypeOfPath(name)).Encode(TestBitmap(9, 7, 3), TPictureMeta{})));
        pictures.push_back({dir.file(name), "", ""});
    }
    if (HaveMagick()) {
        Magick({"-size", "12x8", "xc:red", "-colorspace", "CMYK", dir.file("inks.jpg")});
        pictures.push_back({dir.file("inks.jpg"), "", ""});
    }
    // A grey map of 10-bit samples.
    testsupport::writeFile(dir.file("ten.pgm"), std::string("P5\n2 1\n1023\n\x03\xFF\x01\x00", 16));
    pictures.push_back({dir.file("ten.pgm"), "", ""});
    for (const testsupport::TUnkeptPicture& p : pictures) {
        const std::string name = ExtractFileName(p.Path);
        SCOPED_TRACE(name);
        const auto it = expected.find(name);
        const TFacts facts = it == expected.end() ? TFacts{} : it->second;
        TBitmap bitmap;
        TImageIO io(bitmap);
        for (const bool load : {false, true}) {
            if (load)
                io.LoadFromFile(p.Path);
            else
                io.ReadInfoFromFile(p.Path);
            EXPECT_EQ(io.Params().Frames, facts.Frames);
            EXPECT_EQ(io.Params().Pages, facts.Pages);
            EXPECT_EQ(io.Params().SampleBits, facts.SampleBits);
            EXPECT_EQ(io.Params().Cmyk, facts.Cmyk);
        }
        EXPECT_FALSE(bitmap.Empty());
    }
}
