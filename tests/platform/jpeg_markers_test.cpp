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
