#include <gtest/gtest.h>

#include <random>

#include "JpegMarkers.h"
#include "PictureSamples.h"

using namespace testsupport;

namespace {

const std::string kHeader("Photoshop 3.0\0", 14);

std::string Resource(const std::string& signature, uint16_t id, const std::string& data, uint32_t declared)
{
    std::string r = signature + char(id >> 8) + char(id & 0xFF) + std::string(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8)
        r += char(declared >> shift);
    return r + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

TJpegMarker APP13(const std::string& payload) { return TJpegMarker{kMarkerAPP13, ToBytes(payload)}; }

const std::string kDataSet("\x1C\x02\x78\x00\x02Hi", 7);

} // namespace

TEST(JpegMarkers, PhotoshopBlocksAreReadSafely)
{
    struct Case {
        const char* what;
        std::string payload;
        std::string name;
    };
    const Case cases[] = {
        {"plain", kHeader + Resource("8BIM", 0x0404, kDataSet, 7), "Hi"},
        {"after another resource", kHeader + Resource("8BIM", 0x03ED, "abcd", 4) + Resource("8BIM", 0x0404, kDataSet, 7), "Hi"},
        {"declared longer than the block", kHeader + Resource("8BIM", 0x0404, kDataSet, 0xFFFFFFF0u), "Hi"},
        {"resource header cut short", kHeader + std::string("8BIM\x04\x04\x00", 7), ""},
        {"unknown signature", kHeader + Resource("XXXX", 0x0404, kDataSet, 7), ""},
        {"not a Photoshop block", "Adobe_CM" + Resource("8BIM", 0x0404, kDataSet, 7), ""},
        {"header only", kHeader, ""},
    };
    for (const Case& c : cases) {
        const TIPTCList list = IPTCFromMarkers({APP13(c.payload)});
        EXPECT_EQ(list.StringAt(list.IndexOf(2, 120)), c.name) << c.what;
    }
    // Random damage never reads outside the block.
    std::mt19937 random(7);
    const std::string good = cases[1].payload;
    for (int i = 0; i < 2000; ++i) {
        std::string damaged = good.substr(0, random() % (good.size() + 1));
        for (int k = 0; k < 3 && !damaged.empty(); ++k)
            damaged[random() % damaged.size()] = char(random());
        std::vector<TJpegMarker> markers = {APP13(damaged)};
        IPTCFromMarkers(markers);
        TIPTCList list;
        list.Add(2, 120, "x");
        StoreIPTCInMarkers(markers, list);
        EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), "x");
    }
}

TEST(JpegMarkers, NewBlockGoesAfterTheLeadingAppSegments)
{
    std::vector<TJpegMarker> markers = {{0xE1, ToBytes("Exif")}, {0xE2, ToBytes("ICC")}, {0xFE, ToBytes("comment")}};
    TIPTCList list;
    list.Add(2, 120, "x");
    StoreIPTCInMarkers(markers, list);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[2].Code, kMarkerAPP13);
    EXPECT_EQ(markers[3].Code, 0xFE);
    // The built block as it is laid down: header, 8BIM, 0x0404, empty
    // name, length, datasets, padding to an even size.
    EXPECT_EQ(ToString(markers[2].Data), kHeader + std::string("8BIM\x04\x04\0\0\0\0\0\x06\x1C\x02\x78\0\x01x", 18));
}

TEST(JpegMarkers, ReplacingTheIPTCOfAFileKeepsEveryOtherByte)
{
    ScratchDir dir;
    const std::string file = dir.file("a.jpg");
    WriteJpeg(file, PhotoLike(20, 20));
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-Comment=c", file}), 0);
    const std::string before = readFile(file);
    TIPTCList list;
    list.Add(2, 120, "Title");
    const std::string with = ToString(ReplaceJpegIPTC(ToBytes(before), list));
    EXPECT_EQ(ScanData(with), ScanData(before));
    EXPECT_EQ(JsonText(ExifTool(file, {"-Artist"}), "Artist"), "Ann");
    // Taking the list away again gives the original file back.
    EXPECT_EQ(ToString(ReplaceJpegIPTC(ToBytes(with), TIPTCList())), before);
    EXPECT_THROW(ReplaceJpegIPTC(ToBytes(before.substr(0, 30)), list), EImageError);
    EXPECT_THROW(ReplaceJpegIPTC(ToBytes("not a jpeg"), list), EImageError);
}

