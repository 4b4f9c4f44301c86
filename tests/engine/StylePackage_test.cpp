/*
 * Checks how a style cabinet in the program's styles folder becomes the templates and files of an
 * album. packStyle writes a cabinet there. ExtractStyle takes the style name without its
 * extension, unpacks the cabinet into the "style/" folder under the album temp folder and returns
 * that path. AssignTemplates then points each page producer at its extracted template and copies
 * the entries under "files/" into the album. A missing cabinet throws ESTCabinet, and the album is
 * then checked for anything written.
 */
#include "StylePackage.h"

#include "AppFolders.h"
#include "CabSTComps.h"
#include "GalleryPages.h"
#include "GallerySupport.h"
#include "StyleList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace gallerysupport;

namespace {

// The five templates every test cabinet carries, each with its own short content, so a test can
// tell which file a producer read.
const std::map<std::string, std::string> kTemplates = {
    {"_index.tpl", "index"},   {"_smalimage.tpl", "cell"}, {"_navigation.tpl", "nav"},
    {"_image.tpl", "picture"}, {"_imagenav.tpl", "picture nav"},
};

class StylePackageTest : public ScratchProgramFolders {
protected:
    std::string styleFolder() const { return GetAlbumTempFolder() + "style/"; }
    std::string album() const { return dir.file("album/"); }

    // The third argument is a scratch path named after the cabinet, so a test that packs several
    // cabinets uses a different path for each.
    void packStyle(const std::string& fileName, std::map<std::string, std::string> entries)
    {
        packCabinet(ProgramFolder + "styles/" + fileName, entries, dir.file("source-" + fileName));
    }

