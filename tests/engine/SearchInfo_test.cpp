#include <gtest/gtest.h>

#include <QFileInfo>
#include <sstream>
#include <unistd.h>

#include "ImageIO.h"
#include "PictureSamples.h"
#include "SearchInfo.h"
#include "SearchTerms.h"
#include "StoredPictures.h"

using namespace testsupport;

namespace {

TSearchInfo ReadBack(const std::string& file)
{
    TSearchInfo info;
    ReadSearchInfo(file, info.Name, info.Keywords, info.Category);
    return info;
}

// IPTC record 2 as exiftool reads it: Caption-Abstract, Keywords (a list
// when there are several), Category.
struct TPeerView {
    std::string Name;
    QJsonArray Keywords;
    std::string Category;
};

TPeerView ExifToolView(const std::string& file)
{
    const QJsonObject o = ExifTool(file, {"-IPTC:all"});
    TPeerView v;
    v.Name = JsonText(o, "Caption-Abstract");
    const QJsonValue k = o.value("Keywords");
    v.Keywords = k.isArray() ? k.toArray() : (k.isUndefined() ? QJsonArray() : QJsonArray{k.toString()});
    v.Category = JsonText(o, "Category");
    return v;
}

// "Iptc.Application2.Caption  String  5  Beach" lines of exiv2 -pi.
std::vector<std::pair<std::string, std::string>> Exiv2Datasets(const std::string& file)
{
    std::string out;
    runProgram("exiv2", {"-pi", file}, &out);
    std::vector<std::pair<std::string, std::string>> sets;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key, type;
        int size = 0;
        fields >> key >> type >> size;
        std::string value;
        std::getline(fields, value);
        sets.emplace_back(key, Trim(value));
    }
    return sets;
}

std::string JpegFile(const ScratchDir& dir, const std::string& name, const TPictureMeta& meta = {})
{
    const std::string file = dir.file(name);
    WriteJpeg(file, PhotoLike(64, 48), meta);
    return file;
}

// A JPEG and a TIFF picture whose IPTC name is name.
std::vector<std::string> JpegAndTiff(const ScratchDir& dir, const std::string& name)
{
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, name);
    const std::string tiff = dir.file("p.tif");
    writeFile(tiff, ToString(TiffCodec().Encode(PhotoLike(64, 48), meta)));
    return {JpegFile(dir, "p.jpg", meta), tiff};
}


const std::string kPhotoshop("Photoshop 3.0\0", 14);

