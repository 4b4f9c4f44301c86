// The main window on the offscreen platform: its design place and size,
// the pane arithmetic, "va.ini", the help pane and the search information
// of the selected pictures.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <functional>
#include <memory>

#include "AppFolders.h"
#include "HelpPane.h"
#include "PictureSamples.h"
#include "PictureView.h"
#include "SearchInfo.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using testsupport::crlfLines;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Each test gets a scratch home, whose settings folder holds va.ini, and scripted dialogs that
// record questions, errors and file filters.
class MainWindowTest : public ::testing::Test {
protected:
    // A shown window is waited for until exposed, so the place and size it takes on showing are
    // final. Tests that need only actions, the help pane or the recent list pass false.
    std::unique_ptr<TVanteloAlbum> MakeWindow(bool show = true)
    {
        auto window = std::make_unique<TVanteloAlbum>();
        if (show) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return window;
    }

    // Creates the settings folder if needed. The window reads va.ini when it is built, so this
    // must come before MakeWindow.
    void WriteSettings(const std::string& text)
    {
        ForceDirectories(home.settingsFolder());
        writeFile(home.settingsFolder() + "va.ini", text);
    }

    ScratchHome home;
    ScriptedDialogs dialogs;
};

} // namespace

// With no va.ini the window takes its design values: 593x409 at 355,285, a bottom pane 113 high
// and a left pane 177 wide. The preview is 113 − 2×8 = 97 square, inset 8.
TEST_F(MainWindowTest, WithoutSettingsFileTheWindowTakesItsDesignPlaceAndSize)
{
    auto window = MakeWindow();
    EXPECT_EQ(window->pos(), QPoint(355, 285));
    EXPECT_EQ(window->size(), QSize(593, 409));
    Ui::TVanteloAlbum& ui = window->UI();
    EXPECT_EQ(ui.pL->width(), 177);
    EXPECT_EQ(ui.pB->height(), 113);
    EXPECT_EQ(ui.ie->geometry(), QRect(8, 8, 97, 97));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - default.vas"));
    // The default project default.vas lies in the scratch home's Documents folder.
    EXPECT_EQ(CurrentProjectPath, home.file("home/Documents/default.vas"));
    EXPECT_FALSE(window->FRenameFiles);
    EXPECT_FALSE(window->FClearFolder);
    EXPECT_EQ(window->tbxMRU().Count(), 0);
    EXPECT_EQ(ui.nb->currentIndex(), 0);
    EXPECT_EQ(window->FProperties.StyleName, "default");
    EXPECT_EQ(window->FProperties.ThumbSize, 120);
}

