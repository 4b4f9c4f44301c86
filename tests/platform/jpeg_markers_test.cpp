#include <gtest/gtest.h>

#include <random>

#include "ExifOrientation.h"
#include "JpegMarkers.h"
#include "PictureSamples.h"
#include "StoredPictures.h"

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

namespace {

// A resource with a name (a Pascal string padded to an even size) and its
// data padded to an even size.
std::string NamedResource(const std::string& signature, uint16_t id, const std::string& name, const std::string& data)
{
    std::string r = signature + char(id >> 8) + char(id & 0xFF) + char(name.size()) + name;
    if (r.size() % 2)
        r += '\0';
    for (int shift = 24; shift >= 0; shift -= 8)
        r += char(uint32_t(data.size()) >> shift);
    return r + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// The block split over APP13 segments as a writer does it: each part
// after the header as large as a segment allows.
std::vector<TJpegMarker> Segments(const std::string& block)
{
    std::vector<TJpegMarker> segments;
    const size_t part = 65533 - kHeader.size();
    for (size_t pos = kHeader.size(); pos < block.size(); pos += part)
        segments.push_back(APP13(kHeader + block.substr(pos, part)));
    return segments;
}

// The Photoshop segments among the markers joined into one block, and the
// codes of all markers in order.
std::string JoinedBlock(const std::vector<TJpegMarker>& markers)
{
    std::string block;
    for (const TJpegMarker& m : markers) {
        if (m.Code != kMarkerAPP13)
            continue;
        const std::string data = ToString(m.Data);
        EXPECT_EQ(data.substr(0, kHeader.size()), kHeader);
        EXPECT_LE(data.size(), 65533u);
        block += block.empty() ? data : data.substr(kHeader.size());
    }
    return block;
}

std::vector<uint8_t> Codes(const std::vector<TJpegMarker>& markers)
{
    std::vector<uint8_t> codes;
    for (const TJpegMarker& m : markers)
        codes.push_back(m.Code);
    return codes;
}

std::string Iptc(const std::string& caption) { return Resource("8BIM", 0x0404, "\x1C\x02\x78" + BigEndian(uint32_t(caption.size()), 2) + caption, uint32_t(caption.size() + 5)); }

} // namespace

// Only the IPTC resource changes; resources of every signature, with
// names, odd sizes and their padding, and the bytes after the last
// resource stay as they were.
TEST(JpegMarkers, ARewriteKeepsEveryOtherResourceByteForByte)
{
    const std::string resolution = NamedResource("8BIM", 0x03ED, "", std::string("\0\x48\0\0\0\x01\0\x01\0\x48\0\0\0\x01\0\x01", 16));
    const std::string mesa = NamedResource("MeSa", 0x0001, "", "odd");
    const std::string path = NamedResource("8BIM", 0x07D0, "Path 1", std::string(26 * 3, '\x06'));
    const std::string clipping = NamedResource("8BIM", 0x0BB7, "", std::string("\x06Path 1\0\x01\0\0", 11));
    const std::string photoshop = NamedResource("PHUT", 0x0002, "ab", "x");
    const std::string tail("\0\0\x01\x02", 4);
    // A resource declaring more than the block holds: no reader can go past
    // it, so a new IPTC resource goes before it.
    const std::string cut = Resource("8BIM", 0x0422, "abcd", 40);
    const struct {
        const char* what;
        std::string block;
        std::string expected;  // with the caption "New"
        std::string emptied;   // with an empty list
    } cases[] = {
        {"between resources of other programs", kHeader + resolution + mesa + Iptc("Old") + path + clipping,
         kHeader + resolution + mesa + Iptc("New") + path + clipping, kHeader + resolution + mesa + path + clipping},
        {"none yet", kHeader + mesa + path + photoshop, kHeader + mesa + path + photoshop + Iptc("New"),
         kHeader + mesa + path + photoshop},
        {"bytes after the resources", kHeader + path + Iptc("Old") + tail, kHeader + path + Iptc("New") + tail,
         kHeader + path + tail},
        {"none yet, bytes after", kHeader + clipping + tail, kHeader + clipping + Iptc("New") + tail,
         kHeader + clipping + tail},
        {"a cut resource last", kHeader + mesa + cut, kHeader + mesa + Iptc("New") + cut, kHeader + mesa + cut},
        {"a second IPTC resource", kHeader + Iptc("Old") + clipping + Iptc("Older"), kHeader + Iptc("New") + clipping,
         kHeader + clipping},
    };
    TIPTCList caption;
    caption.Add(2, 120, "New");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TJpegMarker> markers = {APP13(c.block)};
        StoreIPTCInMarkers(markers, caption);
        EXPECT_EQ(JoinedBlock(markers), c.expected);
        EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), "New");
        StoreIPTCInMarkers(markers, TIPTCList());
        EXPECT_EQ(JoinedBlock(markers), c.emptied);
    }
}

