// Every rewrite of a user's picture is read back and compared with what it
// meant before it replaces the file. A result spoilt between the writer
// and the file (a wrong sample, a lost byte) leaves the file byte for byte
// as it was, with a line that names it.

#include <gtest/gtest.h>

#include <functional>

#include "GifRewrite.h"
#include "ImageIO.h"
#include "PictureRewrite.h"
#include "PictureSamples.h"
#include "PictureTurn.h"
#include "PngRewrite.h"
#include "SearchInfo.h"
#include "StoredPictures.h"
#include "TiffRewrite.h"

using namespace testsupport;

namespace {

// Puts a tamper between every rewrite and its proof for one test.
class TTamper {
public:
    explicit TTamper(std::function<void(std::vector<uint8_t>&)> tamper)
    {
        RewriteTamperForTesting() = std::move(tamper);
    }
    ~TTamper() { RewriteTamperForTesting() = nullptr; }
    TTamper(const TTamper&) = delete;
    TTamper& operator=(const TTamper&) = delete;
};

// Replaces the first occurrence of what by the same number of other bytes.
void ChangeText(std::vector<uint8_t>& bytes, const std::string& what, const std::string& into)
{
    const std::string s = ToString(bytes);
    const size_t at = s.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    std::copy(into.begin(), into.end(), bytes.begin() + long(at));
}

enum class TAction { TurnLeft, SaveInfo };

struct TCase {
    const char* What;
    const char* Name;
    TAction Action;
    // Makes the picture file.
    std::function<void(const std::string& file)> Make;
    // Spoils the rewritten bytes.
    std::function<void(std::vector<uint8_t>&)> Spoil;
};

void SaveBitmap(const std::string& file, TBitmap bitmap)
{
    ASSERT_TRUE(TImageIO(bitmap).SaveToFile(file));
}

// A BMP's samples start where its header's offset says.
void SpoilFirstBmpSample(std::vector<uint8_t>& bmp)
{
    const size_t at = size_t(bmp[10]) | size_t(bmp[11]) << 8 | size_t(bmp[12]) << 16 | size_t(bmp[13]) << 24;
    bmp.at(at) ^= 0x40;
}

// Replaces the first occurrence of what after the first occurrence of
// marker by the same number of other bytes.
void ChangeTextAfter(std::vector<uint8_t>& bytes, const std::string& marker, const std::string& what,
                     const std::string& into)
{
    const std::string s = ToString(bytes);
    const size_t from = s.find(marker);
    ASSERT_NE(from, std::string::npos) << marker;
    const size_t at = s.find(what, from);
    ASSERT_NE(at, std::string::npos) << what;
    std::copy(into.begin(), into.end(), bytes.begin() + long(at));
}

void MakeTiff(const std::string& file, uint16_t compression, const std::string& photoshop = "")
{
    TTiffRecipe recipe;
    recipe.Compression = compression;
    recipe.Orientation = 6;
    recipe.Photoshop = photoshop;
    WriteTiff(file, recipe);
    AddCameraData(file);
}

// A TIFF's first strip starts where its first directory says.
void SpoilFirstTiffSample(std::vector<uint8_t>& tiff)
{
    ScratchDir dir;
    const std::string file = dir.file("spoilt.tif");
    writeFile(file, ToString(tiff));
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    ASSERT_TRUE(tif);
    const uint64_t at = TIFFGetStrileOffset(tif, 0);
    TIFFClose(tif);
    tiff.at(at) ^= 0x40;
}

// A Photoshop block whose IPTC resource holds a caption, beside a URL.
std::string PhotoshopBlock()
{
    const std::string iptc = "\x1C\x02\x78" + BigEndian(6, 2) + "Harbor";
    return "8BIM\x04\x04" + std::string(2, '\0') + BigEndian(uint32_t(iptc.size())) + iptc + '\0' + "8BIM\x04\x0B"
           + std::string(2, '\0') + BigEndian(4) + "http";
}

// What follows the end chunk of the PNG below.
const std::string kAfterEnd = "after the end";

// A PNG of our writer with a text chunk before its picture data and
// kAfterEnd after its end chunk.
void MakePng(const std::string& file)
{
    TBitmap photo = PhotoLike(20, 12);
    std::string png = ToString(TImageIO(photo).SaveToBuffer(TImageFileType::PNG));
    png.insert(png.find("IDAT") - 4, PngChunk("tEXt", std::string("Title\0Quay", 10)));
    writeFile(file, png + kAfterEnd);
}

// A GIF of our writer with a comment before its picture.
void MakeGif(const std::string& file)
{
    std::string gif = ToString(GifCodec().Encode(PhotoLike(20, 12), {}));
    const uint8_t flags = uint8_t(gif[10]);
    gif.insert(13 + (flags & 0x80 ? 3 * (size_t(2) << (flags & 7)) : 0), std::string("\x21\xFE\x04Quay\0", 8));
    writeFile(file, gif);
}

// The picture turned twice more the same way: a whole file of the same
// kind, turned the other way.
template <typename TTurned>
std::function<void(std::vector<uint8_t>&)> TurnedBack(TTurned turned)
{
    return [turned](std::vector<uint8_t>& b) {
        const TOrientation left = TOrientation::QuarterTurn(false);
        b = turned(turned(b, left), left);
    };
}

// Erases the first occurrence of what.
void Erase(std::vector<uint8_t>& bytes, const std::string& what)
{
    const size_t at = ToString(bytes).find(what);
    ASSERT_NE(at, std::string::npos) << what;
    bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + what.size()));
}