TEST_F(MainWindowTest, ActionsStartWithTheirCaptionsShortcutsAndStates)
{
    auto window = MakeWindow(false);
    Ui::TVanteloAlbum& ui = window->UI();
    // The expected caption, the shortcut as text (empty for none), and whether the action starts
    // enabled.
    struct Row {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool enabled;
    };
    const Row rows[] = {
        {ui.aOpenPrj, "Open...", "", true},         {ui.aNewPrj, "New...", "", true},
        {ui.aSettings, "Settings...", "Ctrl+Alt+S", true},
        {ui.aStart, "Start", "", false},            {ui.aStop, "Stop", "", false},
        {ui.aPauseResume, "Pause", "", false},      {ui.aProgSet, "Settings...", "", true},
        {ui.aSearch, "Search", "", true},           {ui.aAdd2Prj, "Add to Project", "", true},
        {ui.aAbout, "About...", "", true},          {ui.aSave, "Save", "Ctrl+S", true},
        {ui.aHelp, "Help", "F1", true},             {ui.aEmail, "Feedback...", "", true},
        {ui.aFullScr, "Fullscreen", "Ctrl+Z", true}, {ui.aMoveUp, "Move forvard", "Ctrl+F", true},
        {ui.aMoveDown, "Move back", "Ctrl+B", true}, {ui.aRotateLeft, "Rotate CCW", "Ctrl+L", true},
        {ui.aRotateRight, "Rotate CW", "Ctrl+R", true}, {ui.aExit, "Exit", "", true},
        {ui.aSaveAs, "Save as...", "", true},
        {ui.aSaveSearch, "Save image search info", "Ctrl+W", true},
        {ui.aDelFromPrj, "Remove from project...", "", true},
        {ui.aAddFiles, "...files", "", true},       {ui.aAddFolder, "...location", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(row.action->shortcut().toString(), QString::fromUtf8(row.shortcut));
        EXPECT_EQ(row.action->isEnabled(), row.enabled);
        // Shortcuts reach the window from whichever of its widgets has the focus.
        if (!row.action->shortcut().isEmpty()) {
            EXPECT_EQ(row.action->shortcutContext(), Qt::WindowShortcut);
        }
    }
    EXPECT_FALSE(ui.bSearch->isEnabled());
    EXPECT_EQ(ui.aSaveSearch->toolTip(), QStringLiteral("Save Image Search Info"));
    EXPECT_EQ(ui.aOpenPrj->toolTip(), QStringLiteral("Open Project"));

    // Turns on the four project actions, but Stop stays off.
    window->EnableProjectActions();
    for (QAction* action : {ui.aSettings, ui.aStart, ui.aSave, ui.aSaveAs})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_FALSE(ui.aStop->isEnabled());
}

// pBResize makes the preview a square of pB height − 16, so a pane 200 high gives 184 at 8,8. The
// tools panel starts at 8 + 184 + 8 = 200, has the same height, and takes the pane's width minus
// 184 and 24 pixels of margins.
TEST_F(MainWindowTest, PaneArithmetic)
{
    auto window = MakeWindow();
    Ui::TVanteloAlbum& ui = window->UI();

    ui.pB->resize(ui.pB->width(), 200);
    window->pBResize();
    EXPECT_EQ(ui.ie->geometry(), QRect(8, 8, 184, 184));
    EXPECT_EQ(ui.pTools->x(), 200);
    EXPECT_EQ(ui.pTools->height(), 184);
    EXPECT_EQ(ui.pTools->width(), ui.pB->width() - 184 - 24);

    // pLResize widens the four search edits to 150 − 32 = 118 at x 16; the search button lands at
    // x 59 for this width.
    ui.pL->resize(150, ui.pL->height());
    window->pLResize();
    for (QWidget* edit : {static_cast<QWidget*>(ui.eSCaption), static_cast<QWidget*>(ui.eSWords),
                          static_cast<QWidget*>(ui.eSCategory), static_cast<QWidget*>(ui.eSFolder)}) {
        EXPECT_EQ(edit->width(), 118);
        EXPECT_EQ(edit->x(), 16);
    }
    EXPECT_EQ(ui.bSearch->x(), 59);
}

TEST_F(MainWindowTest, SettingsFileGivesPlacePanesAndRecentProjects)
{
    // The file sets height, place, both pane sizes, recent projects with entry 1 missing, and
    // Rename=true.
    WriteSettings(crlfLines({"[Position]", "Height=500", "Left=20", "Top=30", "MView=150", "LView=200", "",
                         "[MRU]", "Count=3", "0=/p/a.vas", "2=/p/c.vas", "", "[Images]", "Rename=true"}));
    auto window = MakeWindow();
    // A missing Width takes its default; the rest comes from the file.
    EXPECT_EQ(window->pos(), QPoint(20, 30));
    // The width read in place of the missing Width is 572, not the design width 593.
    EXPECT_EQ(window->size(), QSize(572, 500));
    EXPECT_EQ(window->UI().pB->height(), 150);
    EXPECT_EQ(window->UI().pL->width(), 200);
    // Count=3 but entry 1 is absent, so only entries 0 and 2 are listed.
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{"/p/a.vas", "/p/c.vas"}));
    EXPECT_TRUE(window->FRenameFiles);
    EXPECT_FALSE(window->FClearFolder);
}

