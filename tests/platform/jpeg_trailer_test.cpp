// Where a JPEG's main picture ends, so that what follows it (a motion
// photo's video, a camera's further pictures) can be told apart.

#include <gtest/gtest.h>

#include <functional>

#include "JpegTrailer.h"
#include "PictureSamples.h"

using namespace testsupport;

namespace {

std::optional<size_t> EndOf(const std::string& bytes)
{
    return JpegPictureEnd(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Bytes that look like JPEG markers to a search for them: an end marker,
// a start marker, stuffed and fill bytes.
std::string MarkerLikeBytes(size_t size)
{
    std::string bytes;
    const std::string pieces[] = {std::string("\xFF\xD9", 2), std::string("\xFF\xD8\xFF\xE1", 4),
                                  std::string("\xFF\x00", 2), std::string("\xFF\xFF\xD9", 3), "video"};
    for (size_t i = 0; bytes.size() < size; ++i)
        bytes += pieces[i % 5] + char(i);
    return bytes;
}

} // namespace

TEST(JpegTrailer, ThePictureEndsAtItsEndMarker)
{
    if (!haveProgram("cjpeg") || !haveProgram("exiftool"))
        GTEST_SKIP() << "cjpeg or exiftool is not installed";
    ScratchDir dir;
    // An EXIF thumbnail is a JPEG of its own, end marker included, inside a
    // segment.
    const std::string thumbnail = CjpegFile(dir, "thumb", PhotoLike(16, 12), {});
    // Fill bytes (0xFF) may stand before any marker; between segments the
    // decoder passes over stray bytes and FF 00 (with a warning).
    const auto beforeEnd = [](const std::string& fill) {
        return [fill](std::string p) { return p.insert(p.size() - 2, fill); };
    };
    const auto beforeLaterTables = [](std::string p) {
        // In the compressed data a 0xFF is followed by 00 or a restart.
        const size_t tables = p.find("\xFF\xC4", p.size() - ScanData(p).size());
        if (tables == std::string::npos)
            throw std::runtime_error("no tables before a later scan");
        return p.insert(tables, "\xFF");
    };
    const auto betweenSegments = [](const std::string& bytes) {
        return [bytes](const std::string& p) { return WithBytesBeforeSegment(p, 0xDB, bytes); };
    };
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::function<std::string(std::string)> change;
    } kinds[] = {
        {"baseline", {}, nullptr},
        {"progressive", {"-progressive"}, nullptr},
        {"restarts", {"-restart", "1"}, nullptr},
        {"optimized 4:4:4", {"-optimize", "-sample", "1x1"}, nullptr},
        {"gray", {"-grayscale"}, nullptr},
        {"arithmetic", {"-arithmetic"}, nullptr},
        {"a fill byte before the end marker", {}, beforeEnd("\xFF")},
        {"two fill bytes before the end marker", {}, beforeEnd("\xFF\xFF")},
        {"a fill byte before a later scan's tables", {"-progressive"}, beforeLaterTables},
        {"stray bytes between two segments", {}, betweenSegments("\x12\x34\x56\x78")},
        {"FF 00 and a stray byte between two segments", {}, betweenSegments(std::string("\xFF\x00\x12", 3))},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string file = CjpegFile(dir, "p", PhotoLike(77, 53), kind.options);
        ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Make=Cam", "-ThumbnailImage<=" + thumbnail, file}), 0);
        std::string picture = readFile(file);
        if (kind.change)
            picture = kind.change(picture);
        ASSERT_EQ(picture.compare(picture.size() - 2, 2, "\xFF\xD9"), 0);
        EXPECT_EQ(EndOf(picture), picture.size());
        EXPECT_EQ(EndOf(picture + MarkerLikeBytes(3000)), picture.size());
        EXPECT_EQ(EndOf(picture + readFile(thumbnail)), picture.size());
        // The decoder ends it there too.
        EXPECT_EQ(DecodedJpegPictureEnd(ToBytes(picture + MarkerLikeBytes(3000))), picture.size());
    }
}

TEST(JpegTrailer, AFileWithoutAWholePictureHasNoEnd)
{
    ScratchDir dir;
    const std::string file = dir.file("p.jpg");
    WriteJpeg(file, PhotoLike(40, 30));
    const std::string picture = readFile(file);
    const size_t scan = picture.size() - ScanData(picture).size();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in its data", picture.substr(0, picture.size() - 40)},
        {"cut before its end marker", picture.substr(0, picture.size() - 2)},
        {"cut in a segment", picture.substr(0, 30)},
        {"no JPEG", "GIF89a" + picture},
        {"a segment longer than the file", picture.substr(0, 4) + "\xFF\xFF" + picture.substr(6, scan - 6)},
        {"a second start marker where a segment belongs", picture.substr(0, 2) + "\xFF\xD8" + picture.substr(2)},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndOf(c.bytes), std::nullopt) << c.what;
}