    // Names only, without "." and "..", in the order QDir returns them; used to show that nothing
    // else was written to the album.
    std::vector<std::string> albumEntries() const
    {
        std::vector<std::string> names;
        for (const QString& n : QDir(QString::fromStdString(album())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            names.push_back(n.toStdString());
        return names;
    }
};

// Every entry comes out unchanged, including those under "files/" and one that no template uses,
// so the whole cabinet is extracted.
TEST_F(StylePackageTest, ExtractsIntoTheTemporaryAlbumFolder)
{
    auto entries = kTemplates;
    entries["files/test.css"] = "body { color: red }";
    entries["notes.txt"] = "ignored";
    packStyle("test.cab", entries);
    const std::string folder = ExtractStyle("test");
    EXPECT_EQ(folder, styleFolder());
    for (const auto& [name, content] : entries)
        EXPECT_EQ(readFile(folder + name), content) << name;
}

TEST_F(StylePackageTest, FollowsTheContinuationCabinets)
{
    // Only "set1" is named when extracting; the other parts must be reached through it for the
    // three files to match the fixtures.
    for (const char* part : {"set1.cab", "set2.cab", "set3.cab", "set4.cab"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(fixturesDir() + "/cabinet-set/" + part),
                                QString::fromStdString(ProgramFolder + "styles/" + part)));
    const std::string folder = ExtractStyle("set1");
    for (const char* name : {"index.htm", "big.txt", "rand.bin"})
        EXPECT_EQ(readFile(folder + name), readFile(fixturesDir() + "/cabinet-set/" + name)) << name;
}

TEST_F(StylePackageTest, MissingCabinet)
{
    packStyle("my.style.cab", kTemplates);
    // The wizard would list this style as "my", which has no cabinet.
    try {
        ExtractStyle("my");
        FAIL();
    } catch (const ESTCabinet& e) {
        EXPECT_EQ(e.ErrorCode, 1);
        // rfind at position 0 only checks that the message begins with this text.
        EXPECT_EQ(e.Message().rfind("Cabinet not found [0x0001].\r\n", 0), 0u) << e.Message();
    }
    EXPECT_EQ(readFile(ExtractStyle("my.style") + "_image.tpl"), "picture");
}

TEST_F(StylePackageTest, EveryListedStyleExtractsWhateverTheCaseOfItsExtension)
{
    // Only the index template changes, so its content tells which cabinet was extracted.
    const auto templatesSaying = [](const std::string& word) {
        auto entries = kTemplates;
        entries["_index.tpl"] = word;
        return entries;
    };
    packStyle("UPPER.CAB", templatesSaying("upper"));
    packStyle("my.Blue.Cab", templatesSaying("blue"));
    // Two cabinets of one name: the one with ".cab" in lower case when there
    // is one, else the first in byte order, whatever order the folder lists.
    packStyle("Two.cAB", templatesSaying("cAB"));
    packStyle("Two.CAB", templatesSaying("CAB"));
    packStyle("Three.CAB", templatesSaying("CAB"));
    packStyle("Three.cab", templatesSaying("cab"));
    const std::string styles = ProgramFolder + "styles/";
    writeFile(styles + "UPPER.JPG", "preview");
    // Each style is listed once, without its extension, in an order that ignores letter case, so
    // "my.Blue" comes first; the preview picture is not a style.
    EXPECT_EQ(StyleNames(styles), (std::vector<std::string>{"my.Blue", "Three", "Two", "UPPER"}));
    for (const auto& [style, word] : std::vector<std::pair<std::string, std::string>>{
             {"UPPER", "upper"}, {"my.Blue", "blue"}, {"Two", "CAB"}, {"Three", "cab"}}) {
        // Every style unpacks into the same folder, so it is cleared first; otherwise a failed
        // extraction could still read the previous style's template.
        DeleteAlbumTempFolder();
        EXPECT_EQ(readFile(ExtractStyle(style) + "_index.tpl"), word) << style;
    }
    // Neither "Two" cabinet ends in lower-case ".cab", and "CAB" sorts before "cAB" because 'C' is
    // 0x43 and 'c' is 0x63.
    EXPECT_EQ(StyleFilePath(styles, "Two", ".cab"), styles + "Two.CAB");
    // The preview picture beside the cabinet follows the same rule.
    EXPECT_EQ(StyleFilePath(styles, "UPPER", ".jpg"), styles + "UPPER.JPG");
    // Only the extension's case is free; a name of another case is no style.
    EXPECT_EQ(StyleFilePath(styles, "upper", ".cab"), styles + "upper.cab");
    // With no matching file, the path built above does not exist, so extraction fails.
    EXPECT_THROW(ExtractStyle("upper"), ESTCabinet);
}

// The thumbnail exists before the pages are written; the missing style throws before any page is
// made, leaving only the thumbnails folder.
TEST_F(StylePackageTest, MissingCabinetWritesNoPage)
{
    ForceDirectories(album() + "thumbnails/");
    writeJpeg(album() + "thumbnails/a.jpg", 8, 8);
    TVAProperties props;
    props.TargetFolder = album();
    props.StyleName = "absent";
    props.Rows = props.Cols = 4;
    TFileList files = {"/photos/a.jpg"};
    TGalleryPages pages(props, files);
    EXPECT_THROW(pages.WriteGalleryPages(), ESTCabinet);
    EXPECT_EQ(albumEntries(), std::vector<std::string>{"thumbnails"});
}

// Entries under "files/" land in the album root without that prefix. An existing file keeps its
// content, and "sub/deep.txt" is not copied because the album has no "sub" folder.
TEST_F(StylePackageTest, AssignsTheTemplatesAndCopiesTheFilesWithoutOverwriting)
{
    auto entries = kTemplates;
    entries["files/test.css"] = "new style";
    entries["files/test-logo.svg"] = "<svg/>";
    entries["files/sub/deep.txt"] = "only into an existing sub-folder";
    packStyle("test.cab", entries);
    ForceDirectories(album());
    writeFile(album() + "test.css", "kept");

    TPageProducers producers;
    AssignTemplates(ExtractStyle("test"), dir.file("album"), producers);
    // Each producer's HTMLFile is the path of its template in the extracted folder, and its
    // Content is that file's text.
    EXPECT_EQ(producers.ppIndex.HTMLFile(), styleFolder() + "_index.tpl");
    EXPECT_EQ(producers.ppSmalImage.HTMLFile(), styleFolder() + "_smalimage.tpl");
    EXPECT_EQ(producers.ppNav.HTMLFile(), styleFolder() + "_navigation.tpl");
    EXPECT_EQ(producers.ppImage.HTMLFile(), styleFolder() + "_image.tpl");
    EXPECT_EQ(producers.ppImgNav.HTMLFile(), styleFolder() + "_imagenav.tpl");
    EXPECT_EQ(producers.ppImgNav.Content(), "picture nav");
    EXPECT_EQ(readFile(album() + "test.css"), "kept");
    EXPECT_FALSE(fileExists(album() + "sub"));
}

TEST_F(StylePackageTest, CopiesStyleFilesIntoANewAlbum)
{
    auto entries = kTemplates;
    entries["files/test.css"] = "new style";
    entries["files/test-logo.svg"] = "<svg/>";
    packStyle("test.cab", entries);
    TPageProducers producers;
    ForceDirectories(album());
    AssignTemplates(ExtractStyle("test"), album(), producers);
    EXPECT_EQ(readFile(album() + "test.css"), "new style");
    EXPECT_EQ(readFile(album() + "test-logo.svg"), "<svg/>");
}

// Without any "files/" entries, the templates are still assigned and nothing is added to the
// album.
TEST_F(StylePackageTest, StyleWithoutFiles)
{
    packStyle("test.cab", kTemplates);
    ForceDirectories(album());
    TPageProducers producers;
    AssignTemplates(ExtractStyle("test"), album(), producers);
    EXPECT_EQ(producers.ppIndex.Content(), "index");
    EXPECT_TRUE(albumEntries().empty());
}

} // namespace