// Both saved places, one far beyond the screen and larger than it and one at negative coordinates,
// must end up wholly inside the primary screen's available area.
TEST_F(MainWindowTest, APlaceSavedOnAScreenThatIsGoneComesBackOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        std::string position;
    } cases[] = {
        {"beyond the screen, larger than it",
         crlfLines({"[Position]", "Left=" + std::to_string(area.right() + 4000), "Top=" + std::to_string(area.bottom() + 3000),
                    "Width=" + std::to_string(area.width() * 3), "Height=" + std::to_string(area.height() * 2)})},
        {"above and left of it", crlfLines({"[Position]", "Left=-5000", "Top=-3000", "Width=500", "Height=400"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.position);
        auto window = MakeWindow();
        EXPECT_TRUE(area.contains(QRect(window->pos(), window->size())))
            << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    }
}

// Entry 1 holds only spaces and is skipped. "&" is kept as a literal character. After four entries
// the list stops, so "/p/f.vas" is dropped.
TEST_F(MainWindowTest, RecentListKeepsTheFirstFourNonBlankEntries)
{
    WriteSettings(crlfLines({"[MRU]", "Count=6", "0=/p/a.vas", "1=  ", "2=/p/b&c.vas", "3=/p/d.vas", "4=/p/e.vas",
                         "5=/p/f.vas"}));
    auto window = MakeWindow(false);
    EXPECT_EQ(window->tbxMRU().Items(),
              (std::vector<std::string>{"/p/a.vas", "/p/b&c.vas", "/p/d.vas", "/p/e.vas"}));
}

// The claimed count is 2000000000, but only three entries exist. All three are listed, including
// the one at index 1999999999.
TEST_F(MainWindowTest, AClaimedCountOfTwoThousandMillionRecentProjectsStartsAtOnce)
{
    WriteSettings(crlfLines({"[MRU]", "Count=2000000000", "0=/p/a.vas", "1=/p/b.vas", "1999999999=/p/z.vas"}));
    auto window = MakeWindow();
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{"/p/a.vas", "/p/b.vas", "/p/z.vas"}));
}

// Closing inside the block destroys the window before the file is read. The file has CRLF lines, a
// header, and sections in the order Images, Program, Position, MRU, with the design place and pane
// sizes.
TEST_F(MainWindowTest, FirstCloseWritesTheSettingsFile)
{
    {
        auto window = MakeWindow();
        window->FClearFolder = true;
        window->tbxMRU().Add("/p/x.vas");
        window->close();
    }
    const std::string written = readFile(home.settingsFolder() + "va.ini");
    EXPECT_EQ(written, crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Images]", "Rename=false", "",
                              "[Program]", "Clear=true", "", "[Position]", "Width=593", "Height=409", "Left=355",
                              "Top=285", "MView=113", "LView=177", "", "[MRU]", "Count=1", "0=/p/x.vas"}));
    // The next start reads it back.
    auto again = MakeWindow();
    EXPECT_EQ(again->pos(), QPoint(355, 285));
    EXPECT_EQ(again->size(), QSize(593, 409));
    EXPECT_TRUE(again->FClearFolder);
    EXPECT_EQ(again->tbxMRU().Items(), std::vector<std::string>{"/p/x.vas"});
}