// Of the XMP only the first main packet stays: the extension chain and a
// second main packet go, everything else keeps its place.
TEST(JpegMarkers, OneXMPPacketStays)
{
    const std::string main("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42);
    const std::string extension = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + std::string(40, 'h');
    const std::vector<TJpegMarker> markers = {
        {0xE0, ToBytes("JFIF")},        {0xE1, ToBytes(std::string("Exif\0\0", 6))}, {0xE1, ToBytes(extension)},
        {0xE1, ToBytes(main)},          {0xE2, ToBytes("ICC_PROFILE")},              {0xE1, ToBytes(extension)},
        {0xE1, ToBytes(main + "2")},    {kMarkerAPP13, ToBytes(kHeader)},            {0xFE, ToBytes("comment")},
        {0xE1, ToBytes("http://ns.adobe.com/xap/1.0/")}};  // no zero byte: not XMP
    std::vector<TJpegMarker> kept = markers;
    EXPECT_TRUE(DropExtraXMP(kept));
    const std::vector<size_t> expected = {0, 1, 3, 4, 7, 8, 9};
    ASSERT_EQ(kept.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kept[i].Code, markers[expected[i]].Code) << i;
        EXPECT_EQ(kept[i].Data, markers[expected[i]].Data) << i;
    }
    EXPECT_FALSE(DropExtraXMP(kept));
    EXPECT_EQ(kept.size(), expected.size());
}

// A file whose XMP exiftool had to extend: the extension is dropped, the
// main packet and the other metadata read as before, the picture data is
// the same bytes.
TEST(JpegMarkers, ExtendedXMPLeavesAFile)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string file = dir.file("a.jpg");
    WriteJpeg(file, PhotoLike(20, 20));
    writeFile(dir.file("history.txt"), std::string(200000, 'h'));
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-XMP-dc:Title=Hello",
                                      "-XMP-dc:Description<=" + dir.file("history.txt"), file}),
              0);
    const std::string before = readFile(file);
    ASSERT_GT(XmpSegments(before), 3);
    std::vector<uint8_t> bytes = ToBytes(before);
    ASSERT_TRUE(DropJpegFileExtraXMP(bytes));
    const std::string after = ToString(bytes);
    EXPECT_EQ(XmpSegments(after), 1);
    EXPECT_LT(after.size(), 10000u);
    EXPECT_EQ(ScanData(after), ScanData(before));
    writeFile(file, after);
    const QJsonObject tags = ExifTool(file, {"-Artist", "-XMP-dc:Title", "-XMP-dc:Description"});
    EXPECT_EQ(JsonText(tags, "Artist"), "Ann");
    EXPECT_EQ(JsonText(tags, "Title"), "Hello");
    EXPECT_EQ(JsonText(tags, "Description"), "");
    // Nothing more to drop, and what is no JPEG stays as it is.
    EXPECT_FALSE(DropJpegFileExtraXMP(bytes));
    std::vector<uint8_t> cut = ToBytes(before.substr(0, 300));
    EXPECT_FALSE(DropJpegFileExtraXMP(cut));
    EXPECT_EQ(ToString(cut), before.substr(0, 300));
}

