/*
 * Checks a folder search tool against a scratch tree on disk. Each test hangs handlers on the
 * tool's OnDirectoryChanged, OnFound and OnSearchOver callbacks, calls Search with a start folder
 * and a list of name masks, and compares what the handlers saw. The fixture builds one tree per
 * test. A Recorder turns every callback into a line of text, with the tree's root shortened to
 * "~", so expected event orders read as short lists. Sizes arrive as kilobytes in doubles, each
 * with a running total for the search so far.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

#include "SysUtils.h"
#include "TestSupport.h"
#include "XFindTool.h"

using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// One OnFound report: the path with its root shortened, whether it is a folder, and its size and
// the running total, both in kilobytes. The defaulted == lets whole lists of reports be compared
// by EXPECT_EQ.
struct Report {
    std::string path;
    bool isDirectory;
    double fileSize;
    double totalSize;
    bool operator==(const Report&) const = default;
};

// Lets gtest print a mismatching Report as readable text.
std::ostream& operator<<(std::ostream& os, const Report& r)
{
    return os << r.path << (r.isDirectory ? " dir " : " file ") << r.fileSize << " / " << r.totalSize;
}

// Records every event of a finder as one line, in the order raised.
struct Recorder {
    std::vector<std::string> events;
    std::vector<Report> found;
    std::string root;  // stripped from reported paths to keep expectations short

    // Replaces all three handlers, so calling it again drops any handler a test set in between;
    // the OnFound validity flag is left as the tool passed it.
    void attach(TXFindTool& ft)
    {
        ft.OnDirectoryChanged = [this](const std::string& d) { events.push_back("dir " + strip(d)); };
        ft.OnFound = [this](const std::string& f, bool isDir, double size, double total, bool&) {
            events.push_back((isDir ? "folder " : "file ") + strip(f));
            found.push_back({strip(f), isDir, size, total});
        };
        ft.OnSearchOver = [this](TXFindTool&) { events.push_back("over"); };
    }
    // Only a leading root is replaced: with root /tmp/x, /tmp/x/a.jpg becomes ~/a.jpg, and any
    // other path is kept whole.
    std::string strip(const std::string& p) const
    {
        return p.compare(0, root.size(), root) == 0 ? "~" + p.substr(root.size()) : p;
    }
};

// The content length sets the size the tool reports: 1024 bytes show as 1 KB.
void makeFile(const std::string& path, size_t size) { writeFile(path, std::string(size, 'x')); }

// A small tree with the cases that matter for order and filtering.
class XFindToolTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.path();
        makeFile(root + "/a.jpg", 1024);
        makeFile(root + "/b.txt", 10);
        makeFile(root + "/C.JPG", 2048);
        makeFile(root + "/.hidden.jpg", 100);
        // Mode 0 takes away every permission, yet the tests expect the file listed with its 512
        // bytes, since a file's size can be read without opening it.
        makeFile(root + "/locked.jpg", 512);
        ::chmod((root + "/locked.jpg").c_str(), 0);
        makeFile(root + "/z.png", 7);
        // A folder whose name matches *.jpg, to show that folders are tested against the masks and
        // are also entered.
        ForceDirectories(root + "/folder.jpg");
        makeFile(root + "/folder.jpg/x.jpg", 512);
        // A dot-folder; the tests expect it to be neither reported nor entered, while dot-files
        // are reported.
        ForceDirectories(root + "/.git");
        makeFile(root + "/.git/y.jpg", 1);
        ForceDirectories(root + "/sub/deeper");
        makeFile(root + "/sub/d.Jpg", 3072);
        makeFile(root + "/sub/deeper/e.jpg", 1);
        rec.root = root;
        // The recorder's handlers go on the fixture's tool; a test that sets OnFound itself
        // replaces only that one.
        rec.attach(ft);
    }

    ScratchDir tmp;
    std::string root;
    TXFindTool ft;
    Recorder rec;
};

} // namespace

// Within one mask the expected order is byte order, so "." comes before "C", which comes before
// "a". Every mask is done for a folder before any subfolder, and each subfolder is finished before
// the next.
TEST_F(XFindToolTree, ReportsFolderEntriesMaskByMaskThenSubFoldersDepthFirst)
{
    // Subfolder search is on by default.
    EXPECT_TRUE(ft.SubDirectorySearch);
    ft.Search(root, {"*.jpg", "*.png"});
    const std::vector<std::string> expected = {
        "dir ~",
        "file ~/.hidden.jpg",  // files beginning with "." are reported
        "file ~/C.JPG",        // case does not count
        "file ~/a.jpg",
        "folder ~/folder.jpg",  // a matching folder is reported as a folder
        "file ~/locked.jpg",   // unreadable files are still listed
        "file ~/z.png",
        "dir ~/folder.jpg",  // ".git" is neither reported nor entered
        "file ~/folder.jpg/x.jpg",
        "dir ~/sub",
        "file ~/sub/d.Jpg",
        "dir ~/sub/deeper",
        "file ~/sub/deeper/e.jpg",
        "over",
    };
    EXPECT_EQ(rec.events, expected);
}

TEST_F(XFindToolTree, SizesAndRunningTotalsInKilobytes)
{
    // Totals add up across masks. C.JPG is 2048 bytes, giving 2 and a total of (100 + 2048) /
    // 1024. The second report of a.jpg, from "a.*", adds another 1024, so 3684 becomes 4708.
    ft.Search(root + "/", {"*.jpg", "a.*"});  // a.jpg matches both masks: reported and counted twice
    const std::vector<Report> expected = {
        {"~/.hidden.jpg", false, 100 / 1024.0, 100 / 1024.0},
        {"~/C.JPG", false, 2, 2148 / 1024.0},
        {"~/a.jpg", false, 1, 3172 / 1024.0},
        {"~/folder.jpg", true, 0, 3172 / 1024.0},
        {"~/locked.jpg", false, 0.5, 3684 / 1024.0},
        {"~/a.jpg", false, 1, 4708 / 1024.0},
        {"~/folder.jpg/x.jpg", false, 0.5, 5220 / 1024.0},
        {"~/sub/d.Jpg", false, 3, 8292 / 1024.0},
        {"~/sub/deeper/e.jpg", false, 1 / 1024.0, 8293 / 1024.0},
    };
    EXPECT_EQ(rec.found, expected);
    // The caller's text for the top folder, trailing slash included; no
    // doubled slash in the paths formed from it.
    EXPECT_EQ(rec.events.front(), "dir ~/");
}

// Setting valid to false takes the file's size back out of the running total. a.jpg's own report
// still shows 3172, but the next report falls back to 2148, and locked.jpg then adds 512 to reach
// 2660.
TEST_F(XFindToolTree, RejectedFileLeavesLaterTotals)
{
    std::vector<Report> seen;
    ft.OnFound = [&](const std::string& f, bool isDir, double size, double total, bool& valid) {
        // valid starts as true in each report, whatever the handler set in the one before.
        EXPECT_TRUE(valid);
        seen.push_back({rec.strip(f), isDir, size, total});
        if (f.ends_with("/a.jpg"))
            valid = false;
        if (isDir)
            valid = false;  // ignored for folders
    };
    ft.SubDirectorySearch = false;
    ft.Search(root, {"*.jpg"});
    const std::vector<Report> expected = {
        {"~/.hidden.jpg", false, 100 / 1024.0, 100 / 1024.0},
        {"~/C.JPG", false, 2, 2148 / 1024.0},
        {"~/a.jpg", false, 1, 3172 / 1024.0},  // the rejected file is in its own report
        {"~/folder.jpg", true, 0, 2148 / 1024.0},
        {"~/locked.jpg", false, 0.5, 2660 / 1024.0},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(XFindToolTree, WithoutSubDirectorySearchOnlyTheFolder)
{
    ft.SubDirectorySearch = false;
    // z.png comes before b.txt: the order of the mask list wins over name order.
    ft.Search(root, {"*.png", "*.txt"});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"dir ~", "file ~/z.png", "file ~/b.txt", "over"}));
}

TEST_F(XFindToolTree, SearchesWithoutMatchesOrMasks)
{
    // An empty mask list raises no event at all, not even the folder change or the end.
    ft.Search(root, {});
    EXPECT_TRUE(rec.events.empty());

    ft.SubDirectorySearch = false;
    ft.Search(root, {"*.gif"});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"dir ~", "over"}));

    rec.events.clear();
    // A folder that does not exist still gives its folder change and the end, with nothing found.
    ft.Search(root + "/missing", {"*"});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"dir ~/missing", "over"}));
}

TEST_F(XFindToolTree, HandlerExceptionEndsTheSearchAtOnce)
{
    int reports = 0;
    ft.OnFound = [&](const std::string&, bool, double, double, bool&) {
        if (++reports == 2)
            throw std::runtime_error("stop");
    };
    // The exception leaves Search as thrown, so OnSearchOver never runs.
    EXPECT_THROW(ft.Search(root, {"*.jpg"}), std::runtime_error);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(rec.events, std::vector<std::string>{"dir ~"});  // no OnSearchOver

    // The next search starts from zero totals.
    rec.attach(ft);
    ft.SubDirectorySearch = false;
    ft.Search(root, {"C.JPG"});
    ASSERT_EQ(rec.found.size(), 1u);
    // 2 is C.JPG alone, 2048 bytes: nothing is carried over from the two reports before the throw.
    EXPECT_EQ(rec.found[0].totalSize, 2);
}

TEST_F(XFindToolTree, ProcessesPendingEventsDuringTheSearch)
{
    bool delivered = false;
    // A queued call waits for the event loop, and the test never runs that loop itself, so it can
    // be delivered only if Search handles pending events on its own.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    bool deliveredAtFirstReport = false;
    ft.OnFound = [&](const std::string&, bool, double, double, bool&) {
        if (!deliveredAtFirstReport)
            deliveredAtFirstReport = delivered;
    };
    ft.SubDirectorySearch = false;
    ft.Search(root, {"b.txt"});
    EXPECT_TRUE(deliveredAtFirstReport);
}

TEST_F(XFindToolTree, LinkedFoldersAreReportedButNotEntered)
{
    // loop.jpg names sub itself; entering it would walk the same folder without end.
    ASSERT_EQ(::symlink(".", (root + "/sub/loop.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("d.Jpg", (root + "/sub/link.jpg").c_str()), 0);
    ft.Search(root + "/sub", {"*.jpg"});
    // d.Jpg, link.jpg and loop.jpg come in byte order. deeper is entered after the folder's own
    // entries, and its 1 byte added to 6 KB gives 6145 / 1024.
    const std::vector<Report> expected = {
        {"~/sub/d.Jpg", false, 3, 3},
        {"~/sub/link.jpg", false, 3, 6},  // a linked file counts as the file it names
        {"~/sub/loop.jpg", true, 0, 6},
        {"~/sub/deeper/e.jpg", false, 1 / 1024.0, 6145 / 1024.0},
    };
    EXPECT_EQ(rec.found, expected);
}

TEST(XFindTool, MasksMatchWholeNamesIgnoringCase)
{
    ScratchDir tmp;
    const std::vector<std::string> names = {"photo.jpg", "PHOTO2.JPEG", "noext", "a.b.c",
                                            "Über.jpg", "ПЕЙЗАЖ.jpg", "photo.jpg.bak"};
    for (const auto& n : names)
        writeFile(tmp.file(n), "");
    struct Case {
        std::string mask;
        std::set<std::string> expected;
    };
    // "*.*" also finds noext, so a dot in the mask does not require one in the name. "photo" finds
    // nothing, because a mask must match the whole name.
    const Case cases[] = {
        {"*.jpg", {"photo.jpg", "Über.jpg", "ПЕЙЗАЖ.jpg"}},
        {"*.JPEG", {"PHOTO2.JPEG"}},
        {"*.*", {"photo.jpg", "PHOTO2.JPEG", "noext", "a.b.c", "Über.jpg", "ПЕЙЗАЖ.jpg", "photo.jpg.bak"}},
        {"*", {"photo.jpg", "PHOTO2.JPEG", "noext", "a.b.c", "Über.jpg", "ПЕЙЗАЖ.jpg", "photo.jpg.bak"}},
        {"?????.jpg", {"photo.jpg"}},
        {"???.jpg", {}},
        {"über*", {"Über.jpg"}},
        {"пейзаж.JPG", {"ПЕЙЗАЖ.jpg"}},
        {"p*o*.j?g", {"photo.jpg"}},
        {"a*c", {"a.b.c"}},
        {"NOEXT", {"noext"}},
        {"photo", {}},
        {"*.jpg*", {"photo.jpg", "Über.jpg", "ПЕЙЗАЖ.jpg", "photo.jpg.bak"}},
    };
    for (const auto& c : cases) {
        // A fresh tool for each case, so no state is carried from one mask to the next.
        TXFindTool ft;
        ft.SubDirectorySearch = false;
        std::set<std::string> got;
        ft.OnFound = [&](const std::string& f, bool, double, double, bool&) { got.insert(ExtractFileName(f)); };
        ft.Search(tmp.path(), {c.mask});
        EXPECT_EQ(got, c.expected) << c.mask;
    }
}

TEST(XFindTool, TotalsStayExactBeyondFourGigabytes)
{
    ScratchDir tmp;
    // 5 GiB plus one byte, 5368709121, is far past what 32 bits hold; a double keeps whole numbers
    // exact up to 2 to the 53rd.
    const int64_t big = (int64_t(5) << 30) + 1;  // sparse: takes no disk space
    const int fd = ::open(tmp.file("big.raw").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, big) == 0;
    ::close(fd);
    if (!sized)
        GTEST_SKIP() << "the file system holds no file of this size";
    writeFile(tmp.file("small.raw"), std::string(1023, 'x'));

    TXFindTool ft;
    std::vector<std::pair<double, double>> sizes;
    ft.OnFound = [&](const std::string&, bool, double size, double total, bool&) { sizes.emplace_back(size, total); };
    // big.raw matches both masks and is reported twice: first under *.raw, before small.raw, then
    // under big.*.
    ft.Search(tmp.path(), {"*.raw", "big.*"});
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0].first, double(big) / 1024);
    EXPECT_EQ(sizes[0].second, double(big) / 1024);
    // The second total adds small.raw's 1023 bytes; the third adds big.raw again.
    EXPECT_EQ(sizes[1].second, double(big + 1023) / 1024);
    EXPECT_EQ(sizes[2].second, double(2 * big + 1023) / 1024);
}

TEST(XFindTool, EmptyFolderPathScansTheRootFolder)
{
    struct Stop {};
    TXFindTool ft;
    ft.SubDirectorySearch = false;
    std::string directory = "unset", first;
    ft.OnDirectoryChanged = [&](const std::string& d) { directory = d; };
    ft.OnFound = [&](const std::string& f, bool, double, double, bool&) {
        first = f;
        throw Stop{};  // one entry is enough
    };
    // An empty folder path searches from the root. The folder change carries the empty text as
    // given, and the found path is a single slash plus a name.
    EXPECT_THROW(ft.Search("", {"*"}), Stop);
    EXPECT_EQ(directory, "");
    ASSERT_GT(first.size(), 1u);
    EXPECT_EQ(first[0], '/');
    EXPECT_EQ(first.find('/', 1), std::string::npos);
}
