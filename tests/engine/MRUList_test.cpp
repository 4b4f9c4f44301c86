/*
 * Tests the recent-projects list: its order, its limit of four and its menu captions, how
 * LoadWindowSettings reads the list from "va.ini" and how SaveWindowSettings writes it. Each
 * settings test points the global SettingsFolder at a scratch folder, so ProgramSettingsPath()
 * names a file there, and puts the old folder back at its end. The refusal of an oversized
 * "va.ini" is checked for both LoadWindowSettings and LoadProgramOptions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "AppFolders.h"
#include "ElIniFile.h"
#include "MRUList.h"
#include "ProgramSettings.h"
#include "SysUtils.h"
#include "TestSupport.h"

TEST(MRUList, NewestFirstAtMostFourAndDuplicatesKept)
{
    TMRUList list;
    // The expected order is newest first with four entries at most, so after these five adds the
    // first "/a.vas" no longer appears.
    for (const char* path : {"/a.vas", "/b.vas", "/a.vas", "/c.vas", "/d.vas"})
        list.Add(path);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/d.vas", "/c.vas", "/a.vas", "/b.vas"}));
    // Index 3 is "/b.vas". It moves to the front and the other three shift down one place.
    list.MoveToTop(3);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/b.vas", "/d.vas", "/c.vas", "/a.vas"}));
    // Index 1 is now "/d.vas", which leaves b, c, a. Append adds at the end, so "/e.vas" fills the
    // fourth place and "/f.vas" finds the list full.
    list.Remove(1);
    list.Append("/e.vas");
    list.Append("/f.vas");  // no room left
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/b.vas", "/c.vas", "/a.vas", "/e.vas"}));
}

TEST(MRUList, CaptionsNumberFromOneAndDoubleAmpersands)
{
    // The caption is "&", the index plus one, a blank, and the file name without its folder and
    // its last extension. Each "&" is doubled, so "Tom & Jerry" shows one literal ampersand. The
    // dot in the folder "a.b" is not taken for an extension.
    const struct {
        int index;
        const char* path;
        const char* caption;
    } cases[] = {
        {0, "/home/u/Trip.vas", "&1 Trip"},
        {1, "/home/u/Tom & Jerry.vas", "&2 Tom && Jerry"},
        {3, "/home/u/a.b/album.v1.vas", "&4 album.v1"},
        {2, "/home/u/noext", "&3 noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMRUList::Caption(c.index, c.path), c.caption) << c.path;
}

// ---------------------------------------------------------------- the list in "va.ini"

namespace {

// The recent projects that LoadWindowSettings reads from a va.ini holding
// the given lines.
std::vector<std::string> RecentFrom(std::initializer_list<std::string> lines)
{
    testsupport::ScratchDir dir;
    const std::string savedFolder = SettingsFolder;
    // The trailing "/" is needed because ProgramSettingsPath() appends the file name to
    // SettingsFolder.
    SettingsFolder = dir.path() + "/";
    testsupport::writeFile(ProgramSettingsPath(), testsupport::crlfLines(lines));
    TElIniFile store;
    // LazyWrite is turned off so the store works on the file as it is at this moment.
    store.LazyWrite = false;
    TWindowPlacement placement;
    std::vector<std::string> recent;
    LoadWindowSettings(store, placement, recent);
    // The folder is put back before returning, so later tests see the previous settings folder.
    SettingsFolder = savedFolder;
    return recent;
}

} // namespace

TEST(RecentProjects, EntriesZeroToCountLessOneBlankOnesSkippedAtMostFour)
{
    using List = std::vector<std::string>;
    // With Count=3 the entries 0 to 2 are looked up, and the missing entry 1 is passed over.
    EXPECT_EQ(RecentFrom({"[MRU]", "Count=3", "0=/p/a.vas", "2=/p/c.vas"}), (List{"/p/a.vas", "/p/c.vas"}));
    EXPECT_EQ(RecentFrom({"[MRU]", "Count=6", "0=/p/a.vas", "1=  ", "2=/p/b.vas", "3=/p/d.vas", "4=/p/e.vas",
                          "5=/p/f.vas"}),
              (List{"/p/a.vas", "/p/b.vas", "/p/d.vas", "/p/e.vas"}));
    // Entries beyond Count stay unread; names are matched as the store
    // matches them, so " 1" is entry 1 and "01" is none.
    EXPECT_EQ(RecentFrom({"[MRU]", "3=/p/d.vas", "Count=2", " 1=/p/b.vas", "01=/p/x.vas", "2=/p/c.vas"}),
              (List{"/p/b.vas"}));
    // A negative Count reads nothing, and so does a section without Count.
    EXPECT_TRUE(RecentFrom({"[MRU]", "Count=-5", "0=/p/a.vas"}).empty());
    EXPECT_TRUE(RecentFrom({"[MRU]", "0=/p/a.vas"}).empty());
}

TEST(RecentProjects, ACountOfTwoThousandMillionDoesNotHoldUpTheStart)
{
    // Counting up to Count took minutes. The reading runs in a child
    // process that the system stops after a minute, far beyond what a file
    // of five lines takes on the busiest machine.
    EXPECT_EXIT(
        {
            ::alarm(60);
            const auto recent = RecentFrom({"[MRU]", "Count=2000000000", "0=/p/a.vas", "1=/p/b.vas",
                                            "1999999999=/p/z.vas", "2000000000=/p/beyond.vas"});
            std::_Exit(recent == std::vector<std::string>{"/p/a.vas", "/p/b.vas", "/p/z.vas"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ProgramSettings, AVaIniLargerThanAnySettingsFileIsRefusedBeforeItIsRead)
{
    testsupport::ScratchDir dir;
    const std::string savedFolder = SettingsFolder;
    SettingsFolder = dir.path() + "/";
    // 3ull << 30 is 3 GiB, which is the 3072 MB named in the expected message.
    testsupport::makeSparseFile(ProgramSettingsPath(), 3ull << 30);
    const std::string message = "Cannot open file " + ProgramSettingsPath() +
                                ". It is 3072 MB, too large for a project or settings file (at most 64 MB).";
    // Both settings readers must refuse the same file with the same message.
    const std::function<void(TElIniFile&)> reads[] = {
        [](TElIniFile& store) {
            TWindowPlacement placement;
            std::vector<std::string> recent;
            LoadWindowSettings(store, placement, recent);
        },
        [](TElIniFile& store) {
            bool rename = false, clear = false;
            LoadProgramOptions(store, rename, clear);
        },
    };
    for (const auto& read : reads) {
        TElIniFile store;
        store.LazyWrite = false;
        try {
            // The limit object lives only inside the try block. It covers just the read, and its 1
            // GiB (1ull << 30) is a third of the file's size.
            const testsupport::AddressSpaceLimit limit(1ull << 30);
            read(store);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    SettingsFolder = savedFolder;
}

TEST(RecentProjects, APathTheSettingsCannotKeepStaysOutAndVaIniReadsBackWhole)
{
    // Legal Linux names that would end their line in the file.
    const std::string torn = "/p/IMG\r\n[Position]\r\nWidth=9999\r\n.vas";
    const std::string lf = "/p/two\nlines.vas";
    TMRUList list;
    for (const std::string& path : {std::string("/p/a.vas"), torn, std::string("/p/b.vas"), lf})
        list.Add(path);
    list.Append(lf);
    // Both the CRLF path and the LF path are turned away by Add, and Append turns away the LF path
    // too. Of the rest, "/p/b.vas" was added last, so it comes first.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"/p/b.vas", "/p/a.vas"}));

    testsupport::ScratchDir dir;
    const std::string savedFolder = SettingsFolder;
    SettingsFolder = dir.path() + "/";
    {
        // An earlier, longer list: its entries beyond the new one go.
        TElIniFile store;
        store.LazyWrite = false;
        // This earlier save writes four entries, 0 to 3. The next save keeps two of its four
        // paths, so entries 2 and 3 must be removed.
        SaveWindowSettings(store, TWindowPlacement{}, {"/p/1.vas", "/p/2.vas", "/p/3.vas", "/p/4.vas"});
    }
    TElIniFile store;
    store.LazyWrite = false;
    TWindowPlacement placement;
    placement.Width = 700;
    // The two paths with line breaks are dropped while saving instead of raising an error.
    EXPECT_NO_THROW(SaveWindowSettings(store, placement, {"/p/c.vas", lf, torn, "/p/d.vas"}));

    TElIniFile reopened;
    reopened.LazyWrite = false;
    TWindowPlacement readPlacement;
    std::vector<std::string> recent;
    ASSERT_TRUE(LoadWindowSettings(reopened, readPlacement, recent));
    EXPECT_EQ(recent, (std::vector<std::string>{"/p/c.vas", "/p/d.vas"}));
    // Width reads back as 700 rather than 9999, so the CRLF path added no section of its own.
    EXPECT_EQ(readPlacement.Width, 700);
    // The default of -1 tells a missing Count apart from a stored one.
    EXPECT_EQ(reopened.ReadInteger("MRU", "Count", -1), 2);
    // Only Count and entries 0 and 1 remain in the section, so the older entries "2" and "3" are
    // gone.
    EXPECT_EQ(reopened.ReadSection("MRU"), (std::vector<std::string>{"Count", "0", "1"}));
    SettingsFolder = savedFolder;
}