// An image resource: signature, id, name (a Pascal string padded to an
// even size), size, data padded to an even size.
std::string Resource(const std::string& signature, uint16_t id, const std::string& name, const std::string& data)
{
    std::string r = signature + BigEndian(id, 2) + char(name.size()) + name;
    if (r.size() % 2)
        r += '\0';
    return r + BigEndian(uint32_t(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string CaptionResource(const std::string& caption)
{
    return Resource("8BIM", 0x0404, "", "\x1C\x02\x78" + BigEndian(uint32_t(caption.size()), 2) + caption);
}

std::string Segment(uint8_t code, const std::string& data)
{
    return std::string("\xFF", 1) + char(code) + BigEndian(uint32_t(data.size() + 2), 2) + data;
}

// A JPEG whose Photoshop resources (the block without its header) stand in
// APP13 segments of at most 64 KB each, as a writer splits them, after
// the JFIF segment and before a comment.
std::string JpegWithResources(const ScratchDir& dir, const std::string& name, const std::string& resources)
{
    const std::string file = JpegFile(dir, name);
    const std::string plain = readFile(file);
    const size_t afterJfif = 4 + (size_t(uint8_t(plain[4])) << 8 | uint8_t(plain[5]));
    std::string segments;
    const size_t part = 65533 - kPhotoshop.size();
    for (size_t pos = 0; pos < resources.size(); pos += part)
        segments += Segment(0xED, kPhotoshop + resources.substr(pos, part));
    writeFile(file, plain.substr(0, afterJfif) + segments + Segment(0xFE, "after") + plain.substr(afterJfif));
    return file;
}

// The resources of a file's Photoshop block, joined from its APP13
// segments, as (signature and id, the resource's bytes); and the codes of
// the segments before the picture.
struct TBlockView {
    std::vector<std::pair<std::string, std::string>> Resources;
    std::string Tail;  // bytes after the last resource
    std::string Codes;
};

TBlockView PhotoshopBlock(const std::string& file)
{
    const std::string jpeg = readFile(file);
    TBlockView view;
    std::string block;
    for (size_t pos = 2; pos + 4 <= jpeg.size() && uint8_t(jpeg[pos + 1]) != 0xDA;) {
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        if (uint8_t(jpeg[pos + 1]) >= 0xE0)
            view.Codes += char(jpeg[pos + 1]);
        if (uint8_t(jpeg[pos + 1]) == 0xED && jpeg.compare(pos + 4, kPhotoshop.size(), kPhotoshop) == 0)
            block += jpeg.substr(pos + 4 + kPhotoshop.size(), length - 2 - kPhotoshop.size());
        pos += 2 + length;
    }
    size_t pos = 0;
    while (pos + 12 <= block.size()) {
        const size_t sizeAt = pos + 6 + ((size_t(uint8_t(block[pos + 6])) + 2) & ~size_t(1));
        const uint32_t size = uint32_t(uint8_t(block[sizeAt])) << 24 | uint32_t(uint8_t(block[sizeAt + 1])) << 16
                              | uint32_t(uint8_t(block[sizeAt + 2])) << 8 | uint8_t(block[sizeAt + 3]);
        const size_t end = sizeAt + 4 + size + (size & 1);
        if (end > block.size())
            break;
        view.Resources.emplace_back(block.substr(pos, 6), block.substr(pos, end - pos));
        pos = end;
    }
    view.Tail = block.substr(pos);
    return view;
}

// Russian texts as a writer of ISO 8859-5 (1:90 ESC - L) and one of
// Windows-1251 (1:90 absent) store them.
struct TRussianTexts {
    std::string ByLine;   // "Иван Иванов"
    std::string Caption;  // "Москва"
    std::string River;    // "река"
    std::string Forest;   // "лес"
};
const TRussianTexts kIso88595 = {"\xB8\xD2\xD0\xDD \xB8\xD2\xD0\xDD\xDE\xD2", "\xBC\xDE\xE1\xDA\xD2\xD0",
                                 "\xE0\xD5\xDA\xD0", "\xDB\xD5\xE1"};
const TRussianTexts kWindows1251 = {"\xC8\xE2\xE0\xED \xC8\xE2\xE0\xED\xEE\xE2", "\xCC\xEE\xF1\xEA\xE2\xE0",
                                    "\xF0\xE5\xEA\xE0", "\xEB\xE5\xF1"};

// exiftool without translating texts: it stores and shows their bytes.
const std::vector<std::string> kUntranslated = {"-charset", "Latin", "-charset", "iptc=Latin"};

// A JPEG and a TIFF picture whose IPTC holds the texts as their bytes
// (By-line, caption, two keywords), after the 1:90 value given as exiftool
// takes it ("ESC - L"; none when empty), stored by exiftool.
std::vector<std::string> RussianPictures(const ScratchDir& dir, const std::string& codedCharacterSet,
                                         const TRussianTexts& texts)
{
    std::vector<std::string> args = {"-q", "-overwrite_original"};
    args.insert(args.end(), kUntranslated.begin(), kUntranslated.end());
    if (!codedCharacterSet.empty())
        args.push_back("-IPTC:CodedCharacterSet=" + codedCharacterSet);
    const std::pair<const char*, std::string> values[] = {
        {"By-line", texts.ByLine},
        {"Caption-Abstract", texts.Caption},
        {"Keywords", texts.River},
        {"Keywords", texts.Forest},
    };
    int n = 0;
    for (const auto& [tag, bytes] : values) {
        const std::string value = dir.file("value" + std::to_string(n++));
        writeFile(value, bytes);
        args.push_back(std::string("-IPTC:") + tag + "<=" + value);
    }
    const std::string tiff = dir.file("russian.tif");
    writeFile(tiff, ToString(TiffCodec().Encode(PhotoLike(64, 48), {})));
    const std::vector<std::string> files = {JpegFile(dir, "russian.jpg"), tiff};
    for (const std::string& file : files) {
        std::vector<std::string> withFile = args;
        withFile.push_back(file);
        RunPeer("exiftool", withFile);
    }
    return files;
}

// The bytes of an IPTC tag as stored; the values of a list one a line.
std::string StoredIPTC(const std::string& file, const std::string& tag)
{
    std::vector<std::string> args = {"-b"};
    args.insert(args.end(), kUntranslated.begin(), kUntranslated.end());
    args.push_back("-IPTC:" + tag);
    args.push_back(file);
    std::string out;
    runProgram("exiftool", args, &out);
    return out;
}

// A stray marker (FF 12) in the middle of a picture's compressed data:
// libjpeg shows the picture but stops at the marker when it reads on to
// the picture's end.
std::string WithStrayMarkerInData(const std::string& picture)
{
    const size_t scan = picture.size() - ScanData(picture).size();
    size_t middle = scan + (picture.size() - scan) / 2;
    while (uint8_t(picture[middle - 1]) == 0xFF)
        ++middle;
    return picture.substr(0, middle) + "\xFF\x12" + picture.substr(middle);
}

// exiftool's check of a file: "OK", else the count of its warnings and
// each warning, one a line.
std::string Validated(const std::string& file)
{
    std::string out;
    runProgram("exiftool", {"-a", "-validate", "-s3", "-Warning", file}, &out);
    return out;
}
} // namespace

TEST(SearchInfo, SplitCommaList)
{
    using Parts = std::vector<std::string>;
    const std::pair<std::string, Parts> cases[] = {
        {"sea, sky", {"sea", "sky"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"a, ", {"a", ""}},
        {"", {}},
        {"sea,, sky ,", {"sea", "", "sky"}},
        {" \tone two\n", {"one two"}},
        {",", {""}},
    };
    for (const auto& [text, parts] : cases)
        EXPECT_EQ(SplitCommaList(text), parts) << "'" << text << "'";
}

TEST(SearchInfo, ShownValuesAndTheKeywordRecords)
{
    TIPTCList list;
    list.Add(2, 120, "First");
    list.Add(2, 25, "sea");
    list.Add(2, 5, "other");
    list.Add(2, 120, "Second");
    list.Add(2, 25, "sky");
    const TSearchInfo info = SearchInfoOf(list);
    EXPECT_EQ(info.Name, "First");
    EXPECT_EQ(info.Keywords, "sea, sky");
    EXPECT_EQ(info.Category, "");
    DeleteKeywordRecords(list);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(2, 25), -1);
    EXPECT_EQ(list.StringAt(1), "other");
}

TEST(SearchInfo, WhatWeWritePeersReadBack)
{
    ScratchDir dir;
    const std::string file = JpegFile(dir, "p.jpg");
    ASSERT_TRUE(SaveSearchInfoToFile(file, "  Beach  ", "sky, sea,, ", " Holiday"));
    const TPeerView v = ExifToolView(file);
    EXPECT_EQ(v.Name, "Beach");
    EXPECT_EQ(v.Keywords, QJsonArray({"sky", "sea"}));
    EXPECT_EQ(v.Category, "Holiday");
    const auto sets = Exiv2Datasets(file);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Iptc.Application2.Caption", "Beach"},
        {"Iptc.Application2.Keywords", "sky"},
        {"Iptc.Application2.Keywords", "sea"},
        {"Iptc.Application2.Category", "Holiday"},
    };
    EXPECT_EQ(sets, expected);

    // Non-ASCII texts carry the UTF-8 mark, so peers read them right.
    ASSERT_TRUE(SaveSearchInfoToFile(file, "Café am Meer", "Strand, Ärmel", "Озеро"));
    const TPeerView u = ExifToolView(file);
    EXPECT_EQ(u.Name, "Café am Meer");
    EXPECT_EQ(u.Keywords, QJsonArray({"Strand", "Ärmel"}));
    EXPECT_EQ(u.Category, "Озеро");
    const TSearchInfo back = ReadBack(file);
    EXPECT_EQ(back.Name, "Café am Meer");
    EXPECT_EQ(back.Keywords, "Strand, Ärmel");
    EXPECT_EQ(back.Category, "Озеро");
}

TEST(SearchInfo, WhatPeersWriteWeRead)
{
    ScratchDir dir;
    const std::string utf8 = JpegFile(dir, "u.jpg");
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-IPTC:CodedCharacterSet=UTF8",
                                      "-Caption-Abstract=Schön", "-Keywords=tree", "-Keywords=sky",
                                      "-Keywords=sea", "-Category=Fun", utf8}),
              0);
    TSearchInfo info = ReadBack(utf8);
    EXPECT_EQ(info.Name, "Schön");
    EXPECT_EQ(info.Keywords, "tree, sky, sea");
    EXPECT_EQ(info.Category, "Fun");

    // Without the mark, exiftool stores Latin texts as Windows-1252 bytes.
    const std::string latin = JpegFile(dir, "l.jpg");
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-charset", "iptc=Latin",
                                      "-Caption-Abstract=Schön €", latin}),
              0);
    EXPECT_EQ(ReadBack(latin).Name, "Schön €");

    const std::string none = JpegFile(dir, "n.jpg");
    info = ReadBack(none);
    EXPECT_EQ(info.Name + info.Keywords + info.Category, "");
}

