// Publishing driven from the main window: the Start, Stop and Pause
// actions, the progress bar in the status bar, and closing the window while
// a run is under way.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "AppFolders.h"
#include "ImageIO.h"
#include "PictureSamples.h"
#include "Publisher.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::writeFile;

namespace {

class WindowPublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TVanteloAlbum>();
        // The shipped styles stand in the build's program folder.
        ProgramFolder = VA_PROGRAM_FOLDER "/";
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        TVAProperties& p = window->FProperties;
        p.TargetFolder = home.file("album");
        p.ImageSize = 320;
        p.ThumbSize = 80;
        p.Rows = 2;
        p.Cols = 3;
    }

    void TearDown() override { window.reset(); }

    void AddPictures(int count, int width, int height)
    {
        ForceDirectories(home.file("pictures"));
        const TBitmap photo = testsupport::PhotoLike(width, height);
        for (int i = 0; i < count; ++i) {
            const std::string path = home.file("pictures/p" + std::to_string(i) + ".jpg");
            if (i == 0)
                testsupport::WriteJpeg(path, photo);
            else
                writeFile(path, readFile(home.file("pictures/p0.jpg")));
            window->UI().iemv->AppendImage(QString::fromStdString(path));
        }
        window->EnableProjectActions();
    }

    bool WaitIdle(int ms = 60000)
    {
        return QTest::qWaitFor([&] { return !window->Publisher().Busy(); }, ms);
    }

    std::string Album(const std::string& relative) const { return home.file("album/" + relative); }

    ScratchHome home;
    ScriptedDialogs dialogs;
    // The desktop's handler that opens the gallery records its argument.
    shelltest::StandInDesktopHandler handler;
    std::unique_ptr<TVanteloAlbum> window;
};

} // namespace

TEST_F(WindowPublishTest, TenPicturesMakeACompleteGalleryAndTheBarReachesTheCount)
{
    AddPictures(10, 640, 480);
    Ui::TVanteloAlbum& ui = window->UI();
    QProgressBar& bar = *window->pBar();
    int highest = 0;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) { highest = std::max(highest, value); });

    ui.aStart->trigger();
    EXPECT_FALSE(ui.aStart->isEnabled());
    EXPECT_TRUE(ui.aStop->isEnabled());
    EXPECT_TRUE(ui.aPauseResume->isEnabled());
    EXPECT_EQ(bar.maximum(), 10);
    ASSERT_TRUE(WaitIdle());

    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
    EXPECT_EQ(highest, 10);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(ui.aStart->isEnabled());
    EXPECT_FALSE(ui.aStop->isEnabled());
    EXPECT_FALSE(ui.aPauseResume->isEnabled());
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i);
        EXPECT_TRUE(fileExists(Album("images/" + name + ".jpg"))) << name;
        EXPECT_TRUE(fileExists(Album("thumbnails/" + name + ".jpg"))) << name;
        EXPECT_TRUE(fileExists(Album(name + ".html"))) << name;
    }
    for (const char* page : {"index.html", "index1.html"})
        EXPECT_TRUE(fileExists(Album(page))) << page;
    EXPECT_EQ(handler.Arguments(), std::vector<std::string>{Album("index.html")});
}

TEST_F(WindowPublishTest, StopEndsALongRunWithoutPages)
{
    AddPictures(80, 1600, 1200);
    Ui::TVanteloAlbum& ui = window->UI();
    ui.aStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pBar()->value() >= 2; }, 60000));
    ui.aStop->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(ui.aStart->isEnabled());
    EXPECT_FALSE(ui.aStop->isEnabled());
    EXPECT_FALSE(fileExists(Album("index.html")));
    EXPECT_LT(QDir(QString::fromStdString(Album("thumbnails"))).entryList(QDir::Files).size(), 80);
}

TEST_F(WindowPublishTest, ClosingDuringARunStopsTheWorkersAndEndsCleanly)
{
    AddPictures(80, 1600, 1200);
    window->UI().aStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pBar()->value() >= 1; }, 60000));
    ASSERT_TRUE(window->Publisher().Busy());
    // The pictures added were never saved: the window asks, and is told
    // to close without saving.
    dialogs.answers.push_back(QMessageBox::No);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Publisher().Busy());
    // The run's own temporary album folder went with the window.
    EXPECT_TRUE(QDir(QString::fromStdString(TempFolder)).entryList({"album-*"}, QDir::AllEntries).isEmpty());
    EXPECT_TRUE(fileExists(home.settingsFolder() + "va.ini"));
    // Whatever the workers still had queued for the window arrives harmlessly.
    QTest::qWait(200);
    window.reset();
    QTest::qWait(50);
}