// A block larger than a segment is read whole from its consecutive
// segments and written back over as many as it needs, where the old ones
// stood; a block of its own elsewhere stays as it is.
TEST(JpegMarkers, ABlockOverSeveralSegmentsIsOneBlock)
{
    std::string big(190000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    const std::string bigResource = NamedResource("8BIM", 0x0FA0, "", big);
    const std::string after = NamedResource("MeSa", 0x0BB7, "", "last");
    const std::string other = kHeader + NamedResource("8BIM", 0x03ED, "", std::string(16, '\x01'));
    const std::string longCaption(20000, 'c');
    const struct {
        const char* what;
        std::string before, after;  // around the big resource
        std::string caption;
    } cases[] = {
        {"IPTC first", Iptc("Old"), after, "New"},
        {"IPTC in the last segment", "", Iptc("Old") + after, "New"},
        {"a caption that needs one more segment", Iptc("Old"), after, longCaption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string block = kHeader + c.before + bigResource + c.after;
        std::vector<TJpegMarker> markers = {APP13(other), {0xE1, ToBytes("Exif")}, {0xE2, ToBytes("ICC")}};
        const std::vector<TJpegMarker> segments = Segments(block);
        ASSERT_EQ(segments.size(), 3u);
        markers.insert(markers.end() - 1, segments.begin(), segments.end());
        EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), "Old");

        TIPTCList list;
        list.Add(2, 120, c.caption);
        StoreIPTCInMarkers(markers, list);
        const std::string expected = kHeader + (c.before.empty() ? "" : Iptc(c.caption)) + bigResource
                                     + (c.before.empty() ? Iptc(c.caption) : "") + after;
        const size_t part = 65533 - kHeader.size();
        const size_t count = (expected.size() - kHeader.size() + part - 1) / part;
        EXPECT_EQ(count, c.caption.size() > 1000 ? 4u : 3u);
        std::vector<uint8_t> codes = {kMarkerAPP13, 0xE1};
        codes.insert(codes.end(), count, kMarkerAPP13);
        codes.push_back(0xE2);
        EXPECT_EQ(Codes(markers), codes);
        EXPECT_EQ(ToString(markers[0].Data), other);
        // Compared as a whole: a difference would print 200 KB.
        const std::string joined = JoinedBlock(std::vector<TJpegMarker>(markers.begin() + 2, markers.end()));
        EXPECT_EQ(joined.size(), expected.size());
        EXPECT_TRUE(joined == expected);
        EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), c.caption);
    }
    // Segments of nothing but the IPTC resource go with it.
    const std::vector<TJpegMarker> only = Segments(kHeader + Iptc(longCaption) + Iptc(longCaption) + Iptc(longCaption) + Iptc(longCaption));
    ASSERT_EQ(only.size(), 2u);
    std::vector<TJpegMarker> markers = {{0xE1, ToBytes("Exif")}, only[0], only[1], {0xFE, ToBytes("c")}};
    EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), longCaption);
    StoreIPTCInMarkers(markers, TIPTCList());
    EXPECT_EQ(Codes(markers), (std::vector<uint8_t>{0xE1, 0xFE}));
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