TEST(SearchInfo, SavingKeepsTheCompressedPictureAndTheOtherMetadata)
{
    ScratchDir dir;
    const std::string file = JpegFile(dir, "p.jpg");
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-Photoshop:URL=http://example.org/",
                                      "-Caption-Abstract=Old", "-Keywords=gone", file}),
              0);
    const std::string before = readFile(file);
    ASSERT_TRUE(SaveSearchInfoToFile(file, "", "", "Only category"));
    const std::string after = readFile(file);
    EXPECT_EQ(ScanData(after), ScanData(before));
    const QJsonObject o = ExifTool(file, {"-Artist", "-Photoshop:URL", "-IPTC:all"});
    EXPECT_EQ(JsonText(o, "Artist"), "Ann");
    EXPECT_EQ(JsonText(o, "URL"), "http://example.org/");
    // The emptied name and keywords are gone: items of zero length are not
    // stored.
    EXPECT_FALSE(o.contains("Caption-Abstract"));
    EXPECT_FALSE(o.contains("Keywords"));
    EXPECT_EQ(JsonText(o, "Category"), "Only category");
}

// Photoshop resources of every program (here a "MeSa" one among Photoshop's
// own), a clipping path with its name, and their padding are kept byte for
// byte by a save; only the IPTC resource is new.
TEST(SearchInfo, SavingKeepsEveryPhotoshopResource)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::vector<std::string> before = {
        Resource("8BIM", 0x03ED, "", BigEndian(72 << 16) + BigEndian(0x00010001) + BigEndian(72 << 16) + BigEndian(0x00010001)),
        Resource("MeSa", 0x0001, "", "odd"),
        CaptionResource("Old"),
        Resource("8BIM", 0x07D0, "Path 1", BigEndian(6, 2) + std::string(24, '\0') + BigEndian(0, 2) + std::string(24, '\x01')),
        Resource("8BIM", 0x0BB7, "", "\x06Path 1" + BigEndian(0x00010000) + BigEndian(1, 2)),
    };
    std::string resources;
    for (const std::string& r : before)
        resources += r;
    const std::string file = JpegWithResources(dir, "clipped.jpg", resources);
    ASSERT_EQ(JsonText(ExifTool(file, {"-ClippingPathName"}), "ClippingPathName"), "Path 1");
    const std::string scan = ScanData(readFile(file));
    EXPECT_EQ(ReadBack(file).Name, "Old");

    ASSERT_TRUE(SaveSearchInfoToFile(file, "New", "sea", ""));
    const TBlockView after = PhotoshopBlock(file);
    ASSERT_EQ(after.Resources.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.Resources[i].first, before[i].substr(0, 6)) << i;
        if (i != 2) {
            EXPECT_EQ(after.Resources[i].second, before[i]) << i;
        }
    }
    EXPECT_EQ(after.Tail, "");
    EXPECT_EQ(ScanData(readFile(file)), scan);
    EXPECT_EQ(ReadBack(file).Name, "New");
    const QJsonObject tags = ExifTool(file, {"-Caption-Abstract", "-Keywords", "-ClippingPathName"});
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "New");
    EXPECT_EQ(JsonText(tags, "Keywords"), "sea");
    EXPECT_EQ(JsonText(tags, "ClippingPathName"), "Path 1");
    EXPECT_EQ(Validated(file), "OK\n");
}