namespace {

// An Exif segment in either byte order: IFD0 with the make and, when not
// 0, the orientation; IFD1 (the EXIF thumbnail's) with its own orientation
// when not 0.
TJpegMarker ExifSegment(bool little, uint16_t orientation, uint16_t thumbnailOrientation)
{
    std::string t = little ? std::string("II\x2A\0", 4) : std::string("MM\0\x2A", 4);
    const auto put = [&t, little](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            t += char(v >> (little ? 8 * i : 8 * (bytes - 1 - i)));
    };
    const auto ifd = [&](const std::vector<std::pair<uint16_t, uint16_t>>& shorts, bool make, uint32_t next) {
        put(uint32_t(shorts.size() + (make ? 1 : 0)), 2);
        if (make) {
            put(0x010F, 2);
            put(2, 2);  // ASCII, four bytes in the entry
            put(4, 4);
            t += std::string("Abc\0", 4);
        }
        for (const auto& [tag, value] : shorts) {
            put(tag, 2);
            put(3, 2);
            put(1, 4);
            put(value, 2);
            put(0, 2);
        }
        put(next, 4);
    };
    put(8, 4);
    std::vector<std::pair<uint16_t, uint16_t>> first = {{0x011A, 72}};
    if (orientation)
        first.insert(first.begin(), {0x0112, orientation});
    const uint32_t ifd1 = thumbnailOrientation ? uint32_t(8 + 2 + (first.size() + 1) * 12 + 4) : 0;
    ifd(first, true, ifd1);
    if (thumbnailOrientation)
        ifd({{0x0112, thumbnailOrientation}}, false, 0);
    return TJpegMarker{0xE1, ToBytes(std::string("Exif\0\0", 6) + t)};
}

} // namespace

TEST(JpegMarkers, ExifOrientationBecomesTopLeftAndNothingElseChanges)
{
    const struct {
        const char* what;
        bool little;
        uint16_t picture, thumbnail;  // orientations, 0 for none
    } cases[] = {
        {"little-endian 6", true, 6, 0},  {"big-endian 8", false, 8, 0}, {"the thumbnail's only", true, 0, 3},
        {"both", false, 5, 7},            {"already 1", true, 1, 1},     {"no orientation", false, 0, 0},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        std::vector<TJpegMarker> markers = {ExifSegment(c.little, c.picture, c.thumbnail),
                                            {0xE1, ToBytes("http://ns.adobe.com/xap/1.0/")}};
        const std::vector<TJpegMarker> before = markers;
        const int changed = (c.picture > 1) + (c.thumbnail > 1);
        EXPECT_EQ(ResetExifOrientation(markers), changed > 0) << c.what;
        EXPECT_EQ(markers[1].Data, before[1].Data) << c.what;
        // A value below 256 differs from 1 in one byte.
        ASSERT_EQ(markers[0].Data.size(), before[0].Data.size()) << c.what;
        int differing = 0;
        for (size_t i = 0; i < before[0].Data.size(); ++i)
            differing += markers[0].Data[i] != before[0].Data[i];
        EXPECT_EQ(differing, changed) << c.what;
        // exiftool reads the result as top-left in both places, the rest kept.
        TPictureMeta meta;
        meta.Markers = markers;
        const std::string file = dir.file("o.jpg");
        WriteJpeg(file, PhotoLike(16, 16), meta);
        const QJsonObject tags =
            ExifTool(file, {"-G1", "-n", "-IFD0:Orientation", "-IFD1:Orientation", "-Make", "-XResolution"});
        EXPECT_EQ(JsonText(tags, "IFD0:Make"), "Abc") << c.what;
        EXPECT_EQ(JsonText(tags, "IFD0:XResolution"), "72") << c.what;
        EXPECT_EQ(JsonText(tags, "IFD0:Orientation"), c.picture ? "1" : "") << c.what;
        EXPECT_EQ(JsonText(tags, "IFD1:Orientation"), c.thumbnail ? "1" : "") << c.what;
    }
    // Damaged segments are left as they are and never read past their end.
    const TJpegMarker good = ExifSegment(true, 6, 6);
    for (size_t cut = 0; cut < good.Data.size(); ++cut) {
        std::vector<TJpegMarker> markers = {{0xE1, std::vector<uint8_t>(good.Data.begin(), good.Data.begin() + long(cut))}};
        ResetExifOrientation(markers);
    }
}