// A published copy keeps EXIF, the IPTC resource alone, the whole ICC
// profile, the main XMP packet, JFIF, Adobe and comments, in their order;
// every other application segment goes.
TEST(JpegMarkers, PublishedCopiesKeepOnlyTheMetadataTheyNeed)
{
    const std::string main("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42);
    const std::string extension = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + "history";
    const std::string exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\0", 16);
    const std::string clipping = NamedResource("8BIM", 0x0BB7, "", "\x06Path 1");
    const std::string preview = NamedResource("8BIM", 0x040C, "", std::string(300, 'p'));
    const struct {
        TJpegMarker marker;
        bool kept;
    } rows[] = {
        {{0xE0, ToBytes(std::string("JFIF\0\1\2", 7))}, true},
        {{0xE0, ToBytes(std::string("JFXX\0\x10", 6))}, false},
        {{0xE1, ToBytes(exif)}, true},
        {{0xE1, ToBytes(exif + "second")}, false},
        {{0xE1, ToBytes(main)}, true},
        {{0xE1, ToBytes(extension)}, false},
        {{0xE2, ToBytes(std::string("ICC_PROFILE\0\1\2", 14) + "first half")}, true},
        {{0xE2, ToBytes(std::string("MPF\0MM\0\x2A", 8))}, false},
        {{0xE2, ToBytes(std::string("ICC_PROFILE\0\2\2", 14) + "second half")}, true},
        {{0xE2, ToBytes(std::string("FPXR\0", 5))}, false},
        {{0xE3, ToBytes("Meta")}, false},
        {{0xEB, ToBytes(std::string("JP\0\x01\0\0\0\x01", 8) + std::string(60000, 'c'))}, false},
        {{0xEB, ToBytes(std::string("JP\0\x01\0\0\0\x02", 8) + std::string(60000, 'c'))}, false},
        {{0xEC, ToBytes("Ducky")}, false},
        {{kMarkerAPP13, ToBytes("Adobe_CM\0")}, false},
        {{0xEE, ToBytes(std::string("Adobe\0\x64\0\0\0\0\x01", 12))}, true},
        {{0xEF, ToBytes("maker")}, false},
        {{0xFE, ToBytes("a comment")}, true},
    };
    std::vector<TJpegMarker> markers;
    std::vector<TJpegMarker> expected;
    for (const auto& row : rows) {
        markers.push_back(row.marker);
        if (row.kept)
            expected.push_back(row.marker);
    }
    // The Photoshop block, over two segments, between EXIF and XMP: only
    // its IPTC resource stays, in one segment where the block stood.
    const std::vector<TJpegMarker> block = Segments(kHeader + preview + Iptc("Named") + clipping + std::string(70000, 'x'));
    ASSERT_EQ(block.size(), 2u);
    markers.insert(markers.begin() + 4, block.begin(), block.end());
    expected.insert(expected.begin() + 2, APP13(kHeader + Iptc("Named")));

    EXPECT_TRUE(KeepPublishedMarkers(markers));
    ASSERT_EQ(Codes(markers), Codes(expected));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(markers[i].Data == expected[i].Data) << i;
    EXPECT_EQ(IPTCFromMarkers(markers).StringAt(0), "Named");
    // What is kept is kept as it is.
    EXPECT_FALSE(KeepPublishedMarkers(markers));
    EXPECT_EQ(markers.size(), expected.size());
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
    ASSERT_TRUE(KeepPublishedJpegFileMarkers(bytes));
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
    EXPECT_FALSE(KeepPublishedJpegFileMarkers(bytes));
    std::vector<uint8_t> cut = ToBytes(before.substr(0, 300));
    EXPECT_FALSE(KeepPublishedJpegFileMarkers(cut));
    EXPECT_EQ(ToString(cut), before.substr(0, 300));
}

namespace {

// An Exif segment in either byte order: IFD0 with the make and, when not
// 0, the orientation; IFD1 (the EXIF thumbnail's) with its own orientation
// when not 0. The orientations are stored as SHORTs, or as LONGs as some
// writers store them.
TJpegMarker ExifSegment(bool little, uint16_t orientation, uint16_t thumbnailOrientation, bool asLong = false)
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
            const bool longValue = asLong && tag == 0x0112;
            put(tag, 2);
            put(longValue ? 4 : 3, 2);
            put(1, 4);
            if (longValue) {
                put(value, 4);
            } else {
                put(value, 2);
                put(0, 2);
            }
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
        bool asLong;
    } cases[] = {
        {"little-endian 6", true, 6, 0, false},  {"big-endian 8", false, 8, 0, false},
        {"the thumbnail's only", true, 0, 3, false}, {"both", false, 5, 7, false},
        {"already 1", true, 1, 1, false},        {"no orientation", false, 0, 0, false},
        {"little-endian LONG 6", true, 6, 0, true}, {"big-endian LONGs 8 and 3", false, 8, 3, true},
        {"LONG 1", false, 1, 0, true},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        std::vector<TJpegMarker> markers = {ExifSegment(c.little, c.picture, c.thumbnail, c.asLong),
                                            {0xE1, ToBytes("http://ns.adobe.com/xap/1.0/")}};
        const std::vector<TJpegMarker> before = markers;
        // Read as readers read it, LONG or SHORT.
        EXPECT_EQ(ExifOrientationTag(markers), c.picture ? c.picture : 1) << c.what;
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
    for (const bool asLong : {false, true}) {
        const TJpegMarker good = ExifSegment(true, 6, 6, asLong);
        for (size_t cut = 0; cut < good.Data.size(); ++cut) {
            std::vector<TJpegMarker> markers = {
                {0xE1, std::vector<uint8_t>(good.Data.begin(), good.Data.begin() + long(cut))}};
            ExifOrientationTag(markers);
            ResetExifOrientation(markers);
        }
    }
}

namespace {

const std::string kXMPNamespace("http://ns.adobe.com/xap/1.0/\0", 29);

// An XMP packet around one rdf:Description.
std::string XMPPacket(const std::string& description)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           + description + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

} // namespace

// The XMP packet's orientation (tiff:Orientation) is set upright with the
// EXIF one, in either form writers store it, one digit changing: in a copy
// that the encoder writes, in markers and in a file's bytes. What is no
// orientation of the TIFF namespace stays.
TEST(JpegMarkers, XMPOrientationBecomesTopLeftWithExif)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    const std::string tiff = "xmlns:tiff='http://ns.adobe.com/tiff/1.0/'";
    const struct {
        const char* what;
        std::string description;
        bool changed;
    } cases[] = {
        {"an attribute", "<rdf:Description rdf:about='' " + tiff + " tiff:Make='Cam' tiff:Orientation=\"6\"/>", true},
        {"an attribute spaced, in single quotes",
         "<rdf:Description rdf:about=''\n  " + tiff + "\n  tiff:Orientation = '8'\n  tiff:Make='Cam'/>", true},
        {"an element", "<rdf:Description rdf:about='' " + tiff + "><tiff:Make>Cam</tiff:Make>"
                       "<tiff:Orientation>6</tiff:Orientation></rdf:Description>", true},
        {"another prefix for the namespace",
         "<rdf:Description rdf:about='' xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Make='Cam' t:Orientation='5'/>",
         true},
        {"another namespace's orientation",
         "<rdf:Description rdf:about='' " + tiff + " xmlns:my='http://example.org/my/' tiff:Make='Cam' "
         "my:Orientation='6'/>", false},
        {"already 1", "<rdf:Description rdf:about='' " + tiff + " tiff:Make='Cam' tiff:Orientation='1'/>", false},
    };
    ScratchDir dir;
    const std::string file = dir.file("x.jpg");
    WriteJpeg(file, PhotoLike(16, 16));
    const std::string plain = readFile(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TJpegMarker xmp{0xE1, ToBytes(kXMPNamespace + XMPPacket(c.description))};
        // The packet put into a file after its JFIF segment, as it was.
        const size_t afterJfif = 4 + (size_t(uint8_t(plain[4])) << 8 | uint8_t(plain[5]));
        const std::string segment = "\xFF\xE1" + BigEndian(uint32_t(xmp.Data.size() + 2), 2) + ToString(xmp.Data);
        const std::string tagged = plain.substr(0, afterJfif) + segment + plain.substr(afterJfif);
        writeFile(file, tagged);
        const QJsonObject before = ExifToolAll(file);
        ASSERT_EQ(JsonText(before, "XMP-tiff:Make"), "Cam");

        std::vector<TJpegMarker> markers = {xmp};
        EXPECT_EQ(ResetExifOrientation(markers), c.changed);
        ASSERT_EQ(markers[0].Data.size(), xmp.Data.size());
        size_t differing = 0;
        for (size_t i = 0; i < xmp.Data.size(); ++i)
            differing += markers[0].Data[i] != xmp.Data[i];
        EXPECT_EQ(differing, c.changed ? 1u : 0u);

        std::vector<uint8_t> bytes = ToBytes(tagged);
        EXPECT_EQ(ResetJpegFileExifOrientation(bytes), c.changed);
        EXPECT_TRUE(ToString(bytes) == plain.substr(0, afterJfif) + segment.substr(0, 4) + ToString(markers[0].Data)
                                           + plain.substr(afterJfif));
        writeFile(file, ToString(bytes));
        const std::map<std::string, std::string> changed = ChangedTags(before, ExifToolAll(file));
        if (c.changed)
            EXPECT_EQ(changed, (std::map<std::string, std::string>{{"XMP-tiff:Orientation", "Horizontal (normal)"}}));
        else
            EXPECT_TRUE(changed.empty());

        // The encoder's copy.
        TPictureMeta meta;
        meta.Markers = {xmp};
        WriteJpeg(file, PhotoLike(16, 16), meta);
        const QJsonObject written = ExifTool(file, {"-G1", "-n", "-XMP-tiff:Orientation"});
        EXPECT_EQ(JsonText(written, "XMP-tiff:Orientation"),
                  c.changed || c.description.find("tiff:Orientation='1'") != std::string::npos ? "1" : "");
    }
}