// A motion photo: the picture, a comment kept among its segments, then
// its video.
void MakeMotionPhoto(const std::string& file)
{
    TPictureMeta meta;
    meta.Markers.push_back(TJpegMarker{0xFE, ToBytes("kept words")});
    WriteJpeg(file, PhotoLike(32, 24), meta);
    writeFile(file, readFile(file) + VideoLike(5000));
}

// A camera's multi-picture file: a second picture after the first, which
// the index locates.
void MakeMultiPictureFile(const std::string& file)
{
    WriteJpeg(file, PhotoLike(16, 16));
    const std::string second = readFile(file);
    WriteJpeg(file, PhotoLike(32, 24));
    writeFile(file, MakeMultiPicture(readFile(file), {second}).Bytes);
}

void CutLastByte(std::vector<uint8_t>& b) { b.pop_back(); }
void SpoilVideo(std::vector<uint8_t>& b) { b.at(b.size() - 1000) ^= 0x01; }

// The offset of the second picture in the index, one byte on.
void SpoilFurtherPictureOffset(std::vector<uint8_t>& b)
{
    const std::string s = ToString(b);
    const size_t index = s.find(std::string("MPF\0", 4));
    const size_t entry = s.find(std::string("\x00\x01\x00\x01", 4), index);  // a large thumbnail's attribute
    ASSERT_NE(entry, std::string::npos);
    ++b.at(entry + 11);
}

// One byte of the compressed picture changed.
void SpoilScan(std::vector<uint8_t>& b)
{
    const std::string s = ToString(b);
    const size_t scan = s.size() - ScanData(s).size();
    b.at(scan + 40) ^= 0x01;
}