// A block larger than a segment (a 150 KB resource) stands in three APP13
// segments: it is read whole, and written back whole over as many
// segments as it needs, where the old ones stood, whatever the caption's
// length.
TEST(SearchInfo, APhotoshopBlockOverSeveralSegmentsIsSavedWhole)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    std::string data(150000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13 + i / 509);
    const std::string big = Resource("8BIM", 0x0FA0, "", data);
    const std::string last = Resource("8BIM", 0x0BB7, "", "\x06Path 1" + BigEndian(0x00010000) + BigEndian(1, 2));
    const std::string longCaption(2000, 'w');
    const struct {
        const char* what;
        bool iptcFirst;
        std::string caption;
    } cases[] = {
        {"IPTC before the large resource", true, "Beach"},
        {"a long caption", true, longCaption},
        {"IPTC in the last segment", false, "Beach"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string old = CaptionResource("Old caption");
        const std::string file =
            JpegWithResources(dir, "big.jpg", c.iptcFirst ? old + big + last : big + old + last);
        ASSERT_EQ(PhotoshopBlock(file).Codes, "\xE0\xED\xED\xED\xFE");
        ASSERT_EQ(JsonText(ExifTool(file, {"-Caption-Abstract"}), "Caption-Abstract"), "Old caption");
        ASSERT_EQ(Validated(file), "OK\n");
        EXPECT_EQ(ReadBack(file).Name, "Old caption");

        ASSERT_TRUE(SaveSearchInfoToFile(file, c.caption, "", ""));
        EXPECT_EQ(Validated(file), "OK\n");
        EXPECT_EQ(JsonText(ExifTool(file, {"-Caption-Abstract"}), "Caption-Abstract"), c.caption);
        EXPECT_EQ(ReadBack(file).Name, c.caption);
        const TBlockView after = PhotoshopBlock(file);
        EXPECT_EQ(after.Codes, "\xE0\xED\xED\xED\xFE");
        EXPECT_EQ(after.Resources.size(), 3u);
        if (after.Resources.size() != 3u)
            continue;
        const size_t bigAt = c.iptcFirst ? 1 : 0;
        EXPECT_EQ(after.Resources[bigAt].second.size(), big.size());
        EXPECT_TRUE(after.Resources[bigAt].second == big);
        EXPECT_EQ(after.Resources[2].second, last);
        EXPECT_EQ(after.Tail, "");
    }
}

TEST(SearchInfo, BlankEditsLeaveTheFileUntouched)
{
    ScratchDir dir;
    const std::vector<std::string> files = JpegAndTiff(dir, "Kept");
    for (const std::string& path : files) {
        const std::string before = readFile(path);
        const QDateTime modified = QFileInfo(QString::fromStdString(path)).lastModified();
        ::usleep(20000);
        EXPECT_FALSE(SaveSearchInfoToFile(path, "  ", "\t", " \r\n"));
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).lastModified(), modified);
    }
    EXPECT_EQ(ReadBack(files[0]).Name, "Kept");
}

TEST(SearchInfo, OnlyTheFirstNameIsReplaced)
{
    ScratchDir dir;
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, "A");
    meta.IPTC.Add(2, 25, "k");
    meta.IPTC.Add(2, 120, "B");
    const std::string file = JpegFile(dir, "two.jpg", meta);
    ASSERT_TRUE(SaveSearchInfoToFile(file, "New", "x", ""));
    TBitmap bitmap;
    TImageIO io(bitmap);
    io.ReadInfoFromFile(file);
    const TIPTCList& list = io.Params().Meta.IPTC;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.StringAt(0), "New");
    EXPECT_EQ(list.StringAt(1), "B");
    EXPECT_EQ(list.Item(2).DataSet, 25);
    EXPECT_EQ(list.StringAt(2), "x");
}

TEST(SearchInfo, ReadingNeedsOnlyTheMetadata)
{
    ScratchDir dir;
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, "Title");
    const std::string file = JpegFile(dir, "cut.jpg", meta);
    const std::string whole = readFile(file);
    writeFile(file, whole.substr(0, whole.size() - ScanData(whole).size() / 2));
    EXPECT_EQ(ReadBack(file).Name, "Title");
}

TEST(SearchInfo, FilesThatCannotBeReadRaiseTheirError)
{
    ScratchDir dir;
    const std::string missing = dir.file("missing.jpg");
    const std::string expected = "Cannot open file \"" + missing + "\". No such file or directory";
    try {
        SaveSearchInfoToFile(missing, "a", "", "");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), expected);
    }
    std::string name, keywords, category;
    EXPECT_THROW(ReadSearchInfo(missing, name, keywords, category), EFOpenError);
    writeFile(dir.file("bad.jpg"), "not a picture");
    EXPECT_THROW(SaveSearchInfoToFile(dir.file("bad.jpg"), "a", "", ""), EImageError);
    EXPECT_EQ(readFile(dir.file("bad.jpg")), "not a picture");
}

