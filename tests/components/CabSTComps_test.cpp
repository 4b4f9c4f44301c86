// The cabinet reader over our cabinet library: cabinet sets, cabinets made
// by gcab compared with what cabextract extracts, the events, the error
// messages, and names that would leave the target folder.

#include "CabSTComps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <random>

#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::NotAFile;
using testsupport::ScratchDir;
using testsupport::makeNotFiles;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Local time is five hours ahead of UTC for these tests, so that a date
// taken as UTC instead of local time shows.
constexpr const char* kTestZone = "XST-5";
// Matches kTestZone: five hours, 18000 seconds.
constexpr time_t kZoneOffset = 5 * 3600;

// timegm reads the fields as UTC, and the offset is subtracted because local time is ahead:
// 2003-07-14 15:26:38 local gives the instant of 10:26:38 UTC.
time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t) - kZoneOffset;
}

std::string setFile(const std::string& name) { return testsupport::fixturesDir() + "/cabinet-set/" + name; }

// -1 when stat fails, so a missing file never equals a real date.
time_t mtimeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : time_t(-1);
}

bool isWritable(const std::string& path)
{
    struct stat st;
    // True when any of the owner, group or other write bits is set.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Clears all three write bits, or adds back only the owner's. The ASSERT leaves only this helper,
// not the calling test.
void makeReadOnly(const std::string& path, bool readOnly)
{
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ::chmod(path.c_str(), readOnly ? st.st_mode & ~0222 : st.st_mode | S_IWUSR);
}

// Every file under a folder: relative path -> content and modification
// time.
struct TreeFile {
    std::string content;
    time_t mtime;
    // The defaulted comparison takes the date as well as the content, so two trees are equal only
    // if every file has the same bytes and the same modification time.
    bool operator==(const TreeFile&) const = default;
};
using Tree = std::map<std::string, TreeFile>;

Tree treeOf(const std::string& root)
{
    Tree tree;
    const QDir base(QString::fromStdString(root));
    // Goes through subfolders and lists only files; keys are paths relative to root with "/"
    // between the parts, such as "inner/deeper/b.bin".
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        tree[base.relativeFilePath(QString::fromStdString(path)).toStdString()] = TreeFile{readFile(path), mtimeOf(path)};
    }
    return tree;
}

// Descriptors this process has open: a failed extraction leaves none
// behind.
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

// The map keeps its keys sorted, so the names come out in sorted order and compare directly with
// the sorted lists the tests expect.
std::vector<std::string> namesOf(const Tree& tree)
{
    std::vector<std::string> names;
    for (const auto& [name, file] : tree)
        names.push_back(name);
    return names;
}

// Cabinets written here byte by byte, for what no cabinet tool makes: names
// that leave the target folder, odd versions and compression types, a
// successor that no file continues into. One stored folder; the data
// blocks carry no checksum.
struct CabItem {
    // The name is written into the cabinet byte for byte, so backslashes, "..", drive letters and
    // leading slashes reach the reader unchanged.
    std::string name;
    std::string data;
    uint16_t attribs = 0x20;
};

// compression 0 means stored data, as the one folder of these cabinets holds it; versionMajor is
// written as the header's major version byte; an empty nextCabinet means no successor is named.
struct CabLayout {
    std::vector<CabItem> items;
    uint16_t compression = 0;
    uint8_t versionMajor = 1;
    std::string nextCabinet;
};

// 2003-07-14 15:26:38
constexpr uint16_t kItemDate = 0x2eee;
constexpr uint16_t kItemTime = 0x7b53;

// Little endian, low byte first; only the low 16 bits count, so 0x1234 is written as 0x34, 0x12.
void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Lays out in order the 36-byte header, the successor strings if any, one folder entry, the file
// entries, and the data blocks, and fills the offsets to match that order.
std::string buildCabinet(const CabLayout& layout)
{
    std::string strings;
    uint16_t flags = 0;
    // Flag 0x0002 goes with the successor strings: its name and then an empty string, each ended
    // by NUL.
    if (!layout.nextCabinet.empty()) {
        flags |= 0x0002;
        strings = layout.nextCabinet + std::string(1, '\0') + std::string(1, '\0');
    }
    std::string files, data;
    // Each entry holds the file's size, its offset in the folder's uncompressed data, folder 0,
    // the fixed date and time, the attributes and the NUL-ended name; for "first" and then
    // "second" the offsets are 0 and 5.
    for (const CabItem& item : layout.items) {
        put32(files, uint32_t(item.data.size()));
        put32(files, uint32_t(data.size()));
        put16(files, 0);
        put16(files, kItemDate);
        put16(files, kItemTime);
        put16(files, item.attribs);
        files += item.name;
        files += '\0';
        data += item.data;
    }
    std::string blocks;
    uint16_t blockCount = 0;
    // The data is cut into 32768-byte blocks: 70000 bytes give 32768, 32768 and 4464, so
    // blockCount is 3; no data gives no blocks.
    for (size_t p = 0; p < data.size(); p += 32768, ++blockCount) {
        const std::string chunk = data.substr(p, 32768);
        put32(blocks, 0);
        // Both sizes of a block are the chunk's length, because stored data is no larger or
        // smaller than the original.
        put16(blocks, uint32_t(chunk.size()));
        put16(blocks, uint32_t(chunk.size()));
        blocks += chunk;
    }
    // 36 header bytes, then the strings, then the 8-byte folder entry: 44 without a successor, and
    // 54 with "gone.cab", whose strings take 10 bytes.
    const uint32_t coffFiles = uint32_t(36 + strings.size() + 8);
    // The data blocks follow the file entries directly.
    const uint32_t coffCabStart = uint32_t(coffFiles + files.size());
    std::string cab = "MSCF";
    put32(cab, 0);
    // The cabinet's total size: everything up to the end of the blocks.
    put32(cab, uint32_t(coffCabStart + blocks.size()));
    put32(cab, 0);
    put32(cab, coffFiles);
    put32(cab, 0);
    // The minor version is fixed; only the major version varies between the layouts.
    cab += char(3);
    cab += char(layout.versionMajor);
    // One folder, then the number of files and the flags.
    put16(cab, 1);
    put16(cab, uint32_t(layout.items.size()));
    put16(cab, flags);
    put16(cab, 0x1234);
    put16(cab, 0);
    cab += strings;
    put32(cab, coffCabStart);
    put16(cab, blockCount);
    put16(cab, layout.compression);
    return cab + files + blocks;
}

