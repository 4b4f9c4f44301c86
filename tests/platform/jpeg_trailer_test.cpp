// Where a JPEG's main picture ends, so that what follows it (a motion
// photo's video, a camera's further pictures) can be told apart.

#include <gtest/gtest.h>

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
    const struct {
        const char* name;
        std::vector<std::string> options;
    } kinds[] = {
        {"baseline", {}},
        {"progressive", {"-progressive"}},
        {"restarts", {"-restart", "1"}},
        {"optimized 4:4:4", {"-optimize", "-sample", "1x1"}},
        {"gray", {"-grayscale"}},
        {"arithmetic", {"-arithmetic"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string file = CjpegFile(dir, "p", PhotoLike(77, 53), kind.options);
        ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Make=Cam", "-ThumbnailImage<=" + thumbnail, file}), 0);
        const std::string picture = readFile(file);
        ASSERT_EQ(picture.compare(picture.size() - 2, 2, "\xFF\xD9"), 0);
        EXPECT_EQ(EndOf(picture), picture.size());
        EXPECT_EQ(EndOf(picture + MarkerLikeBytes(3000)), picture.size());
        EXPECT_EQ(EndOf(picture + readFile(thumbnail)), picture.size());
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
        {"bytes where a marker belongs", picture.substr(0, 2) + "xx" + picture.substr(2)},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EndOf(c.bytes), std::nullopt) << c.what;
}
