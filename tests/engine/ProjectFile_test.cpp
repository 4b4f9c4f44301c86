// The project file's keys as the main window reads and writes them, the
// picture list, the unnamed project and the checks before a save.

#include <gtest/gtest.h>

#include "ElIniFile.h"
#include "PrjConst.h"
#include "ProjectFile.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::fileExists;
using testsupport::crlfLines;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// The first line of every file Saved() returns.
const std::string kHeader = ";Automatically generated file. DO NOT MODIFY!!!";

// A store over a file in a scratch folder; it writes nothing by itself.
class ProjectFileTest : public ::testing::Test {
protected:
    // Files are then written only by Saved(), so each test decides when an output file appears.
    ProjectFileTest() { store.LazyWrite = false; }

    // Each call replaces the store's contents with the text, so one test can load several files in
    // turn.
    void Load(const std::string& text)
    {
        writeFile(dir.file("p.vas"), text);
        store.SetPath(dir.file("p.vas"));
        store.Load();
    }

    // Saving to out.vas leaves p.vas as it was loaded. The store's path stays on out.vas until the
    // next Load.
    std::string Saved()
    {
        store.SetPath(dir.file("out.vas"));
        store.Save();
        return readFile(dir.file("out.vas"));
    }

    static TVAProperties Sample()
    {
        // The title contains " = " and the name has a blank at each end, to show that both are
        // written as they are.
        TVAProperties p;
        p.TargetFolder = "/albums/trip";
        p.ThumbSize = 96;
        p.ResizeImages = false;
        p.SmartResize = true;
        p.ImageSize = 640;
        p.StyleName = "blue";
        p.Rows = 3;
        p.Cols = 5;
        p.GalleryTitle = "Summer = sea";
        p.GalleryName = " Trip ";
        return p;
    }

    ScratchDir dir;
    TElIniFile store;
};

} // namespace

TEST_F(ProjectFileTest, MainWindowWritesItsTenKeysAndThePicturesInOrder)
{
    // The expected ten keys each sit in their own section, in this order, with the Files section
    // last. SmartResize is written as Album "Big", and booleans as "true" or "false".
    WriteProjectProperties(store, Sample());
    // The second path loses its leading blank and trailing tab, so it is saved as "1=/pics/b
    // c.png".
    WriteProjectFiles(store, {"/pics/a.jpg", " /pics/b c.png\t"});
    EXPECT_EQ(Saved(), crlfLines({kHeader, "", "[General]", "TargetFolder=/albums/trip", "", "[Thumbnails]", "Size=96",
                              "", "[Image]", "Resize=false", "Size=640", "", "[Album]", "Big=true", "", "[Style]",
                              "Name=blue", "", "[Index]", "Row=3", "Col=5", "", "[Gallery]",
                              "Title=Summer = sea", "Name= Trip ", "", "[Files]", "0=/pics/a.jpg",
                              "1=/pics/b c.png"}));
}

TEST_F(ProjectFileTest, KeysOnlyTheWizardWritesKeepTheirPlaceAndValue)
{
    // The loaded file holds keys that WriteProjectProperties does not write: Album UseWidth and
    // UseHeight, and the Encoding section. In it, Album also comes before Image.
    Load(crlfLines({kHeader, "", "[General]", "TargetFolder=/old", "", "[Thumbnails]", "Size=120", "", "[Album]",
                "UseWidth=true", "UseHeight=false", "Big=true", "", "[Image]", "Resize=true", "Size=800", "",
                "[Style]", "Name=default", "", "[Index]", "Row=4", "Col=4", "", "[Gallery]", "Title=NoTitle",
                "Name=NoName", "", "[Encoding]", "Name=Cyrillic (KOI8-R)", "Code=koi8-r", "", "[Files]",
                "0=/pics/a.jpg", "1=/pics/b.jpg", "2=/pics/c.jpg"}));
    WriteProjectProperties(store, Sample());
    WriteProjectFiles(store, {"/pics/c.jpg"});
    // The sections keep their loaded order. The untouched keys keep their values, and the three
    // old pictures are replaced by the single new one.
    EXPECT_EQ(Saved(), crlfLines({kHeader, "", "[General]", "TargetFolder=/albums/trip", "", "[Thumbnails]", "Size=96",
                              "", "[Album]", "UseWidth=true", "UseHeight=false", "Big=true", "", "[Image]",
                              "Resize=false", "Size=640", "", "[Style]", "Name=blue", "", "[Index]", "Row=3",
                              "Col=5", "", "[Gallery]", "Title=Summer = sea", "Name= Trip ", "", "[Encoding]",
                              "Name=Cyrillic (KOI8-R)", "Code=koi8-r", "", "[Files]", "0=/pics/c.jpg"}));
}