// The same seed always gives the same bytes, so the data and any failure can be reproduced.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (char& c : s)
        c = char(gen() & 0xFF);
    return s;
}

class CabReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old TZ is saved and the test zone set; tzset makes the C library's local time
        // conversions use it right away.
        if (const char* zone = std::getenv("TZ"))
            savedZone_ = zone;
        ::setenv("TZ", kTestZone, 1);
        ::tzset();
        dst_ = scratch_.file("dst");
    }

    void TearDown() override
    {
        // An unset TZ is unset again instead of left as an empty value.
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    std::string writeCabinet(const std::string& name, const CabLayout& layout)
    {
        const std::string path = scratch_.file(name);
        writeFile(path, buildCabinet(layout));
        return path;
    }

    // The set's cabinets copied into a folder of the scratch area.
    std::string copySet(const std::string& folder, std::initializer_list<const char*> names)
    {
        // The folder is created, the cabinets are copied into it, and the path is returned with a
        // trailing "/", in the form the reader reports a cabinet's folder.
        QDir().mkpath(QString::fromStdString(scratch_.file(folder)));
        for (const char* name : names)
            writeFile(scratch_.file(folder + "/" + name), readFile(setFile(name)));
        return scratch_.file(folder) + "/";
    }

    // The error a failing extraction raises.
    ESTCabinet extractionError(TSTCabReader& reader, const std::string& cabinet, int32_t flags = 0)
    {
        // Returns the error that was raised; without one, the test records a failure and gets an
        // empty record, so it can go on with its checks.
        try {
            reader.ExtractFiles(cabinet, dst_, flags);
        } catch (const ESTCabinet& e) {
            return e;
        }
        ADD_FAILURE() << "no ESTCabinet for " << cabinet;
        return ESTCabinet(ERF{}, false);
    }

    ScratchDir scratch_;
    std::string dst_;
    std::optional<std::string> savedZone_;
};

// ---- the cabinet set ------------------------------------------------

TEST_F(CabReaderTest, SetExtractsToItsSourcesWithTheirDates)
{
    TSTCabReader reader;
    // Flags 0 extract every file, including those that begin in later cabinets of the set.
    reader.ExtractFiles(setFile("set1.cab"), dst_, 0);

    const Tree tree = treeOf(dst_);
    ASSERT_EQ(namesOf(tree), (std::vector<std::string>{"big.txt", "index.htm", "rand.bin"}));
    for (const char* name : {"big.txt", "index.htm", "rand.bin"})
        EXPECT_TRUE(tree.at(name).content == readFile(setFile(name))) << name;
    // Dates are read as local time: taking them as UTC would move each of them by five hours.
    EXPECT_EQ(tree.at("index.htm").mtime, localTime(2003, 7, 14, 15, 26, 38));
    EXPECT_EQ(tree.at("big.txt").mtime, localTime(1999, 12, 31, 23, 59, 58));
    EXPECT_EQ(tree.at("rand.bin").mtime, localTime(2026, 12, 12, 13, 34, 46));
}

TEST_F(CabReaderTest, FlagBit0ExtractsTheFilesThatBeginInTheFirstCabinetOnly)
{
    TSTCabReader reader;
    // Only the files that begin in set1.cab are written, and rand.bin, which begins in set3.cab,
    // is skipped.
    reader.ExtractFiles(setFile("set1.cab"), dst_, 1);

    const Tree tree = treeOf(dst_);
    ASSERT_EQ(namesOf(tree), (std::vector<std::string>{"big.txt", "index.htm"}));
    // big.txt continues into set2.cab and set3.cab and is still completed.
    EXPECT_TRUE(tree.at("big.txt").content == readFile(setFile("big.txt")));
}