// Saving or searching among many pictures, the user must learn which one
// is damaged.
TEST(SearchInfo, APictureThatCannotBeReadIsNamedInTheError)
{
    ScratchDir dir;
    const std::string jpeg = dir.file("text.jpg");
    writeFile(jpeg, "this is no picture");
    const std::string tiff = dir.file("text.tif");
    writeFile(tiff, "this is no picture");
    const struct {
        std::string path;
        std::string message;
    } rows[] = {
        {jpeg, "\"" + jpeg + "\": Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68"},
        {tiff, "\"" + tiff + "\": Cannot read TIFF picture: "},
    };
    for (const auto& row : rows) {
        for (const bool save : {true, false}) {
            SCOPED_TRACE(row.path + (save ? " saved" : " read"));
            try {
                std::string name, keywords, category;
                if (save)
                    SaveSearchInfoToFile(row.path, "a", "", "");
                else
                    ReadSearchInfo(row.path, name, keywords, category);
                ADD_FAILURE() << "no error";
            } catch (const EImageError& e) {
                EXPECT_EQ(e.Message().rfind(row.message, 0), 0u) << e.Message();
            }
            EXPECT_EQ(readFile(row.path), "this is no picture");
        }
    }
}

TEST(SearchInfo, AWriteThatFailsHalfWayLeavesThePictureWhole)
{
    ScratchDir dir;
    const std::vector<std::string> files = JpegAndTiff(dir, "Old name");
    for (const std::string& path : files) {
        const std::string before = readFile(path);
        const std::vector<std::string> entries = folderEntries(dir.path());
        try {
            const FileSizeLimit fullDisk(before.size() / 2);
            SaveSearchInfoToFile(path, "New name", "a, b", "c");
            ADD_FAILURE() << path << " written past the limit";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + path + "\". File too large");
        }
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(folderEntries(dir.path()), entries);
    }
    EXPECT_EQ(ReadBack(files[0]).Name, "Old name");
}

// A save reports success only when a peer reads the information back;
// a format that cannot hold it is left as it is, with the line that says
// why.
TEST(SearchInfo, OtherFormatsAreSavedWhereTheyCanHoldTheInformation)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    for (const char* name : {"p.tif", "p.png", "p.gif", "p.bmp", "p.pcx", "p.ppm", "p.jp2"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        TBitmap bitmap = PhotoLike(16, 16);
        ASSERT_TRUE(TImageIO(bitmap).SaveToFile(file));
        const std::string before = readFile(file);
        std::string why;
        const bool saved = SaveSearchInfoToFile(file, "Some name", "a, b", "Cat", &why);
        EXPECT_EQ(saved, std::string(name) == "p.tif");
        const TPeerView v = ExifToolView(file);
        if (saved) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(ReadBack(file).Name, "Some name");
            EXPECT_EQ(v.Name, "Some name");
            EXPECT_EQ(v.Keywords, QJsonArray({"a", "b"}));
        } else {
            const std::string format = CodecFor(FileTypeOfPath(name)).Name();
            EXPECT_EQ(why, std::string(name) + ": " + format + " pictures cannot hold search information");
            EXPECT_EQ(readFile(file), before);
            EXPECT_EQ(v.Name, "");
        }
    }
}

// The pictures that cannot hold the information, or cannot be given it
// here, are left byte for byte; the TIFF pictures that a turn would
// lose pages of or encode anew take it.
TEST(SearchInfo, PicturesThatCannotBeWrittenWholeAreLeftAsTheyAre)
{
    ScratchDir dir;
    for (const TUnkeptPicture& picture : MakeUnkeptPictures(dir.path())) {
        SCOPED_TRACE(picture.Path);
        const std::string before = readFile(picture.Path);
        std::string why;
        const bool saved = SaveSearchInfoToFile(picture.Path, "Name", "a", "b", &why);
        EXPECT_EQ(why, picture.SearchInfoLine);
        if (picture.SearchInfoLine.empty()) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(ReadBack(picture.Path).Name, "Name");
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readFile(picture.Path), before);
        // Blank edits are no save at all: nothing to say.
        why.clear();
        EXPECT_FALSE(SaveSearchInfoToFile(picture.Path, " ", "", "", &why));
        EXPECT_EQ(why, "");
    }
}

TEST(SearchInfo, AFormatThatCannotBeWrittenIsLeftAsItIs)
{
    if (CodecFor(TImageFileType::TGA).CanWrite())
        GTEST_SKIP() << "TGA pictures can be written here";
    ScratchDir dir;
    // An uncompressed 2 x 2 true-colour TGA, rows from the top.
    std::string tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\x20", 18);
    tga += std::string(12, '\x7F');
    const std::string file = dir.file("p.tga");
    writeFile(file, tga);
    std::string why;
    EXPECT_FALSE(SaveSearchInfoToFile(file, "Name", "", "", &why));
    EXPECT_EQ(why, "p.tga: TGA pictures cannot be written by this program");
    EXPECT_EQ(readFile(file), tga);
}