TEST_F(WindowPublishTest, StartRefusesToWriteOverTheProjectsOwnPhotos)
{
    // The photos are kept in the album folder's images folder, where the
    // published pictures would go.
    ForceDirectories(Album("images"));
    const std::string photo = Album("images/photo.jpg");
    testsupport::WriteJpeg(photo, testsupport::PhotoLike(640, 480));
    const std::string before = readFile(photo);
    window->UI().iemv->AppendImage(QString::fromStdString(photo));
    window->EnableProjectActions();

    window->UI().aStart->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].toStdString(), "The picture \"" + photo
                                                   + "\" would be overwritten by the published picture \"" + photo
                                                   + "\".\r\nPublishing has not started.");
    EXPECT_TRUE(readFile(photo) == before) << "the photo changed";
    EXPECT_FALSE(DirectoryExists(Album("thumbnails")));
    EXPECT_TRUE(window->UI().aStart->isEnabled());
    EXPECT_FALSE(window->UI().aStop->isEnabled());
    EXPECT_TRUE(handler.Arguments(0).empty()) << "no gallery opened";
}

TEST_F(WindowPublishTest, APictureThatIsNoFileEndsTheRunWithItsMessage)
{
    // A named pipe would hold a worker in open() for ever, a link to an
    // endless device would be read until memory runs out; with resizing
    // off the JPEG copies read them too.
    ForceDirectories(home.file("odd"));
    for (const testsupport::NotAFile& entry : testsupport::makeNotFiles(home.file("odd"))) {
        for (const bool resize : {true, false}) {
            SCOPED_TRACE(entry.Path + (resize ? "" : " not resized"));
            dialogs.errors.clear();
            window->UI().iemv->Clear();
            AddPictures(3, 320, 240);
            window->UI().iemv->AppendImage(QString::fromStdString(entry.Path));
            window->FProperties.ResizeImages = resize;
            window->UI().aStart->trigger();
            ASSERT_TRUE(WaitIdle());
            ASSERT_EQ(dialogs.errors.size(), 1u);
            EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot open file \"" + entry.Path + "\". " + entry.Text);
            EXPECT_TRUE(window->UI().aStart->isEnabled());
            EXPECT_FALSE(fileExists(Album("index.html")));
        }
    }
}

TEST_F(WindowPublishTest, OtherPeoplesPicturesPublishAsTextInEveryEncoding)
{
    // Names, keywords and file names that would be markup, script, a tag of
    // the page language or a link elsewhere; guillemets and curly quotes,
    // which some encodings carry only as look-alikes of markup; a caption
    // of 300 Cyrillic letters, which a Latin page writes as references on
    // one long line.
    std::string cyrillic;
    for (int i = 0; i < 300; ++i)
        cyrillic += "\xD0\x96";
    const struct {
        std::string file, title, keyword;
    } pictures[] = {
        {"a.jpg", "<script>pwned=1</script>", "sea"},
        {"b.jpg", "x\"><img src=x onerror=pwned=1>", "sky"},
        {"c.jpg", "Sale 50<#X %zz> off", "<img src=x onerror=pwned=1>"},
        {"f1\" onerror=\"pwned=1\" a=\".jpg", "Tom & Jerry's \"big\" day", "<#NAVIGATION>"},
        {"d.jpg", "\xC2\xABscript\xC2\xBBpwned=1\xC2\xAB/script\xC2\xBB", "x\xE2\x80\x9C onerror=pwned=1 \xE2\x80\x9D"},
        {"e.jpg", cyrillic, "k"},
    };
    ForceDirectories(home.file("pictures"));
    TBitmap photo = testsupport::PhotoLike(160, 120);
    for (const auto& p : pictures) {
        TImageIO io(photo);
        io.Params().Meta.IPTC.Add(2, 120, p.title);
        io.Params().Meta.IPTC.Add(2, 25, p.keyword);
        ASSERT_TRUE(io.SaveToFile(home.file("pictures/" + p.file)));
        window->UI().iemv->AppendImage(QString::fromStdString(home.file("pictures/" + p.file)));
    }
    window->EnableProjectActions();
    for (const char* charset : {"utf-8", "iso-8859-1", "koi8-r", "windows-1251"}) {
        SCOPED_TRACE(charset);
        dialogs.errors.clear();
        window->FProperties.Charset = charset;
        window->UI().aStart->trigger();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
        // Every page parses as HTML, no element carries an event handler
        // and every reference names a file of the gallery.
        std::string out, err;
        const int rc = runProgram("/usr/bin/python3",
                                  {std::string(VA_SOURCE_DIR) + "/tests/engine/check_gallery.py", Album("")}, &out,
                                  &err);
        EXPECT_EQ(rc, 0) << out << err;
        EXPECT_NE(out.find("7 pages checked"), std::string::npos) << out;
    }
}