TEST_F(CabReaderTest, EventsFollowTheLibraryThroughTheSet)
{
    // The set is copied so that the folder the handlers report can be checked against a known
    // path.
    const std::string folder = copySet("set", {"set1.cab", "set2.cab", "set3.cab", "set4.cab"});
    std::vector<std::string> events;
    TSTCabReader reader;
    reader.OnCabinetInfo = [&](TSTCabReader* sender, const std::string& next, const std::string&,
                               const std::string& path, uint16_t, uint16_t number, bool&) {
        EXPECT_EQ(sender, &reader);
        EXPECT_EQ(path, folder);
        events.push_back(Format("cabinet %u next '%s'", number, next.c_str()));
    };
    reader.OnCopyFile = [&](TSTCabReader*, const std::string& name, int32_t size, uint16_t, uint16_t, uint16_t,
                            uint16_t, std::string& target, bool&) {
        EXPECT_EQ(target, dst_ + "/" + name);
        events.push_back(Format("copy %s %d", name.c_str(), size));
    };
    reader.OnCopyPartialFile = [&](TSTCabReader*, const std::string& name, const std::string& startCabinet,
                                   const std::string&, const std::string& target, bool&) {
        events.push_back("partial " + name + " from " + startCabinet + (target.empty() ? "" : " open"));
    };
    reader.OnNextCabinet = [&](TSTCabReader*, const std::string& name, const std::string&, std::string& path,
                               FDIERROR error, bool&) {
        EXPECT_EQ(path, folder);
        events.push_back(Format("next %s error %d", name.c_str(), int(error)));
    };
    reader.OnCloseFile = [&](TSTCabReader*, const std::string& name, uint16_t date, uint16_t time, uint16_t attrs,
                             uint16_t, bool& exec, const std::string& target, bool&) {
        EXPECT_EQ(target, dst_ + "/" + name);
        EXPECT_FALSE(exec);
        events.push_back(Format("close %s %04x %04x %02x", name.c_str(), date, time, attrs));
    };
    reader.ExtractFiles(folder + "set1.cab", dst_, 0);

    // The library first follows big.txt from set1.cab through set2.cab into set3.cab and closes it
    // there; extraction then goes on in set3.cab, where big.txt shows up again as partial and is
    // not copied twice, and the same happens for rand.bin in set4.cab.
    const std::vector<std::string> expected = {
        // set1.cab: what begins in it, big.txt completed from set2 and set3
        "cabinet 0 next 'set2.cab'",
        "copy index.htm 32",
        "close index.htm 2eee 7b53 20",
        "copy big.txt 270177",
        "next set2.cab error 0",
        "cabinet 1 next 'set3.cab'",
        "next set3.cab error 0",
        "cabinet 2 next 'set4.cab'",
        "close big.txt 279f bf7d 20",
        // then set3.cab, where the library moved to
        "cabinet 2 next 'set4.cab'",
        "partial big.txt from set1.cab",
        "copy rand.bin 150000",
        "next set4.cab error 0",
        "cabinet 3 next ''",
        "close rand.bin 5d8c 6c57 20",
        // and set4.cab, the last
        "cabinet 3 next ''",
        "partial rand.bin from set3.cab",
    };
    EXPECT_EQ(events, expected);
}

TEST_F(CabReaderTest, SkippedFileIsNotWrittenAndTheSetGoesOn)
{
    TSTCabReader reader;
    reader.OnCopyFile = [](TSTCabReader*, const std::string& name, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                           std::string& target, bool&) {
        // An empty target tells the reader to skip this file, while the other files of the set are
        // still written.
        if (name == "big.txt")
            target.clear();
    };
    reader.ExtractFiles(setFile("set1.cab"), dst_, 0);

    const Tree tree = treeOf(dst_);
    ASSERT_EQ(namesOf(tree), (std::vector<std::string>{"index.htm", "rand.bin"}));
    EXPECT_TRUE(tree.at("rand.bin").content == readFile(setFile("rand.bin")));
}

TEST_F(CabReaderTest, HandlerRedirectsToTheFolderOfTheNextCabinet)
{
    // set1.cab is left alone in one folder, so the reader first looks for set2.cab beside it and
    // fails.
    const std::string first = copySet("a", {"set1.cab"});
    const std::string rest = copySet("b", {"set2.cab", "set3.cab", "set4.cab"});
    std::vector<int> errors;
    TSTCabReader reader;
    reader.OnNextCabinet = [&](TSTCabReader*, const std::string&, const std::string&, std::string& path,
                               FDIERROR error, bool&) {
        errors.push_back(int(error));
        // Only on a failed search is the path changed; the successful calls leave it as the reader
        // gave it.
        if (error != FDIERROR_NONE)
            path = rest.substr(0, rest.size() - 1);  // the reader adds the "/"
    };
    reader.ExtractFiles(first + "set1.cab", dst_, 0);

    EXPECT_EQ(namesOf(treeOf(dst_)), (std::vector<std::string>{"big.txt", "index.htm", "rand.bin"}));
    EXPECT_TRUE(readFile(dst_ + "/rand.bin") == readFile(setFile("rand.bin")));
    // set2.cab is first looked for beside set1.cab and not found there.
    EXPECT_EQ(errors, (std::vector<int>{0, FDIERROR_CABINET_NOT_FOUND, 0, 0}));
}