// GetAlbumTempFolder is a different folder from TempFolder + "album/". Closing removes the former
// with all its content, without a question, and leaves the latter alone.
TEST_F(MainWindowTest, ClosingDeletesTheTemporaryAlbumFolder)
{
    auto window = MakeWindow();
    // A folder "album" in the shared temporary folder is not ours to delete.
    const std::string theirs = TempFolder + "album/";
    ForceDirectories(theirs + "style");
    writeFile(theirs + "style/_index.tpl", "theirs");
    const std::string temp = GetAlbumTempFolder();
    ForceDirectories(temp + "style");
    writeFile(temp + "style/_index.tpl", "x");
    window->close();
    EXPECT_FALSE(DirectoryExists(temp));
    EXPECT_EQ(readFile(theirs + "style/_index.tpl"), "theirs");
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(MainWindowTest, HelpPaneHoldsItsParagraphsAndLinksInOrder)
{
    auto window = MakeWindow(false);
    // rv is the help pane. Each expected paragraph has a style and text runs with link numbers,
    // and a control paragraph holds one embedded widget instead of text.
    const THelpPane& rv = *window->UI().rv;
    struct Para {
        int style;
        std::vector<std::pair<QString, int>> items;  // text and link number (-1: none)
        bool control;
    };
    const std::vector<Para> expected = {
        {THelpPane::psInfo, {{"Rotate image for correct orientation.  This will affect the original file.", -1}}, false},
        {THelpPane::psDefault, {{"Use ", -1}, {"Left", 0}, {" / ", -1}, {"Right", 1}, {" buttons to rotate image.", -1}},
         false},
        {THelpPane::psInfo, {{"You will be able to use search system only if you assign keywords to each image.", -1}},
         false},
        {THelpPane::psDefault, {{"Enter name:", -1}}, false},
        {THelpPane::psDefault, {}, true},
        {THelpPane::psDefault, {{"Enter keywords (limited to 64 symbols)", -1}}, false},
        {THelpPane::psDefault, {}, true},
        {THelpPane::psDefault, {{"Enter category:", -1}}, false},
        {THelpPane::psDefault, {}, true},
        {THelpPane::psDefault, {{"To save information, click ", -1}, {"here", 2}, {".", -1}}, false},
    };
    ASSERT_EQ(rv.ParagraphCount(), int(expected.size()));
    for (int p = 0; p < rv.ParagraphCount(); ++p) {
        SCOPED_TRACE(p);
        const auto& para = rv.Paragraph(p);
        EXPECT_EQ(para.ParaStyle, expected[size_t(p)].style);
        if (expected[size_t(p)].control) {
            ASSERT_EQ(para.Items.size(), 1u);
            EXPECT_NE(para.Items[0].Control, nullptr);
            continue;
        }
        ASSERT_EQ(para.Items.size(), expected[size_t(p)].items.size());
        for (size_t i = 0; i < para.Items.size(); ++i) {
            EXPECT_EQ(para.Items[i].Text, expected[size_t(p)].items[i].first);
            EXPECT_EQ(para.Items[i].LinkNo, expected[size_t(p)].items[i].second);
        }
    }
    // The three control paragraphs hold the name, keywords and category edits, in that order.
    EXPECT_EQ(rv.Paragraph(4).Items[0].Control, window->FInfoNameEdit);
    EXPECT_EQ(rv.Paragraph(6).Items[0].Control, window->FInfoKeywordsEdit);
    EXPECT_EQ(rv.Paragraph(8).Items[0].Control, window->FInfoCategoryEdit);
}

// Three pictures, of which only the second has saved search information. Selecting shows a
// picture's information in the edits, and link 2, "here", saves the edits into every selected
// picture.
TEST_F(MainWindowTest, SelectionShowsSearchInformationAndHereSavesItIntoEverySelectedPicture)
{
    auto window = MakeWindow();
    TThumbnailView& view = *window->UI().iemv;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(home.file("p" + std::to_string(i) + ".jpg"));
        testsupport::WriteJpeg(paths.back(), testsupport::PhotoLike(40, 30));
        view.AppendImage(QString::fromStdString(paths.back()));
    }
    ASSERT_TRUE(SaveSearchInfoToFile(paths[1], "Beach", "sea, sky", "trip"));
    const std::string untouched = readFile(paths[2]);

    view.SetSelectedImage(1);
    EXPECT_EQ(window->FInfoNameEdit->text(), QStringLiteral("Beach"));
    EXPECT_EQ(window->FInfoKeywordsEdit->text(), QStringLiteral("sea, sky"));
    EXPECT_EQ(window->FInfoCategoryEdit->text(), QStringLiteral("trip"));
    view.SetSelectedImage(0);
    EXPECT_EQ(window->FInfoKeywordsEdit->text(), QString());

    // Pictures 0 and 1 selected: the link "here" writes the same values into both.
    view.SetSelectedImage(0);
    // Ctrl+click adds picture 1 to the selection, giving 0 and 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view.visualRect(view.model()->index(1, 0)).center());
    ASSERT_EQ(view.SelectedImages(), (QList<int>{0, 1}));
    window->FInfoNameEdit->setText(QStringLiteral("  Dunes  "));
    window->FInfoKeywordsEdit->setText(QStringLiteral("sand,, wind ,"));
    window->FInfoCategoryEdit->setText(QStringLiteral("desert"));
    // Link 2 saves the values trimmed. "  Dunes  " becomes "Dunes", and "sand,, wind ," becomes
    // "sand, wind": empty items are dropped, each item is trimmed, and the items are joined with
    // ", ".
    window->rvJump(2);
    for (int i : {0, 1}) {
        std::string name, keywords, category;
        ReadSearchInfo(paths[size_t(i)], name, keywords, category);
        EXPECT_EQ(name, "Dunes") << i;
        EXPECT_EQ(keywords, "sand, wind") << i;
        EXPECT_EQ(category, "desert") << i;
    }
    // The unselected third picture must stay byte for byte as it was.
    EXPECT_EQ(readFile(paths[2]), untouched);
    EXPECT_TRUE(dialogs.errors.empty());
}