// Downloads often carry the wrong extension: what the file holds decides
// how the information is stored. A JPEG named .png keeps its compressed
// picture byte for byte and takes the information; a PNG named .jpg cannot
// hold it and is left as it is, said so as a PNG.
TEST(SearchInfo, APictureIsSavedAsWhatItHoldsWhateverItsName)
{
    ScratchDir dir;
    const std::string jpeg = JpegFile(dir, "download.png");
    const std::string before = readFile(jpeg);
    ASSERT_TRUE(SaveSearchInfoToFile(jpeg, "Beach", "sea", "trip"));
    EXPECT_EQ(ScanData(readFile(jpeg)), ScanData(before));
    EXPECT_EQ(readFile(jpeg).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(ExifToolView(jpeg).Name, "Beach");

    const std::string png = dir.file("named.jpg");
    writeFile(png, ToString(PngCodec().Encode(PhotoLike(16, 16), {})));
    const std::string pngBytes = readFile(png);
    std::string why;
    EXPECT_FALSE(SaveSearchInfoToFile(png, "Beach", "sea", "trip", &why));
    EXPECT_EQ(why, "named.jpg: PNG pictures cannot hold search information");
    EXPECT_EQ(readFile(png), pngBytes);
}

// The caption makes the first picture longer: what follows it (a camera's
// further pictures) stays after it byte for byte, and readers still find
// it through the corrected multi-picture index, stray bytes between two
// segments of the first picture or not.
TEST(SearchInfo, SavingKeepsTheFurtherPicturesWhereReadersFindThem)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string second = readFile(JpegFile(dir, "second.jpg"));
    const std::string plain = readFile(JpegFile(dir, "first.jpg"));
    const std::string file = dir.file("camera.jpg");
    const auto preview = [&file] {
        std::string out;
        runProgram("exiftool", {"-a", "-b", "-MPImage2:PreviewImage", file}, &out);
        return out;
    };
    for (const std::string& first : {plain, WithBytesBeforeSegment(plain, 0xDB, "\x12\x34\x56\x78")}) {
        SCOPED_TRACE(first.size() == plain.size() ? "plain" : "stray bytes");
        const MultiPicture m = MakeMultiPicture(first, {second});
        writeFile(file, m.Bytes);
        ASSERT_EQ(preview(), second);
        std::string why;
        ASSERT_TRUE(SaveSearchInfoToFile(file, "A caption", "sea", "", &why)) << why;
        const std::string saved = readFile(file);
        ASSERT_GT(saved.size(), m.Bytes.size());
        EXPECT_TRUE(saved.substr(saved.size() - second.size()) == second);
        EXPECT_TRUE(preview() == second) << "exiftool no longer finds the second picture";
        EXPECT_EQ(JsonText(ExifTool(file, {"-MPImage1:MPImageLength"}), "MPImageLength"),
                  std::to_string(saved.size() - second.size()));
        EXPECT_EQ(ReadBack(file).Name, "A caption");
    }
}

// Stray bytes between two segments, which the decoder passes over (and
// exiftool warns of), do not keep a motion photo from taking the
// information, nor does a stray marker in its compressed data, which keeps
// the decoder from finding the picture's end: no index locates the video.
// The new Photoshop block goes in and every byte of the old file stays,
// the stray bytes and the video among them; exiftool sees the same tags
// but the IPTC ones.
TEST(SearchInfo, AFileWithStrayBytesTakesTheInformation)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string file = JpegFile(dir, "motion.jpg");
    RunPeer("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-XMP-dc:Title=Sea", file});
    const std::string plain = readFile(file);
    const struct {
        const char* what;
        std::string picture;
    } rows[] = {
        {"stray bytes between two segments", WithBytesBeforeSegment(plain, 0xDB, "\x12\x34\x56\x78")},
        {"FF 00 and a stray byte between two segments",
         WithBytesBeforeSegment(plain, 0xDB, std::string("\xFF\x00\x12", 3))},
        {"a stray marker in the compressed data", WithStrayMarkerInData(plain)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = row.picture + VideoLike(20000);
        writeFile(file, before);
        const QJsonObject tags = ExifToolAll(file);
        std::string why;
        ASSERT_TRUE(SaveSearchInfoToFile(file, "Beach", "sea, sky", "Trip", &why)) << why;
        const std::string after = readFile(file);
        // Only bytes put in: the old file is what the new one begins and
        // ends with.
        ASSERT_GT(after.size(), before.size());
        size_t head = 0;
        while (head < before.size() && before[head] == after[head])
            ++head;
        EXPECT_TRUE(after.compare(after.size() - (before.size() - head), before.size() - head, before, head) == 0);
        const QJsonObject now = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(tags, now)))
            EXPECT_TRUE(tag.rfind("IPTC:", 0) == 0 || tag == "File:CurrentIPTCDigest") << tag << " changed";
        const TPeerView peer = ExifToolView(file);
        EXPECT_EQ(peer.Name, "Beach");
        EXPECT_EQ(peer.Keywords, QJsonArray({"sea", "sky"}));
        EXPECT_EQ(ReadBack(file).Name, "Beach");
    }
}