TEST_F(CabReaderTest, MissingCabinetThatAFileContinuesIntoAbortsWithoutAHandler)
{
    // big.txt continues into set3.cab, which is missing; with no OnNextCabinet handler the
    // extraction is aborted.
    const std::string folder = copySet("part", {"set1.cab", "set2.cab"});
    TSTCabReader reader;
    // Counted before the run, so a file handle left open by the failed extraction would show.
    const int descriptors = openDescriptors();
    const ESTCabinet e = extractionError(reader, folder + "set1.cab");
    EXPECT_EQ(e.Message(), "FDI aborted [0x000B]");
    EXPECT_EQ(openDescriptors(), descriptors);
    // index.htm was finished before the failure and stays.
    EXPECT_TRUE(readFile(dst_ + "/index.htm") == readFile(setFile("index.htm")));
}

TEST_F(CabReaderTest, HandlerPathLongerThanTheLibraryBufferIsRefused)
{
    const std::string folder = copySet("set", {"set1.cab", "set2.cab", "set3.cab", "set4.cab"});
    TSTCabReader reader;
    // A 300-character name is longer than the library's path buffer, so the reader refuses it and
    // aborts instead of cutting it short.
    reader.OnNextCabinet = [&](TSTCabReader*, const std::string&, const std::string&, std::string& path, FDIERROR,
                               bool&) { path = folder + std::string(300, 'x'); };
    const ESTCabinet e = extractionError(reader, folder + "set1.cab");
    EXPECT_EQ(e.ErrorCode, FDIERROR_USER_ABORT);
    EXPECT_EQ(e.Message(), "FDI aborted [0x000B]");
}

TEST_F(CabReaderTest, NamedSuccessorThatIsMissingEndsTheExtractionQuietly)
{
    CabLayout layout;
    layout.items = {{"one.txt", "first"}, {"two.txt", "second"}};
    layout.nextCabinet = "gone.cab";
    // gone.cab is named but absent, and no file continues into it, so the reader gets everything
    // it needs from this cabinet.
    const std::string cab = writeCabinet("named.cab", layout);
    std::string announced;
    TSTCabReader reader;
    reader.OnCabinetInfo = [&](TSTCabReader*, const std::string& next, const std::string&, const std::string&,
                               uint16_t, uint16_t, bool&) { announced = next; };
    reader.ExtractFiles(cab, dst_, 0);

    EXPECT_EQ(announced, "gone.cab");
    EXPECT_EQ(readFile(dst_ + "/one.txt"), "first");
    EXPECT_EQ(readFile(dst_ + "/two.txt"), "second");
}

TEST_F(CabReaderTest, CabinetsNamingEachOtherAreReadOnceEach)
{
    CabLayout a;
    a.items = {{"a.txt", "from a"}};
    a.nextCabinet = "b.cab";
    CabLayout b;
    b.items = {{"b.txt", "from b"}};
    b.nextCabinet = "a.cab";
    const std::string first = writeCabinet("a.cab", a);
    writeCabinet("b.cab", b);
    int cabinets = 0;
    TSTCabReader reader;
    // Each cabinet being announced counts once; a third announcement would set abort and raise an
    // error, so cabinets == 2 with no error shows a.cab was not read again after b.cab.
    reader.OnCabinetInfo = [&](TSTCabReader*, const std::string&, const std::string&, const std::string&, uint16_t,
                               uint16_t, bool& abort) { abort = ++cabinets > 2; };
    reader.ExtractFiles(first, dst_, 0);

    EXPECT_EQ(cabinets, 2);
    EXPECT_EQ(namesOf(treeOf(dst_)), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// ---- errors -----------------------------------------------------------

TEST_F(CabReaderTest, MissingCabinetGivesTheTwoLineMessage)
{
    TSTCabReader reader;
    // A cabinet that does not exist: error code 1 with ENOENT as the system error, and both appear
    // in the two-line message.
    const ESTCabinet e = extractionError(reader, scratch_.file("absent.cab"));
    EXPECT_EQ(e.ErrorCode, FDIERROR_CABINET_NOT_FOUND);
    EXPECT_EQ(e.OSErrorCode, ENOENT);
    EXPECT_TRUE(e.HasError);
    EXPECT_FALSE(e.IsFCIError);
    EXPECT_EQ(e.Message(), "Cabinet not found [0x0001].\r\n" + SysErrorMessage(ENOENT) + " [0x0002].");
}

TEST_F(CabReaderTest, BrokenCabinetsGiveTheirLibraryErrors)
{
    CabLayout good;
    good.items = {{"data.bin", randomBytes(50000, 1)}};
    CabLayout version2 = good;
    version2.versionMajor = 2;
    CabLayout badCompression = good;
    badCompression.compression = 0x0005;
    // The first 30000 bytes of a cabinet whose data is 50000 bytes, so the header is intact and
    // the data stops partway.
    const std::string truncated = buildCabinet(good).substr(0, 30000);

    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"text", "<html></html>", "Cabinet file does not have the correct format [0x0002]"},
        {"empty", "", "Cabinet file does not have the correct format [0x0002]"},
        {"version 2", buildCabinet(version2), "Cabinet file has an unknown version number [0x0003]"},
        {"compression 5", buildCabinet(badCompression), "Unknown compression type in a cabinet folder [0x0006]"},
        {"truncated", truncated, "Cabinet file is corrupt [0x0004]"},
    };
    TSTCabReader reader;
    // The system error of a failure before must not reach these messages.
    extractionError(reader, scratch_.file("absent.cab"));
    // Counted after the first failed extraction, so every broken case must leave the count where
    // it was.
    const int descriptors = openDescriptors();
    for (const auto& c : cases) {
        const std::string cab = scratch_.file("broken.cab");
        writeFile(cab, c.bytes);
        EXPECT_EQ(extractionError(reader, cab).Message(), c.message) << c.name;
        EXPECT_EQ(openDescriptors(), descriptors) << c.name;
    }
}