TEST_F(ProjectFileTest, ReadingGivesTheMainWindowsDefaultsForMissingKeys)
{
    // No Album and no Encoding keys: both sizes count and the pages are
    // Latin-1, whatever the wizard's own defaults are.
    Load(crlfLines({"[General]", "TargetFolder=/a", "[gallery]", "title=Mine"}));
    TVAProperties p;
    ReadProjectProperties(store, p);
    EXPECT_EQ(p.TargetFolder, "/a");
    EXPECT_TRUE(p.UseWidth);
    EXPECT_TRUE(p.UseHeight);
    EXPECT_EQ(p.ThumbSize, 120);
    EXPECT_TRUE(p.ResizeImages);
    EXPECT_TRUE(p.SmartResize);
    EXPECT_EQ(p.ImageSize, 800);
    EXPECT_EQ(p.StyleName, "default");
    EXPECT_EQ(p.Rows, 4);
    EXPECT_EQ(p.Cols, 4);
    EXPECT_EQ(p.GalleryTitle, "Mine");
    EXPECT_EQ(p.GalleryName, "NoName");
    EXPECT_EQ(p.Charset, "iso-8859-1");
}

TEST_F(ProjectFileTest, WrittenSettingsReadBack)
{
    TVAProperties written = Sample();
    WriteProjectProperties(store, written);
    // These three keys are written directly on the store because WriteProjectProperties does not
    // write them, as the first test's output shows.
    store.WriteString("Encoding", "Code", "utf-8");
    store.WriteBool("Album", "UseWidth", false);
    store.WriteBool("Album", "UseHeight", true);
    const std::string text = Saved();
    // The saved text is loaded back, so the values go through a real file rather than staying in
    // the store.
    Load(text);
    TVAProperties read;
    ReadProjectProperties(store, read);
    written.Charset = "utf-8";
    written.UseWidth = false;
    written.UseHeight = true;
    EXPECT_EQ(read.TargetFolder, written.TargetFolder);
    EXPECT_EQ(read.ThumbSize, written.ThumbSize);
    EXPECT_EQ(read.ResizeImages, written.ResizeImages);
    EXPECT_EQ(read.SmartResize, written.SmartResize);
    EXPECT_EQ(read.ImageSize, written.ImageSize);
    EXPECT_EQ(read.StyleName, written.StyleName);
    EXPECT_EQ(read.Rows, written.Rows);
    EXPECT_EQ(read.Cols, written.Cols);
    EXPECT_EQ(read.GalleryTitle, written.GalleryTitle);
    EXPECT_EQ(read.GalleryName, written.GalleryName);
    EXPECT_EQ(read.Charset, written.Charset);
    EXPECT_EQ(read.UseWidth, written.UseWidth);
    EXPECT_EQ(read.UseHeight, written.UseHeight);
}

TEST_F(ProjectFileTest, AGapEndsThePictureList)
{
    // The list is read from index 0 upward and stops at the first missing index. Here 1 is
    // missing, so "2=/pics/c.jpg" is never read.
    Load(crlfLines({"[Files]", "0=/pics/a.jpg", "2=/pics/c.jpg"}));
    EXPECT_EQ(ReadProjectFiles(store), (TFileList{"/pics/a.jpg"}));
    // A present but empty key still counts, so "0=" gives "" and reading goes on to index 1.
    Load(crlfLines({"[Files]", "0=", "1=/pics/b.jpg"}));
    EXPECT_EQ(ReadProjectFiles(store), (TFileList{"", "/pics/b.jpg"}));
    Load(crlfLines({"[General]", "TargetFolder=/a"}));
    EXPECT_TRUE(ReadProjectFiles(store).empty());
}

TEST_F(ProjectFileTest, AnEmptyListWritesNoSectionUnlessTheStoreHeldOne)
{
    // An empty store with an empty list saves only the header line.
    WriteProjectFiles(store, {});
    EXPECT_EQ(Saved(), crlfLines({kHeader}));

    Load(crlfLines({"[Files]", "0=/pics/a.jpg", "", "[Style]", "Name=default"}));
    WriteProjectFiles(store, {});
    // A Files section the store already held stays in its place, now without keys, ahead of Style.
    EXPECT_EQ(Saved(), crlfLines({kHeader, "", "[Files]", "", "[Style]", "Name=default"}));
}

TEST_F(ProjectFileTest, APathWithALineBreakLeavesTheListWholeAndTheFileUntorn)
{
    // A legal Linux file name that, written as it is, reads back as two
    // settings of its own and ends the list half way.
    const std::string torn = "/pics/IMG_02b\r\n[Image]\r\nSize=20000\r\n[Style]\r\nName=.jpg";
    Load(crlfLines({"[Image]", "Size=800", "", "[Style]", "Name=default", "", "[Files]", "0=/pics/a.jpg",
                    "1=/pics/b.jpg"}));
    const std::string before = Saved();
    // The bad path is third, after the valid "/pics/c.jpg". The throw still leaves the old list
    // and the saved text unchanged, so every path is checked before anything is written.
    EXPECT_THROW(WriteProjectFiles(store, {"/pics/c.jpg", torn, "/pics/d.jpg"}), Exception);
    EXPECT_EQ(ReadProjectFiles(store), (TFileList{"/pics/a.jpg", "/pics/b.jpg"}));
    EXPECT_EQ(Saved(), before);
}

