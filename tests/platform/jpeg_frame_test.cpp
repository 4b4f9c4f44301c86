/*
 * Tests ReadJpegFrame, which reads width, height and whether the encoding is progressive from a
 * JPEG file's frame header, or returns nothing. Real cjpeg files, each with a long comment segment
 * placed before the frame, must be read correctly. Empty, foreign, cut and malformed headers must
 * give no frame.
 */
#include <gtest/gtest.h>

#include "FileOps.h"
#include "JpegFrame.h"
#include "PictureSamples.h"

using namespace testsupport;

namespace {

// The file is opened only for the duration of the call.
std::optional<TJpegFrame> FrameOf(const std::string& path)
{
    return ReadJpegFrame(TReadOnlyFile(path));
}

} // namespace

TEST(JpegFrame, ReadsSizeAndProcessOfRealFiles)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int32_t w, h;
        std::vector<std::string> options;
        bool progressive;
    };
    const Case cases[] = {
        {"baseline", 61, 43, {}, false},
        {"optimized", 40, 70, {"-optimize"}, false},
        {"gray", 33, 20, {"-grayscale"}, false},
        {"progressive", 50, 35, {"-progressive"}, true},
        {"restarts", 70, 33, {"-restart", "1"}, false},
    };
    for (const Case& c : cases) {
        const std::string file = CjpegFile(dir, c.name, PhotoLike(c.w, c.h), c.options);
        // Segments before the frame header are walked over, long ones too.
        ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann",
                                          "-Comment=" + std::string(60000, 'c'), file}),
                  0);
        const auto frame = FrameOf(file);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->Width, c.w) << c.name;
        EXPECT_EQ(frame->Height, c.h) << c.name;
        EXPECT_EQ(frame->Progressive, c.progressive) << c.name;
    }
}

TEST(JpegFrame, NoFrameWhenTheHeadersAreNotThere)
{
    ScratchDir dir;
    const std::string real = readFile(CjpegFile(dir, "real", PhotoLike(30, 20), {}));
    const std::string app0 = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
    // "length below two" is invalid because a segment length counts its own two bytes. "scan
    // before frame" puts SOS before any SOF. In "garbage after start", 0x12 0x34 after SOI is no
    // marker, even though a valid file follows.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"png", "\x89PNG\r\n\x1A\n"},
        {"only start", "\xFF\xD8"},
        {"cut in a segment", app0},
        {"length below two", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + std::string(100, '\0')},
        {"scan before frame", std::string("\xFF\xD8\xFF\xDA\x00\x08", 6) + std::string(100, '\0')},
        {"garbage after start", std::string("\xFF\xD8\x12\x34", 4) + real.substr(2)},
    };
    for (const auto& c : cases) {
        writeFile(dir.file("c.jpg"), c.bytes);
        EXPECT_FALSE(FrameOf(dir.file("c.jpg"))) << c.name;
    }
}