TEST_F(CabReaderTest, FolderGivenAsCabinetIsNotFound)
{
    TSTCabReader reader;
    // Opening a folder as a cabinet fails with EISDIR, reported as "Cabinet not found".
    const ESTCabinet e = extractionError(reader, scratch_.path());
    EXPECT_EQ(e.Message(), "Cabinet not found [0x0001].\r\n" + SysErrorMessage(EISDIR) + Format(" [0x%.4X].", EISDIR));
}

TEST_F(CabReaderTest, NamedPipeOrDeviceGivenAsCabinetIsRefusedAtOnce)
{
    TSTCabReader reader;
    // A pipe would wait for ever and the device would never end, so each must be refused with
    // EINVAL before any read.
    for (const NotAFile& entry : makeNotFiles(scratch_.path(), ".cab")) {
        const ESTCabinet e = extractionError(reader, entry.Path);
        EXPECT_EQ(e.Message(), "Cabinet not found [0x0001].\r\n" + SysErrorMessage(EINVAL) + Format(" [0x%.4X].", EINVAL))
            << entry.Path;
    }
    // Nothing was written to the target.
    EXPECT_TRUE(treeOf(dst_).empty());
}

TEST_F(CabReaderTest, HandlerAbortEndsTheExtraction)
{
    TSTCabReader reader;
    // abort is set when big.txt is offered, so index.htm, which comes first, is written and
    // big.txt is not.
    reader.OnCopyFile = [](TSTCabReader*, const std::string& name, int32_t, uint16_t, uint16_t, uint16_t, uint16_t,
                           std::string&, bool& abort) { abort = name == "big.txt"; };
    const ESTCabinet e = extractionError(reader, setFile("set1.cab"));
    EXPECT_EQ(e.ErrorCode, FDIERROR_USER_ABORT);
    EXPECT_EQ(e.OSErrorCode, 0);
    EXPECT_EQ(e.Message(), "FDI aborted [0x000B]");
    EXPECT_EQ(namesOf(treeOf(dst_)), (std::vector<std::string>{"index.htm"}));
}

TEST_F(CabReaderTest, TargetThatCannotBeOpenedAbortsWithItsSystemError)
{
    TSTCabReader reader;
    // A folder stands where the file would go.
    QDir().mkpath(QString::fromStdString(dst_ + "/index.htm"));
    const ESTCabinet e = extractionError(reader, setFile("set1.cab"));
    EXPECT_EQ(e.Message(), "FDI aborted [0x000B].\r\n" + SysErrorMessage(EISDIR) + Format(" [0x%.4X].", EISDIR));
}

TEST_F(CabReaderTest, HandlerExceptionLeavesTheReaderAsItIs)
{
    TSTCabReader reader;
    // The handler's own exception must come through as it is, not turned into an ESTCabinet.
    reader.OnCloseFile = [](TSTCabReader*, const std::string&, uint16_t, uint16_t, uint16_t, uint16_t, bool&,
                            const std::string&, bool&) { throw Exception("handler failed"); };
    try {
        reader.ExtractFiles(setFile("set1.cab"), dst_, 0);
        FAIL() << "the handler's exception was lost";
    } catch (const ESTCabinet&) {
        FAIL() << "the handler's exception became a cabinet error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "handler failed");
    }
    // The same reader is used again with the handler removed, so the failed run must not have
    // changed its state.
    reader.OnCloseFile = nullptr;
    reader.ExtractFiles(setFile("set1.cab"), dst_, 0);
    EXPECT_EQ(namesOf(treeOf(dst_)), (std::vector<std::string>{"big.txt", "index.htm", "rand.bin"}));
}

// ---- names that would leave the target folder -------------------------