TEST(ProjectFile, WhichPathsComeBackWhole)
{
    const struct {
        const char* path;
        bool kept;
    } rows[] = {
        {"/pics/a.jpg", true},
        {"/pics/with blank/a b.jpg", true},
        {"/pics/odd=name;\"quoted\"[1].jpg", true},
        {"/pics/tab\tinside.jpg", true},
        {"/pics/IMG_02b\r\n[Image]\r\nSize=20000.jpg", false},
        {"/pics/a\nb.jpg", false},
        {"/pics/a\rb.jpg", false},
        {"/pics/ends in a blank.jpg ", false},
        {"/pics/ends in a tab.jpg\t", false},
        {" /pics/begins with a blank.jpg", false},
    };
    // A blank, "=", ";", quotes, brackets or a tab inside a path are kept. A CR or LF anywhere is
    // refused, and so is a blank or tab at either end.
    for (const auto& row : rows)
        EXPECT_EQ(ProjectFileKeepsPath(row.path), row.kept) << row.path;
}

TEST(ProjectFile, OnlyTheExactNameDefaultVasIsUnnamed)
{
    const struct {
        const char* path;
        bool unnamed;
    } rows[] = {
        {"/home/u/Documents/default.vas", true}, {"default.vas", true},
        {"/any/folder/default.vas", true},       {"/home/u/Default.vas", false},
        {"/home/u/DEFAULT.VAS", false},          {"/home/u/mydefault.vas", false},
        {"/home/u/default.vas.bak", false},      {"/home/u/default.vas/x.vas", false},
    };
    for (const auto& row : rows) {
        // Only a last path part of exactly "default.vas", in lower case, is unnamed. A different
        // case, a prefix, a suffix or use as a folder name do not count.
        EXPECT_EQ(IsUnnamedProject(row.path), row.unnamed) << row.path;
        // The caption is the fixed prefix plus the file name for every path, whether the project
        // is unnamed or not.
        EXPECT_EQ(ProjectCaption(row.path), "Vantelo Ridud Udoruv - " + ExtractFileName(row.path));
    }
}

TEST(ProjectFile, ValidationRaisesTheFirstFailureInOrder)
{
    ScratchDir dir;
    writeFile(dir.file("file"), "not a folder");
    // A project that passes every check. Its folder, two levels deep under the scratch folder,
    // does not exist yet.
    const auto valid = [&] {
        TVAProperties p;
        p.TargetFolder = dir.file("album/deep");
        p.StyleName = "default";
        p.GalleryTitle = "T";
        p.GalleryName = "N";
        p.Rows = 1;
        p.Cols = 1;
        return p;
    };
    const struct {
        const char* what;
        void (*change)(TVAProperties&, const std::string&);
        std::string message;
    } rows[] = {
        {"blank folder", [](TVAProperties& p, const std::string&) { p.TargetFolder = "  "; },
         "Unable to create directory"},
        {"folder under a file",
         [](TVAProperties& p, const std::string& file) { p.TargetFolder = file + "/album"; },
         SCannotCreateAlbumFolder()},
        {"blank style", [](TVAProperties& p, const std::string&) { p.StyleName = " "; }, SGalleryStyleAbsent()},
        {"blank title", [](TVAProperties& p, const std::string&) { p.GalleryTitle = ""; }, SGalleryHeaderAbsent()},
        {"blank name", [](TVAProperties& p, const std::string&) { p.GalleryName = "\t"; }, SGalleryNameAbsent()},
        {"no rows", [](TVAProperties& p, const std::string&) { p.Rows = 0; }, SEnterRows()},
        {"no columns", [](TVAProperties& p, const std::string&) { p.Cols = -1; }, SEnterColumns()},
        {"title and columns", [](TVAProperties& p, const std::string&) { p.GalleryTitle = ""; p.Cols = 0; },
         SGalleryHeaderAbsent()},
    };
    for (const auto& row : rows) {
        TVAProperties p = valid();
        // dir.file("file") is a regular file, so "file/album" cannot be created as a folder under
        // it.
        row.change(p, dir.file("file"));
        try {
            // ValidateProject raises Exception on the first failure, and returns true when every
            // check passes.
            ValidateProject(p);
            ADD_FAILURE() << row.what << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), row.message) << row.what;
        }
    }
    // Blanks around the folder do not count; the folder is made with its
    // parents.
    TVAProperties p = valid();
    p.TargetFolder = " " + dir.file("made/here") + " ";
    EXPECT_TRUE(ValidateProject(p));
    EXPECT_TRUE(DirectoryExists(dir.file("made/here")));
}
