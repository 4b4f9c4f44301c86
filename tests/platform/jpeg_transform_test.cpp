/*
 * Checks the lossless JPEG quarter turns against the jpegtran command as the reference. SourceJpeg
 * builds each input with cjpeg and then adds EXIF and comment markers with exiftool, and Jpegtran
 * gives the expected bytes for the same file. TransformJpeg must match jpegtran byte for byte on
 * the picture alone, and TransformJpegFileBytes must do the same while keeping whatever follows
 * the picture. TransformJpegFile must replace the file in place, keep its mode, and leave no extra
 * entry in the folder. When it fails on a damaged file, a non-picture, a missing file or a write
 * past a size limit, the file on disk must stay as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "JpegTransform.h"
#include "PictureSamples.h"

using namespace testsupport;

namespace {

// A JPEG with EXIF and a comment, made by cjpeg with the given options.
std::string SourceJpeg(const ScratchDir& dir, const std::string& name, int32_t w, int32_t h,
                       const std::vector<std::string>& options)
{
    // The folder listings below show a .ppm of the same name beside each JPEG that this helper
    // makes.
    const std::string file = CjpegFile(dir, name, PhotoLike(w, h), options);
    // The tags are added after encoding so that jpegtran's "-copy all" has markers to carry.
    // -overwrite_original leaves no backup file, which the exact folder listings below depend on.
    if (runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-Comment=turn me", file}) != 0)
        throw std::runtime_error("exiftool failed");
    return file;
}

// The angle goes unchanged to "-rotate": "90" is the clockwise turn and "270" the
// counter-clockwise one.
std::string Jpegtran(const std::string& file, const char* angle)
{
    std::string out;
    // 2: done, with warnings.
    const int rc = runProgram("jpegtran", {"-rotate", angle, "-trim", "-copy", "all", file}, &out);
    // EXPECT rather than ASSERT, because gtest's ASSERT only works in void functions. The output
    // is still returned, so the comparison in the caller still runs.
    EXPECT_TRUE(rc == 0 || rc == 2) << rc;
    return out;
}

} // namespace

TEST(JpegTransform, TurnsExactlyAsJpegtranDoes)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int32_t w, h;
        std::vector<std::string> options;
    };
    // The cases cover 4:2:0, 4:4:4, 4:2:2, grayscale, progressive and restart markers. Sizes such
    // as 37 x 29 leave incomplete edge blocks, while 64 x 48 is whole 16-pixel blocks at cjpeg's
    // default sampling.
    const Case cases[] = {
        {"s420", 37, 29, {"-sample", "2x2"}},
        {"s444", 37, 29, {"-sample", "1x1"}},
        {"s422", 45, 19, {"-sample", "2x1"}},
        {"gray", 37, 29, {"-grayscale"}},
        {"blocks", 64, 48, {}},
        {"progressive", 50, 35, {"-progressive"}},
        {"restarts", 70, 33, {"-restart", "1"}},
    };
    for (const Case& c : cases) {
        const std::string file = SourceJpeg(dir, c.name, c.w, c.h, c.options);
        const std::vector<uint8_t> source = ToBytes(readFile(file));
        // QuarterTurn(true) is compared with jpegtran's 90 and QuarterTurn(false) with 270, which
        // fixes the direction each flag means.
        EXPECT_EQ(ToString(TransformJpeg(source, TOrientation::QuarterTurn(true))), Jpegtran(file, "90")) << c.name;
        EXPECT_EQ(ToString(TransformJpeg(source, TOrientation::QuarterTurn(false))), Jpegtran(file, "270")) << c.name;
    }
    // The incomplete block row that would become the left edge is dropped:
    // 37 x 29 at 4:2:0 (16-pixel blocks) turned 90 degrees clockwise is
    // 16 x 37; the markers come along.
    const std::string file = dir.file("s420.jpg");
    // This reuses s420.jpg from the loop. Its height is 29 = 16 + 13, so the 13-row partial block
    // row goes and 16 remains as the width.
    WriteFileBytes(dir.file("r90.jpg"), TransformJpeg(ToBytes(readFile(file)), TOrientation::QuarterTurn(true)));
    // Only the named tags are asked for, and the ExifTool helper returns them as a JSON object.
    const QJsonObject tags = ExifTool(dir.file("r90.jpg"), {"-ImageWidth", "-ImageHeight", "-Artist", "-Comment"});
    EXPECT_EQ(tags.value("ImageWidth").toInt(), 16);
    EXPECT_EQ(tags.value("ImageHeight").toInt(), 37);
    EXPECT_EQ(JsonText(tags, "Artist"), "Ann");
    EXPECT_EQ(JsonText(tags, "Comment"), "turn me");
}

TEST(JpegTransform, InPlaceTurnReplacesTheFileAndLeavesNothingBeside)
{
    ScratchDir dir;
    const std::string file = SourceJpeg(dir, "p", 37, 29, {});
    // The expected bytes are taken before the file is touched and before its mode changes.
    const std::string expected = Jpegtran(file, "270");
    // A neighbour whose name is the file's name plus a suffix must come through untouched and must
    // not be taken over.
    writeFile(file + "0", "someone else's");
    ::chmod(file.c_str(), 0640);
    TransformJpegFile(file, TOrientation::QuarterTurn(false));
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(readFile(file + "0"), "someone else's");
    // Exactly these entries must remain, so no temporary file is left beside the picture.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"p.jpg", "p.jpg0", "p.ppm"}));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // 07777 keeps the permission and special bits and masks out the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(JpegTransform, FailedTurnRestoresTheOldFile)
{
    ScratchDir dir;
    const std::string file = SourceJpeg(dir, "d", 64, 64, {});
    const std::string whole = readFile(file);
    // Drops from the end as many bytes as half the scan data's length, so decoding meets the end
    // of the data early.
    const std::string damaged = whole.substr(0, whole.size() - ScanData(whole).size() / 2);
    writeFile(file, damaged);
    try {
        TransformJpegFile(file, TOrientation::QuarterTurn(true));
        FAIL() << "a damaged picture was turned";
    } catch (const EImageError& e) {
        // The message is the quoted path followed by the decoder's reason.
        EXPECT_EQ(e.Message(), "\"" + file + "\": Damaged JPEG picture: Premature end of JPEG file");
    }
    // A failed turn leaves the damaged bytes in place and adds no temporary file.
    EXPECT_EQ(readFile(file), damaged);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"d.jpg", "d.ppm"}));

    writeFile(file, "not a picture");
    EXPECT_THROW(TransformJpegFile(file, TOrientation::QuarterTurn(true)), EImageError);
    EXPECT_EQ(readFile(file), "not a picture");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"d.jpg", "d.ppm"}));

    try {
        // A missing file fails on open with EFOpenError rather than as an image error.
        TransformJpegFile(dir.file("missing.jpg"), TOrientation::QuarterTurn(true));
        FAIL() << "a missing file was turned";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.file("missing.jpg") + "\". No such file or directory");
    }

    // The turned picture cannot be written whole, as on a full disk.
    const std::string photo = SourceJpeg(dir, "big", 256, 256, {});
    const std::string before = readFile(photo);
    {
        // While limit is in scope, writing more than half the source's size fails. The expected
        // text is the system's wording for that error.
        const FileSizeLimit limit(before.size() / 2);
        try {
            TransformJpegFile(photo, TOrientation::QuarterTurn(true));
            FAIL() << "a write past the limit succeeded";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + photo + "\". File too large");
        }
    }
    // The original survives the failed write, and the listing, sorted by name, shows no leftover
    // from the attempt.
    EXPECT_EQ(readFile(photo), before);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"big.jpg", "big.ppm", "d.jpg", "d.ppm"}));
}

TEST(JpegTransform, RecoverableFaultsAreTurnedAsJpegtranDoes)
{
    ScratchDir dir;
    const std::string file = SourceJpeg(dir, "c", 48, 48, {});
    // Stray bytes before the EOI marker: a warning that libjpeg recovers
    // from, as many camera files have.
    std::string bytes = readFile(file);
    // Two bytes go in just before the last two bytes, which are the EOI marker.
    bytes.insert(bytes.size() - 2, "\x12\x34");
    writeFile(file, bytes);
    EXPECT_EQ(ToString(TransformJpeg(ToBytes(bytes), TOrientation::QuarterTurn(true))), Jpegtran(file, "90"));
    // A file that lacks only its EOI marker has all its data.
    bytes.resize(bytes.size() - 2);
    writeFile(file, bytes);
    EXPECT_EQ(ToString(TransformJpeg(ToBytes(bytes), TOrientation::QuarterTurn(false))), Jpegtran(file, "270"));
}

// A user's file is transformed whole: the picture exactly as jpegtran
// transforms it, then what followed it byte for byte (a motion photo's
// video), with the multi-picture index corrected (a camera's further
// pictures).
TEST(JpegTransform, WhatFollowsThePictureStaysAfterIt)
{
    ScratchDir dir;
    // The length 12 is given because the header contains NUL bytes, which would end a C-string
    // construction at the first byte.
    std::string video = std::string("\0\0\0\x18" "ftypmp42", 12);
    for (size_t i = 0; video.size() < 300000; ++i)
        video += char(i % 7 ? i * 31 : 0xFF);
    for (const char* kind : {"baseline", "progressive"}) {
        SCOPED_TRACE(kind);
        // The progressive case also has restart markers, so both scan layouts are checked with a
        // trailer.
        const std::string file = SourceJpeg(dir, kind, 45, 35, kind == std::string("progressive")
                                                                      ? std::vector<std::string>{"-progressive", "-restart", "1"}
                                                                      : std::vector<std::string>{});
        const std::string picture = readFile(file);
        const std::string rotated90 = Jpegtran(file, "90"), rotated270 = Jpegtran(file, "270");
        writeFile(file, picture + video);
        const std::vector<uint8_t> motion = ToBytes(picture + video);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print two strings of
        // about 300 KB.
        EXPECT_TRUE(ToString(TransformJpegFileBytes(motion, TOrientation::QuarterTurn(true))) == rotated90 + video);
        EXPECT_TRUE(ToString(TransformJpegFileBytes(motion, TOrientation::QuarterTurn(false))) == rotated270 + video);

        const std::string second = SourceJpeg(dir, "second", 20, 10, {});
        const MultiPicture m = MakeMultiPicture(picture, {readFile(second)});
        writeFile(file, m.Bytes);
        // jpegtran's output holds the first picture only: the size check below expects turned to
        // be exactly that plus the second picture.
        const std::string expected = Jpegtran(file, "90");
        const std::string turned = ToString(TransformJpegFileBytes(ToBytes(m.Bytes), TOrientation::QuarterTurn(true)));
        ASSERT_EQ(turned.size(), expected.size() + readFile(second).size());
        // Only the scan data is compared, because the header around it carries the corrected
        // index, which jpegtran's copy does not have.
        EXPECT_EQ(ScanData(turned.substr(0, expected.size())), ScanData(expected));
        EXPECT_EQ(turned.substr(expected.size()), readFile(second));
        writeFile(file, turned);
        std::string extracted;
        // Pulling the second picture out through the index proves that the corrected offsets point
        // at it.
        runProgram("exiftool", {"-a", "-b", "-MPImage2:PreviewImage", file}, &extracted);
        EXPECT_EQ(extracted, readFile(second));
    }
}

TEST(JpegTransform, AFileThatWouldLoseItsFurtherPicturesIsLeftAsItIs)
{
    ScratchDir dir;
    const std::string file = SourceJpeg(dir, "mp", 48, 32, {});
    MultiPicture m = MakeMultiPicture(readFile(file), {readFile(SourceJpeg(dir, "second", 20, 10, {}))});
    m.SetEntry(1, 8, 16);  // a further picture inside the first one
    writeFile(file, m.Bytes);
    try {
        TransformJpegFile(file, TOrientation::QuarterTurn(true));
        FAIL() << "turned";
    } catch (const EJpegTrailerUnkept& e) {
        EXPECT_EQ(e.Message(), "\"" + file + "\": Cannot turn JPEG picture: the index of the pictures that follow it "
                                             "cannot be corrected");
    }
    // The file keeps its exact bytes and no temporary file is left.
    EXPECT_TRUE(readFile(file) == m.Bytes);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"mp.jpg", "mp.ppm", "second.jpg", "second.ppm"}));
}