TEST_F(CabReaderTest, NamesLeavingTheTargetFolderAreRefused)
{
    // Backslash and slash forms of parent steps, absolute names, drive forms and a bare "..".
    for (const char* hostile : {"..\\evil.txt", "../evil.txt", "sub\\..\\..\\evil.txt", "sub/../../evil.txt",
                                "\\evil.txt", "/evil.txt", "C:evil.txt", "c:\\evil.txt", ".."}) {
        SCOPED_TRACE(hostile);
        // Each name gets a fresh area, and the target is two levels down, so a name that climbs
        // one or two levels would still land inside the area and show up in the tree.
        ScratchDir area;
        const std::string dst = area.file("a/b");
        const std::string cab = area.file("hostile.cab");
        CabLayout layout;
        layout.items = {{"good.txt", "good"}, {hostile, "evil"}};
        writeFile(cab, buildCabinet(layout));

        TSTCabReader reader;
        try {
            reader.ExtractFiles(cab, dst, 0);
            ADD_FAILURE() << "extracted";
        } catch (const ESTCabinet& e) {
            EXPECT_EQ(e.ErrorCode, FDIERROR_CORRUPT_CABINET);
            EXPECT_EQ(e.Message(), "Cabinet file is corrupt [0x0004]");
        }
        // good.txt, written before the refused name, stays, and the only other file in the area is
        // the cabinet itself.
        EXPECT_EQ(namesOf(treeOf(area.path())), (std::vector<std::string>{"a/b/good.txt", "hostile.cab"}));
    }
}

TEST_F(CabReaderTest, DotsInsideNamesAreKept)
{
    CabLayout layout;
    // Dots that are only part of a name are not treated as a parent step, and each backslash
    // becomes a folder.
    layout.items = {{"a..b\\..c\\d..", "kept"}};
    TSTCabReader reader;
    reader.ExtractFiles(writeCabinet("dots.cab", layout), dst_, 0);
    EXPECT_EQ(readFile(dst_ + "/a..b/..c/d.."), "kept");
}

// ---- targets, attributes, running ----------------------------------------

TEST_F(CabReaderTest, ReadOnlyFileIsExtractedReadOnlyAndOverwrittenByDefault)
{
    CabLayout layout;
    // 0x21 is the attribute value that this test expects to give a read-only file, 0x20 one that
    // stays writable.
    layout.items = {{"ro.txt", "read only", 0x21}, {"rw.txt", "writable", 0x20}};
    const std::string cab = writeCabinet("ro.cab", layout);
    const std::string ro = dst_ + "/ro.txt";
    TSTCabReader reader;
    reader.ExtractFiles(cab, dst_, 0);
    EXPECT_FALSE(isWritable(ro));
    EXPECT_TRUE(isWritable(dst_ + "/rw.txt"));
    EXPECT_EQ(mtimeOf(ro), localTime(2003, 7, 14, 15, 26, 38));

    // The file is made writable, given a longer content, and made read-only again; extracting with
    // default options replaces it in full and makes it read-only again.
    makeReadOnly(ro, false);
    writeFile(ro, "changed and longer than before");
    makeReadOnly(ro, true);
    reader.ExtractFiles(cab, dst_, 0);
    EXPECT_EQ(readFile(ro), "read only");
    EXPECT_FALSE(isWritable(ro));

    makeReadOnly(ro, false);
    writeFile(ro, "changed");
    makeReadOnly(ro, true);
    // With this option the read-only file that now exists is left as it is.
    reader.Options = {croDontOverwriteReadOnlyFiles};
    reader.ExtractFiles(cab, dst_, 0);
    EXPECT_EQ(readFile(ro), "changed");
}

TEST_F(CabReaderTest, LongerExistingTargetKeepsNoTail)
{
    CabLayout layout;
    layout.items = {{"a.txt", "short"}};
    QDir().mkpath(QString::fromStdString(dst_));
    // The old content is longer than the new one, so a write without truncating would leave
    // "short" followed by the rest of the old text.
    writeFile(dst_ + "/a.txt", "a much longer old content");
    TSTCabReader reader;
    reader.ExtractFiles(writeCabinet("a.cab", layout), dst_, 0);
    EXPECT_EQ(readFile(dst_ + "/a.txt"), "short");
}