// A camera's multi-picture file whose index could not be corrected after a
// save is left byte for byte, with the line that says why: a stray marker
// in its compressed data keeps the decoder from finding where its picture
// ends (the turn refuses it as damaged), or its index locates a picture
// inside the first.
TEST(SearchInfo, AMultiPictureFileWhoseIndexCannotBeCorrectedIsLeftAsItIs)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const std::string first = readFile(JpegFile(dir, "first.jpg"));
    const std::string second = readFile(JpegFile(dir, "second.jpg"));
    MultiPicture inside = MakeMultiPicture(first, {second});
    inside.SetEntry(1, 8, 16);
    const struct {
        const char* what;
        std::string bytes;
        std::string line;
    } rows[] = {
        {"a stray marker in the compressed data", MakeMultiPicture(WithStrayMarkerInData(first), {second}).Bytes,
         "camera.jpg holds further pictures, but where its own picture ends cannot be found; saving its search "
         "information would lose them"},
        {"a further picture inside the first", inside.Bytes,
         "camera.jpg holds further pictures whose index is damaged; saving its search information would lose them"},
    };
    const std::string file = dir.file("camera.jpg");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(file, row.bytes);
        std::string why;
        EXPECT_FALSE(SaveSearchInfoToFile(file, "A caption", "sea", "", &why));
        EXPECT_EQ(why, row.line);
        EXPECT_TRUE(readFile(file) == row.bytes);
    }
    // Readers find the second picture of the file with the stray marker,
    // which a save that moved it without correcting the index would hide.
    writeFile(file, rows[0].bytes);
    std::string found;
    runProgram("exiftool", {"-a", "-b", "-MPImage2:PreviewImage", file}, &found);
    EXPECT_TRUE(found == second);
}