// What follows a picture can be told apart only where the walk and the
// decoder agree on the picture's end; a picture that lacks only its end
// marker ends with the file.
TEST(JpegTrailer, ThePictureEndsWhereTheWalkAndTheDecoderAgree)
{
    if (!haveProgram("cjpeg"))
        GTEST_SKIP() << "cjpeg is not installed";
    ScratchDir dir;
    const std::string picture = readFile(CjpegFile(dir, "p", PhotoLike(64, 48), {"-restart", "1"}));
    const std::string stray = WithBytesBeforeSegment(picture, 0xDB, "\x12\x34\x56\x78");
    const std::string video = VideoLike(40000);
    const std::string cut = picture.substr(0, picture.size() - 2);
    const struct {
        const char* what;
        std::string bytes;
        std::optional<size_t> end;
    } cases[] = {
        {"a motion photo", picture + video, picture.size()},
        {"stray bytes between two segments", stray + video, stray.size()},
        {"a picture that lacks only its end marker", cut, cut.size()},
        {"a stray marker that the decoder drops", WithStrayMarkerInInterval(picture) + video, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = ToBytes(c.bytes);
        EXPECT_EQ(AgreedJpegPictureEnd(bytes, DecodedJpegPictureEnd(bytes)), c.end);
        const TJpegTrailer trailer(bytes);
        EXPECT_EQ(trailer.Movable(), c.end.has_value());
        if (c.end) {
            EXPECT_TRUE(ToString(trailer.Bytes()) == c.bytes.substr(*c.end));
        } else {
            EXPECT_THROW(trailer.Follow(ToBytes(picture)), EImageError);
        }
    }
    // A motion photo whose picture lost its end marker: the decoder cannot
    // tell the video from the picture.
    EXPECT_EQ(TJpegTrailer(ToBytes(cut + video)).Obstacle(), TTrailerObstacle::EndUnknown);
}

namespace {

std::string Picture(int32_t w, int32_t h)
{
    ScratchDir dir;
    WriteJpeg(dir.file("p.jpg"), PhotoLike(w, h));
    return readFile(dir.file("p.jpg"));
}

// A further picture as exiftool extracts it through the index: it calls
// the second one the preview, later ones by their number.
std::string MPImage(const std::string& file, int number)
{
    const std::string group = "MPImage" + std::to_string(number);
    std::string out;
    runProgram("exiftool", {"-a", "-b", "-" + group + ":" + (number == 2 ? "PreviewImage" : group), file}, &out);
    return out;
}

} // namespace

// The index is corrected where the rewritten picture's size differs and its
// index stands elsewhere: readers find the further pictures as before.
TEST(JpegTrailer, FurtherPicturesFollowTheRewrittenPicture)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string first = Picture(64, 48);
    const std::vector<std::string> further = {Picture(32, 24), Picture(16, 16)};
    for (const bool little : {false, true}) {
        SCOPED_TRACE(little ? "II" : "MM");
        const MultiPicture m = MakeMultiPicture(first, further, little);
        const std::string file = dir.file("mp.jpg");
        writeFile(file, m.Bytes + "padding");
        ASSERT_EQ(MPImage(file, 2), further[0]);
        ASSERT_EQ(MPImage(file, 3), further[1]);

        const TJpegTrailer trailer(ToBytes(readFile(file)));
        ASSERT_TRUE(trailer.Movable());
        EXPECT_EQ(ToString(trailer.Bytes()), further[0] + further[1] + "padding");
        // The picture rewritten: a longer segment ahead of the index moves it.
        const std::string rewritten = m.Bytes.substr(0, 2) + std::string("\xFF\xFE\x01\x02", 4) + std::string(256, 'c')
                                      + m.Bytes.substr(2, m.FirstSize - 2);
        const std::string whole = ToString(trailer.Follow(ToBytes(rewritten)));
        ASSERT_EQ(whole.size(), rewritten.size() + further[0].size() + further[1].size() + 7);
        EXPECT_EQ(whole.substr(rewritten.size()), further[0] + further[1] + "padding");
        writeFile(file, whole);
        EXPECT_EQ(MPImage(file, 2), further[0]);
        EXPECT_EQ(MPImage(file, 3), further[1]);
        EXPECT_EQ(JsonText(ExifTool(file, {"-MPImage1:MPImageLength"}), "MPImageLength"),
                  std::to_string(rewritten.size()));
    }
    // A motion photo: its video follows the picture, no index locates it.
    const std::string video = "\0\0\0\x18" "ftypmp42" + MarkerLikeBytes(5000);
    const TJpegTrailer motion(ToBytes(first + video));
    ASSERT_TRUE(motion.Movable());
    const std::string other = Picture(40, 40);
    EXPECT_EQ(ToString(motion.Follow(ToBytes(other))), other + video);
}