TEST_F(CabReaderTest, FileMarkedToRunIsOpenedOnlyWithTheOption)
{
    // A stand-in for the desktop's handler that notes what it was given.
    const std::string bin = scratch_.file("bin");
    const std::string note = scratch_.file("opened.txt");
    QDir().mkpath(QString::fromStdString(bin));
    // The script appends its arguments to the note file, one line for each time it is run.
    writeFile(bin + "/xdg-open", "#!/bin/sh\necho \"$*\" >> '" + note + "'\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    // The script's folder is put first in PATH so that the reader finds it before the real
    // program.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);

    CabLayout layout;
    // 0x60 marks run.txt to be run; keep.txt does not have that mark.
    layout.items = {{"run.txt", "run me", 0x60}, {"keep.txt", "not me", 0x20}};
    const std::string cab = writeCabinet("run.cab", layout);
    std::vector<std::string> marked;
    TSTCabReader reader;
    reader.OnCloseFile = [&](TSTCabReader*, const std::string& name, uint16_t, uint16_t, uint16_t, uint16_t,
                             bool& exec, const std::string&, bool&) {
        if (exec)
            marked.push_back(name);
    };
    // The first extraction runs without the option and the second with it; the handler sees exec
    // set both times, but the note gets one line, so only the option opens the file.
    reader.ExtractFiles(cab, dst_, 0);
    reader.Options = {croExecuteOnExtract};
    reader.ExtractFiles(cab, dst_, 0);

    QElapsedTimer waited;
    waited.start();
    // Opening can finish after ExtractFiles returns, so the test polls for the note for up to 20
    // seconds.
    while (!testsupport::fileExists(note) && waited.elapsed() < 20000)
        QThread::msleep(20);
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(marked, (std::vector<std::string>{"run.txt", "run.txt"}));
    ASSERT_TRUE(testsupport::fileExists(note));
    EXPECT_EQ(readFile(note), dst_ + "/run.txt\n");
}

// ---- cabinets made by gcab, compared with cabextract -----------------------

TEST_F(CabReaderTest, GcabCabinetsExtractAsCabextractExtractsThem)
{
    if (!testsupport::haveProgram("gcab") || !testsupport::haveProgram("cabextract"))
        GTEST_SKIP() << "gcab or cabextract missing";
    const std::string source = scratch_.file("source");
    const std::vector<std::string> files = {"top.txt", "inner/a.txt", "inner/deeper/b.bin", "inner/deeper/empty"};
    QDir().mkpath(QString::fromStdString(source + "/inner/deeper"));
    writeFile(source + "/top.txt", "top level\r\n");
    writeFile(source + "/inner/a.txt", std::string(70000, 'a'));
    writeFile(source + "/inner/deeper/b.bin", randomBytes(120000, 2));
    writeFile(source + "/inner/deeper/empty", "");
    // Each file gets its own date, 40 days and 62 seconds after the one before.
    time_t stamp = localTime(2005, 6, 7, 8, 9, 10);
    for (const std::string& f : files) {
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ::utimensat(AT_FDCWD, (source + "/" + f).c_str(), times, 0);
        stamp += 3600 * 24 * 40 + 62;
    }

    // Each set of files is packed once stored and once with MSZIP (gcab's -z).
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "MSZIP" : "stored");
        const std::string cab = scratch_.file(zip ? "zip.cab" : "stored.cab");
        QProcess gcab;
        gcab.setWorkingDirectory(QString::fromStdString(source));
        QStringList args{"-c"};
        if (zip)
            args << "-z";
        args << QString::fromStdString(cab);
        for (const std::string& f : files)
            args << QString::fromStdString(f);
        gcab.start("gcab", args);
        ASSERT_TRUE(gcab.waitForFinished(60000));
        ASSERT_EQ(gcab.exitCode(), 0) << gcab.readAllStandardError().toStdString();

        const std::string ours = scratch_.file(zip ? "ours-zip" : "ours-stored");
        const std::string theirs = scratch_.file(zip ? "theirs-zip" : "theirs-stored");
        TSTCabReader reader;
        reader.ExtractFiles(cab, ours, 0);  // a folder given without a trailing "/"
        // cabextract writes into its own folder, so the two trees can be compared whole.
        ASSERT_EQ(testsupport::runProgram("cabextract", {"-q", "-d", theirs, cab}), 0);

        // The trees hold the files' dates too.
        const Tree expected = treeOf(theirs);
        EXPECT_EQ(namesOf(expected), (std::vector<std::string>{"inner/a.txt", "inner/deeper/b.bin",
                                                                 "inner/deeper/empty", "top.txt"}));
        EXPECT_TRUE(treeOf(ours) == expected);
    }
}

// ---- paths, file layer and messages ------------------------------------

TEST(JoinCabPath, JoinsWithExactlyOneSeparator)
{
    // Empty parts are dropped, and exactly one backslash goes between the parts that are left; a
    // "/" already at the joint also counts as a separator, so "/home/ann/style/" + "\\a.css" keeps
    // only the backslash.
    const struct {
        std::initializer_list<std::string> parts;
        std::string joined;
    } cases[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"a", ""}, "a"},
        {{"", "b"}, "b"},
        {{"a", "b"}, "a\\b"},
        {{"a\\", "b"}, "a\\b"},
        {{"a", "\\b"}, "a\\b"},
        {{"a\\", "\\b"}, "a\\b"},
        {{"C:\\style", "files\\a.css"}, "C:\\style\\files\\a.css"},
        {{"a", "", "b", "", "c"}, "a\\b\\c"},
        {{"\\", "\\"}, "\\"},
        {{"/home/ann/style/", "files/a.css"}, "/home/ann/style/files/a.css"},
        {{"/home/ann/style", "/a.css"}, "/home/ann/style/a.css"},
        {{"/home/ann/style/", "\\a.css"}, "/home/ann/style\\a.css"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinCabPath(c.parts), c.joined) << c.joined;
}