// Choosing the picture that is already selected reloads its saved information, so text typed but
// not saved is replaced. This is tried by click and by Enter.
TEST_F(MainWindowTest, ChoosingTheSelectedPictureAgainShowsItAgain)
{
    auto window = MakeWindow();
    TThumbnailView& view = *window->UI().iemv;
    const std::string file = home.file("beach.jpg");
    testsupport::WriteJpeg(file, testsupport::PhotoLike(40, 30));
    ASSERT_TRUE(SaveSearchInfoToFile(file, "Beach", "sea", "trip"));
    view.AppendImage(QString::fromStdString(file));
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"click", [&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                                          view.visualRect(view.model()->index(0, 0)).center()); }},
        {"Enter", [&] { QTest::keyClick(&view, Qt::Key_Enter); }},
    };
    view.SetSelectedImage(0);
    for (const auto& [what, choose] : ways) {
        SCOPED_TRACE(what);
        ASSERT_EQ(view.SelectedImage(), 0);
        // Typed over but not saved: choosing the picture shows what it holds.
        window->FInfoNameEdit->setText(QStringLiteral("typed"));
        choose();
        EXPECT_EQ(window->FInfoNameEdit->text(), QStringLiteral("Beach"));
    }
}

TEST_F(MainWindowTest, ChoosingAnUnreadablePictureShowsThePlaceholderWithoutAMessage)
{
    auto window = MakeWindow();
    TThumbnailView& view = *window->UI().iemv;
    TPictureView& preview = *window->UI().ie;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(home.file("p" + std::to_string(i) + ".jpg"));
        testsupport::WriteJpeg(paths.back(), testsupport::PhotoLike(40, 30));
        ASSERT_TRUE(SaveSearchInfoToFile(paths.back(), "Picture " + std::to_string(i), "", ""));
        view.AppendImage(QString::fromStdString(paths.back()));
    }
    // The file is overwritten after it was added to the view, so only reading it when chosen can
    // fail.
    writeFile(paths[1], "not a picture at all");
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualRect(view.model()->index(row, 0)).center());
    };

    // A Ctrl+click selection running through it.
    click(0, Qt::NoModifier);
    click(1, Qt::ControlModifier);
    // Adding the unreadable picture to the selection shows it as unreadable, with an empty bitmap
    // and an empty name, without an error box. Adding picture 2 then shows that picture's
    // information.
    EXPECT_TRUE(preview.Unreadable());
    EXPECT_TRUE(preview.Bitmap().Empty());
    EXPECT_EQ(window->FInfoNameEdit->text(), QString());
    click(2, Qt::ControlModifier);
    EXPECT_EQ(view.SelectedImages(), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(preview.Unreadable());
    EXPECT_EQ(window->FInfoNameEdit->text(), QStringLiteral("Picture 2"));
    EXPECT_TRUE(dialogs.errors.empty());

    // Chosen alone, by a click, by a key or by the program.
    click(1, Qt::NoModifier);
    view.SetSelectedImage(0);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.SelectedImage(), 1);
    view.SetSelectedImage(1);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(preview.Unreadable());
    // The placeholder is painted on the background, in the middle.
    const QImage shown = preview.grab().toImage();
    // A corner pixel shows the white background, while the middle, where the placeholder is drawn,
    // does not.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white));

    // What the user does with it tells what went wrong.
    window->UI().aSaveSearch->trigger();
    // Saving search information into the unreadable picture and rotating it each add one error.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    window->UI().aRotateLeft->trigger();
    EXPECT_EQ(dialogs.errors.size(), 2u);
}

// With no pictures, links 0 and 1, the rotate links, and link 2, "here", each do nothing and
// report no error.
TEST_F(MainWindowTest, LinksDoNothingWithoutPictures)
{
    auto window = MakeWindow(false);
    window->FInfoNameEdit->setText(QStringLiteral("x"));
    for (int link : {0, 1, 2})
        window->rvJump(link);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MainWindowTest, AnErrorOfASaveReachesTheErrorBox)
{
    auto window = MakeWindow();
    const std::string missing = home.file("gone.jpg");
    // The path does not exist, so saving search information into it must fail.
    window->UI().iemv->AppendImage(QString::fromStdString(missing));
    window->UI().iemv->SetSelectedImage(0);
    // Errors left from adding and selecting the missing file are dropped, so only the save's error
    // is counted.
    dialogs.errors.clear();
    window->FInfoNameEdit->setText(QStringLiteral("x"));
    window->UI().aSaveSearch->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot open file"))) << dialogs.errors[0].toStdString();
}