// An index that cannot locate the further pictures once they move refuses
// a rewrite; where nothing follows the picture, nothing can be lost.
TEST(JpegTrailer, AnIndexThatCannotBeCorrectedRefuses)
{
    const std::string first = Picture(64, 48);
    const std::string second = Picture(32, 24);
    const MultiPicture good = MakeMultiPicture(first, {second});
    const size_t ifd = good.Header + 8;
    const auto changed = [&good](size_t at, const std::string& bytes) {
        std::string b = good.Bytes;
        return b.replace(at, bytes.size(), bytes);
    };
    const auto entry = [&good](size_t number, size_t field, uint32_t v) {
        MultiPicture m = good;
        m.SetEntry(number, field, v);
        return m.Bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"no byte order", changed(good.Header, "XX")},
        {"not 42", changed(good.Header + 2, BigEndian(43, 2))},
        {"the IFD outside the index", changed(good.Header + 4, BigEndian(5000))},
        {"more IFD entries than the index holds", changed(ifd, BigEndian(200, 2))},
        {"no MP entries", changed(ifd + 2 + 24, BigEndian(0xB00F, 2))},
        {"entries of 12 bytes", changed(ifd + 2 + 24 + 4, BigEndian(24))},
        {"entries outside the index", changed(ifd + 2 + 24 + 8, BigEndian(4000))},
        {"a count the entries do not match", changed(ifd + 2 + 12 + 8, BigEndian(3))},
        {"a picture inside the first one", entry(1, 8, 40)},
        {"a picture before the index", entry(1, 8, 0xFFFFFFF0u)},
        {"a picture past the file's end", entry(1, 4, uint32_t(second.size() + 1))},
    };
    for (const auto& c : damaged) {
        EXPECT_FALSE(TJpegTrailer(ToBytes(c.bytes)).Movable()) << c.what;
        EXPECT_THROW(TJpegTrailer(ToBytes(c.bytes)).Follow(ToBytes(first)), EImageError) << c.what;
        // Only the picture: the index locates nothing there is.
        const std::string alone = c.bytes.substr(0, good.FirstSize);
        EXPECT_TRUE(TJpegTrailer(ToBytes(alone)).Movable()) << c.what;
        EXPECT_EQ(ToString(TJpegTrailer(ToBytes(alone)).Follow(ToBytes(alone))), alone) << c.what;
    }
    EXPECT_TRUE(TJpegTrailer(ToBytes(good.Bytes)).Movable());
    // A picture whose end cannot be found: what the index locates cannot be
    // told from it.
    const std::string noEnd = good.Bytes.substr(0, good.FirstSize - 2) + "xx" + good.Bytes.substr(good.FirstSize);
    EXPECT_FALSE(TJpegTrailer(ToBytes(noEnd)).Movable());
}