const TCase kCases[] = {
    {"a BMP turned with one wrong sample", "p.bmp", TAction::TurnLeft,
     [](const std::string& file) { SaveBitmap(file, PhotoLike(20, 12)); }, SpoilFirstBmpSample},
    {"a BMP turned and cut short", "p.bmp", TAction::TurnLeft,
     [](const std::string& file) { SaveBitmap(file, PhotoLike(20, 12)); },
     [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
    {"a JPEG given a keyword that reads back otherwise", "p.jpg", TAction::SaveInfo,
     [](const std::string& file) { WriteJpeg(file, PhotoLike(32, 24)); },
     [](std::vector<uint8_t>& b) { ChangeText(b, "harbour", "harbout"); }},
    {"a JPEG motion photo turned with its video cut short", "m.jpg", TAction::TurnLeft, MakeMotionPhoto, CutLastByte},
    {"a JPEG motion photo turned with a byte of its video changed", "m.jpg", TAction::TurnLeft, MakeMotionPhoto,
     SpoilVideo},
    {"a JPEG multi-picture file turned with an index that locates its second picture a byte off", "c.jpg",
     TAction::TurnLeft, MakeMultiPictureFile, SpoilFurtherPictureOffset},
    {"a JPEG motion photo given search information with its video cut short", "m.jpg", TAction::SaveInfo,
     MakeMotionPhoto, CutLastByte},
    {"a JPEG motion photo given search information with a byte of its video changed", "m.jpg", TAction::SaveInfo,
     MakeMotionPhoto, SpoilVideo},
    {"a JPEG multi-picture file given search information with an index that locates its second picture a byte off",
     "c.jpg", TAction::SaveInfo, MakeMultiPictureFile, SpoilFurtherPictureOffset},
    {"a JPEG given search information with a byte of its compressed picture changed", "m.jpg", TAction::SaveInfo,
     MakeMotionPhoto, SpoilScan},
    {"a JPEG given search information with its comment changed", "m.jpg", TAction::SaveInfo, MakeMotionPhoto,
     [](std::vector<uint8_t>& b) { ChangeText(b, "kept words", "kept wordz"); }},
    {"a TIFF given a keyword that reads back otherwise", "p.tif", TAction::SaveInfo,
     [](const std::string& file) { SaveBitmap(file, PhotoLike(20, 12)); },
     [](std::vector<uint8_t>& b) { ChangeText(b, "harbour", "harbout"); }},
    {"a TIFF turned the wrong way", "p.tif", TAction::TurnLeft,
     [](const std::string& file) { MakeTiff(file, COMPRESSION_LZW); }, TurnedBack(TurnedTiff)},
    {"an uncompressed TIFF turned with one wrong sample", "p.tif", TAction::TurnLeft,
     [](const std::string& file) { MakeTiff(file, COMPRESSION_NONE); }, SpoilFirstTiffSample},
    {"a TIFF turned with its EXIF directory changed", "p.tif", TAction::TurnLeft,
     [](const std::string& file) { MakeTiff(file, COMPRESSION_LZW); },
     [](std::vector<uint8_t>& b) { ChangeText(b, "0232", "0231"); }},
    {"a TIFF given a keyword that its Photoshop block reads back otherwise", "p.tif", TAction::SaveInfo,
     [](const std::string& file) { MakeTiff(file, COMPRESSION_LZW, PhotoshopBlock()); },
     [](std::vector<uint8_t>& b) { ChangeTextAfter(b, "8BIM\x04\x04", "harbour", "harbout"); }},
    {"a TIFF given search information with one wrong sample", "p.tif", TAction::SaveInfo,
     [](const std::string& file) { MakeTiff(file, COMPRESSION_NONE); }, SpoilFirstTiffSample},
    {"a PNG turned the other way", "p.png", TAction::TurnLeft, MakePng, TurnedBack(TurnedPng)},
    {"a PNG turned without its text chunk", "p.png", TAction::TurnLeft, MakePng,
     [](std::vector<uint8_t>& b) { Erase(b, PngChunk("tEXt", std::string("Title\0Quay", 10))); }},
    {"a PNG turned without what follows its end chunk", "p.png", TAction::TurnLeft, MakePng,
     [](std::vector<uint8_t>& b) { b.resize(b.size() - kAfterEnd.size()); }},
    // libpng reads the rows it needs and stops: the second copy would not
    // show in the samples.
    {"a PNG turned with its picture data twice", "p.png", TAction::TurnLeft, MakePng,
     [](std::vector<uint8_t>& b) {
         const std::string s = ToString(b);
         const size_t from = s.find("IDAT") - 4, to = s.find("IEND") - 4;
         const std::vector<uint8_t> pictureData(b.begin() + long(from), b.begin() + long(to));
         b.insert(b.begin() + long(to), pictureData.begin(), pictureData.end());
     }},
    {"a GIF turned the other way", "p.gif", TAction::TurnLeft, MakeGif, TurnedBack(TurnedGif)},
    {"a GIF turned with its comment changed", "p.gif", TAction::TurnLeft, MakeGif,
     [](std::vector<uint8_t>& b) { ChangeText(b, "Quay", "Quax"); }},
    {"a GIF turned with a colour of its table changed", "p.gif", TAction::TurnLeft, MakeGif,
     [](std::vector<uint8_t>& b) { b.at(13) ^= 0x40; }},
    {"a GIF turned without its trailer", "p.gif", TAction::TurnLeft, MakeGif,
     [](std::vector<uint8_t>& b) { b.pop_back(); }},
};

bool Rewrite(const TCase& c, const std::string& file, std::string* why)
{
    return c.Action == TAction::TurnLeft ? TurnPictureFile(file, TTurnDirection::Left, why)
                                         : SaveSearchInfoToFile(file, "Quay", "harbour, boats", "Sea", why);
}

} // namespace

TEST(PictureRewrite, AResultThatDoesNotReadBackAsMeantLeavesTheFileAsItWas)
{
    ScratchDir dir;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.What);
        const std::string file = dir.file(c.Name);
        c.Make(file);
        const std::string before = readFile(file);
        std::string why;
        {
            const TTamper tamper(c.Spoil);
            EXPECT_FALSE(Rewrite(c, file, &why));
        }
        EXPECT_EQ(readFile(file), before);
        const bool turn = c.Action == TAction::TurnLeft;
        EXPECT_EQ(why, std::string(c.Name)
                           + (turn ? ": the turned picture could not be written whole; it is left as it was"
                                   : ": the picture with its search information could not be written whole; "
                                     "it is left as it was"));

        // Unspoilt, the same rewrite proves itself and is written.
        why.clear();
        EXPECT_TRUE(Rewrite(c, file, &why)) << why;
        EXPECT_NE(readFile(file), before);
    }
}