TEST(CabFileOpen, MapsTheRunTimeOpenFlags)
{
    ScratchDir scratch;
    const std::string existing = scratch.file("existing");
    const std::string missing = scratch.file("missing");
    // Without an extension the entries are named "pipe" and "zero", in the order makeNotFiles
    // returns them.
    const std::vector<NotAFile> special = makeNotFiles(scratch.path(), "");
    const std::string pipe = special[0].Path;
    const std::string zero = special[1].Path;
    struct Case {
        const char* what;
        std::string name;
        int flags;
        // The errno expected in LastCabOSError; 0 means the open succeeds and sets nothing.
        int error;  // 0: opens
    };
    std::vector<Case> cases = {
        {"read existing", existing, FDI_O_RDONLY | FDI_O_BINARY, 0},
        {"read missing", missing, FDI_O_RDONLY, ENOENT},
        {"create new on existing", existing, FDI_O_WRONLY | FDI_O_CREAT | FDI_O_EXCL, EEXIST},
        {"truncate existing without create on missing", missing, FDI_O_WRONLY | FDI_O_TRUNC, ENOENT},
        {"open a folder", scratch.path(), FDI_O_RDONLY, EISDIR},
        {"read a named pipe", pipe, FDI_O_RDONLY, EINVAL},
        {"read a device", zero, FDI_O_RDONLY, EINVAL},
    };
    // Writes go to entries of the scratch folder's own, never through the
    // link to the machine's device.
    QDir().mkpath(QString::fromStdString(scratch.file("written")));
    // The device is in the list only when the process may make device nodes.
    for (const NotAFile& entry : testsupport::makeNotFilesToWrite(scratch.file("written"), "")) {
        if (entry.Text == "Is a named pipe")
            cases.push_back({"write a named pipe", entry.Path, FDI_O_WRONLY | FDI_O_CREAT | FDI_O_TRUNC, EINVAL});
        else
            cases.push_back({"write a device", entry.Path, FDI_O_RDWR, EINVAL});
    }
    for (const auto& c : cases) {
        // existing is written again before each case, so a case that truncates or adds to it does
        // not change the next one.
        writeFile(existing, "0123456789");
        // Reset so each case sees only the error of its own open.
        LastCabOSError = 0;
        const intptr_t hf = CabFileOpen(c.name, c.flags);
        EXPECT_EQ(hf == -1, c.error != 0) << c.what;
        EXPECT_EQ(LastCabOSError, c.error) << c.what;
        if (hf != -1)
            FdiClose(hf);
    }
    // No case with a missing name asks to create it, so none of them may leave a file behind.
    EXPECT_FALSE(testsupport::fileExists(missing));

    writeFile(existing, "0123456789");
    // Append keeps the ten bytes and adds after them, which gives "0123456789ab".
    intptr_t hf = CabFileOpen(existing, FDI_O_WRONLY | FDI_O_APPEND);
    ASSERT_NE(hf, -1);
    char tail[] = "ab";
    EXPECT_EQ(FdiWrite(hf, tail, 2), 2u);
    FdiClose(hf);
    EXPECT_EQ(readFile(existing), "0123456789ab");

    hf = CabFileOpen(existing, FDI_O_WRONLY | FDI_O_CREAT | FDI_O_TRUNC);
    ASSERT_NE(hf, -1);
    FdiClose(hf);
    EXPECT_EQ(readFile(existing), "");

    const std::string temporary = scratch.file("temporary");
    // FDI_O_TEMPORARY removes the name right after the open; the handle can still be written,
    // moved with a seek and read back.
    hf = CabFileOpen(temporary, FDI_O_RDWR | FDI_O_CREAT | FDI_O_TEMPORARY);
    ASSERT_NE(hf, -1);
    EXPECT_FALSE(testsupport::fileExists(temporary));
    EXPECT_EQ(FdiWrite(hf, tail, 2), 2u);
    EXPECT_EQ(FdiSeek(hf, 0, 0), 0);
    char back[2] = {};
    EXPECT_EQ(FdiRead(hf, back, 2), 2u);
    EXPECT_EQ(std::string(back, 2), "ab");
    FdiClose(hf);
}

TEST(ESTCabinet, BuildsItsMessageFromTheRecord)
{
    // Each record is {erfOper, erfType, fError}, as the checks below use it: the code comes with
    // "[0x....]" only when fError is set, the system line is added only when erfType is not zero,
    // and an unknown code falls back to "FDI error" or "FCI error"; {4, 2, 0} therefore gives the
    // bare "FDI error", and -1 is shown as 0xFFFFFFFF.
    const struct {
        ERF record;
        bool fci;
        std::string message;
    } cases[] = {
        {{1, 2, 1}, false, "Cabinet not found [0x0001].\r\n" + SysErrorMessage(2) + " [0x0002]."},
        {{0, 0, 1}, false, "No error [0x0000]"},
        {{10, 0, 1}, false, "Cabinet returned on fdintNEXT_CABINET is incorrect [0x000A]"},
        {{12, 0, 1}, false, "FDI error [0x000C]"},
        {{-1, 0, 1}, false, "FDI error [0xFFFFFFFF]"},
        {{4, 2, 0}, false, "FDI error"},
        {{11, 0, 1}, false, "FDI aborted [0x000B]"},
        {{8, 0, 1}, true, "Failure compressing data [0x0008]"},
        {{9, 0, 1}, true, "FCI error [0x0009]"},
        {{1, 0x1234, 0}, true, "FCI error"},
        {{0, 0, 1}, true, "No error [0x0000]"},
        {{7, 13, 1}, false, "Failure decompressing data from a cabinet file [0x0007].\r\n" + SysErrorMessage(13) +
                                " [0x000D]."},
    };
    for (const auto& c : cases) {
        const ESTCabinet e(c.record, c.fci);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorCode, c.record.erfOper);
        EXPECT_EQ(e.OSErrorCode, c.record.erfType);
        EXPECT_EQ(e.HasError, c.record.fError != 0);
        EXPECT_EQ(e.IsFCIError, c.fci);
    }
}

} // namespace