// A TIFF takes the information whatever its pages, depth, inks or
// transparency: only its IPTC data changes. Every byte of the old file
// stays where it was but the header's pointer to the first directory, the
// old directory and the old datasets (of which no trace stays), so pages,
// samples, camera data, GPS, XMP and the colour profile stay;
// exiftool sees the same tags but the IPTC ones, and the datasets of other
// programs stay among ours.
TEST(SearchInfo, ATiffTakesTheInformationWithAllItHolds)
{
    if (!haveProgram("convert") || !haveProgram("exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    ScratchDir dir;
    struct Row {
        std::string name;
        std::vector<std::string> magick;  // how ImageMagick makes it
    };
    const Row rows[] = {
        {"rgb8.tif", {"-size", "24x16", "gradient:red-blue", "-depth", "8", "-compress", "LZW"}},
        {"deep.tif", {"-size", "24x16", "gradient:red-blue", "-depth", "16", "-endian", "MSB"}},
        {"inks.tif", {"-size", "24x16", "gradient:red-blue", "-colorspace", "CMYK", "-depth", "8"}},
        {"glass.tif",
         {"-size", "24x16", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth",
          "8", "-define", "tiff:alpha=unassociated"}},
        {"pages.tif", {"-size", "24x16", "xc:red", "xc:lime", "xc:blue", "-depth", "8"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = dir.file(row.name);
        std::vector<std::string> args = row.magick;
        args.push_back(file);
        RunPeer("convert", args);
        AddCameraData(file);
        RunPeer("exiftool", {"-q", "-overwrite_original", "-IPTC:ObjectName=Kept", "-IPTC:Keywords=old", file});
        const std::string before = readFile(file);
        const QJsonObject tags = ExifToolAll(file);

        std::string why;
        ASSERT_TRUE(SaveSearchInfoToFile(file, "Beach", "sea, sky", "Trip", &why)) << why;
        const std::string after = readFile(file);
        EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
        EXPECT_TRUE(KeptOutsideThePicture(before, after, DirectoryAndValues(before, {33723})));
        EXPECT_EQ(after.find(std::string("\x1C\x02\x19\x00\x03old", 8)), std::string::npos) << "the removed keyword is still there";
        const QJsonObject now = ExifToolAll(file);
        for (const std::string& tag : Keys(ChangedTags(tags, now)))
            EXPECT_TRUE(tag.rfind("IPTC:", 0) == 0 || tag == "File:CurrentIPTCDigest") << tag << " changed";
        EXPECT_EQ(JsonText(now, "IPTC:ObjectName"), "Kept");
        const TPeerView peer = ExifToolView(file);
        EXPECT_EQ(peer.Name, "Beach");
        EXPECT_EQ(peer.Keywords, QJsonArray({"sea", "sky"}));
        EXPECT_EQ(peer.Category, "Trip");
        const TSearchInfo back = ReadBack(file);
        EXPECT_EQ(back.Name + "|" + back.Keywords + "|" + back.Category, "Beach|sea, sky|Trip");
    }
}

// A Photoshop resource block (tag 34377), which image editors write, holds
// the IPTC datasets a second time: its IPTC resource takes ours as the
// IPTC entry does, every other resource stays byte for byte, and the old
// caption is found nowhere in the file, by exiftool or by bytes.
TEST(SearchInfo, APhotoshopBlockInATiffTakesTheInformationToo)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    const auto resource = [](uint16_t id, const std::string& data) {
        return "8BIM" + BigEndian(id, 2) + std::string(2, '\0') + BigEndian(uint32_t(data.size())) + data
               + std::string(data.size() % 2, '\0');
    };
    const std::string iptc = "\x1C\x02\x78" + BigEndian(10, 2) + "PS caption";
    const std::string url = resource(0x040B, "http://example.org/");
    TTiffRecipe recipe;
    recipe.Photoshop = resource(0x0404, iptc) + url;
    const std::string file = dir.file("ps.tif");
    WriteTiff(file, recipe);
    const auto block = [&] { return TiffFieldBytes(file, TIFFTAG_PHOTOSHOP); };
    ASSERT_EQ(block(), recipe.Photoshop);
    ASSERT_EQ(ReadBack(file).Name, "PS caption");

    ASSERT_TRUE(SaveSearchInfoToFile(file, "Beach", "sea", "Trip"));
    const std::string saved = block();
    EXPECT_EQ(saved.substr(saved.size() - url.size()), url);
    EXPECT_EQ(ReadBack(file).Name, "Beach");
    EXPECT_EQ(readFile(file).find("PS caption"), std::string::npos);
    const QJsonObject all = ExifTool(file, {"-a", "-G1", "-IPTC:all", "-Photoshop:all"});
    for (const char* group : {"IPTC:", "IPTC2:"}) {
        EXPECT_EQ(JsonText(all, (std::string(group) + "Caption-Abstract").c_str()), "Beach");
        EXPECT_EQ(JsonText(all, (std::string(group) + "Keywords").c_str()), "sea");
        EXPECT_EQ(JsonText(all, (std::string(group) + "Category").c_str()), "Trip");
    }
    EXPECT_EQ(JsonText(all, "Photoshop:URL"), "http://example.org/");
}

// A picture that names the set of its texts is read in that set: the
// window's search information and the search see the Russian texts, not
// Latin letters.
TEST(SearchInfo, TextsAreReadInTheSetThePictureNames)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    for (const std::string& file : RussianPictures(dir, "ESC - L", kIso88595)) {
        SCOPED_TRACE(file);
        ASSERT_EQ(StoredIPTC(file, "By-line"), kIso88595.ByLine);
        TBitmap bitmap;
        TImageIO io(bitmap);
        io.ReadInfoFromFile(file);
        const TIPTCList& list = io.Params().Meta.IPTC;
        EXPECT_EQ(list.StringAt(list.IndexOf(2, 80)), "Иван Иванов");
        const TSearchInfo shown = SearchInfoOf(list);
        EXPECT_EQ(shown.Name, "Москва");
        EXPECT_EQ(shown.Keywords, "река, лес");

        const TSearchInfo info = ReadBack(file);
        EXPECT_EQ(info.Name + "|" + info.Keywords, "Москва|река, лес");
        EXPECT_TRUE(SearchInfoMatches(info, TSearchTerms{"Моск", "", ""}));
        EXPECT_TRUE(SearchInfoMatches(info, TSearchTerms{"", "лес", ""}));
    }
}

// A save of texts in ASCII (the caption and keywords shown, and new
// keywords in ASCII) leaves the texts of the picture byte for byte in
// their set, named or not, and names no set where none was named.
TEST(SearchInfo, SavingAsciiTextsKeepsTheOtherTextsByteForByte)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    const struct {
        const char* what;
        std::string codedCharacterSet;
        std::string stored1_90;
        TRussianTexts texts;
    } cases[] = {
        {"ISO 8859-5 named", "ESC - L", "\x1B-L", kIso88595},
        {"Windows-1251 unnamed", "", "", kWindows1251},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        for (const std::string& file : RussianPictures(dir, c.codedCharacterSet, c.texts)) {
            SCOPED_TRACE(std::string(c.what) + ": " + file);
            const TSearchInfo before = ReadBack(file);
            // As the window saves them: the values it shows, the second
            // keyword replaced by two in ASCII.
            const std::string keywords = before.Keywords.substr(0, before.Keywords.find(',')) + ", sea, sky";
            ASSERT_TRUE(SaveSearchInfoToFile(file, before.Name, keywords, ""));
            EXPECT_EQ(StoredIPTC(file, "CodedCharacterSet"), c.stored1_90);
            EXPECT_EQ(StoredIPTC(file, "By-line"), c.texts.ByLine);
            EXPECT_EQ(StoredIPTC(file, "Caption-Abstract"), c.texts.Caption);
            EXPECT_EQ(StoredIPTC(file, "Keywords"), c.texts.River + "\nsea\nsky");
            const TSearchInfo after = ReadBack(file);
            EXPECT_EQ(after.Name, before.Name);
            EXPECT_EQ(after.Keywords, keywords);
        }
    }
}

// A text that is not ASCII makes the picture's texts UTF-8, named so, and
// converted from the set the picture named: peers read the same Russian
// texts as before, and the new one.
TEST(SearchInfo, SavingANonAsciiTextConvertsTheOtherTextsToUTF8)
{
    if (!haveProgram("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    ScratchDir dir;
    for (const std::string& file : RussianPictures(dir, "ESC - L", kIso88595)) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(SaveSearchInfoToFile(file, "Москва", "река, море", ""));
        const QJsonObject o = ExifTool(file, {"-IPTC:all"});
        EXPECT_EQ(JsonText(o, "CodedCharacterSet"), "UTF8");
        EXPECT_EQ(JsonText(o, "By-line"), "Иван Иванов");
        EXPECT_EQ(JsonText(o, "Caption-Abstract"), "Москва");
        EXPECT_EQ(o.value("Keywords").toArray(), QJsonArray({"река", "море"}));
        EXPECT_EQ(StoredIPTC(file, "CodedCharacterSet"), "\x1B%G");
        const TSearchInfo back = ReadBack(file);
        EXPECT_EQ(back.Name + "|" + back.Keywords, "Москва|река, море");
    }
}
