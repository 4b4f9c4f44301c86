// The picture search of the main window, over small JPEG pictures whose
// search information is written at test time by our engine and by
// exiftool: what is found, the results page, the labels, adding results
// to the project, the linked states of Search, and a search that meets a
// damaged picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "ButtonEdit.h"
#include "FileLbl.h"
#include "PictureSamples.h"
#include "PictureSearch.h"
#include "SearchInfo.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using namespace testsupport;

namespace {

// The folder dialog's title and prompt are kept too.
class FolderDialogs : public ScriptedDialogs {
public:
    // Records the title and prompt, then lets the scripted base class supply the answer and record
    // where the dialog was shown.
    QString ExistingDirectory(QWidget* owner, const QString& title, const QString& prompt,
                              const QString& folder) override
    {
        titles.push_back(title);
        prompts.push_back(prompt);
        return ScriptedDialogs::ExistingDirectory(owner, title, prompt, folder);
    }
    // One entry per folder dialog opened, in order.
    std::vector<QString> titles;
    std::vector<QString> prompts;
};

// Each test gets a new, visible main window and an empty pictures folder under a scratch home.
// Members are destroyed in reverse order, so the window goes before the dialogs and the home it
// used.
class PictureSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TVanteloAlbum>();
        window->show();
        // An ASSERT in SetUp skips the test body, so no test runs against a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        root = home.file("pictures");
        ForceDirectories(root);
    }

    Ui::TVanteloAlbum& ui() { return window->UI(); }

    // A small JPEG whose search information our engine writes.
    std::string Ours(const std::string& relative, const std::string& name, const std::string& keywords = "",
                     const std::string& category = "")
    {
        const std::string file = Picture(relative);
        // Search information is written only if some field is non-empty. Ours("x.jpg", "") gives a
        // picture with no information at all.
        if (!(name + keywords + category).empty())
            SaveSearchInfoToFile(file, name, keywords, category);
        return file;
    }

    // The same written by exiftool; keywords one by one.
    std::string Peer(const std::string& relative, const std::string& name, std::vector<std::string> keywords = {},
                     const std::string& category = "")
    {
        const std::string file = Picture(relative);
        // -m: IPTC allows three characters for a category; longer ones are stored all the same.
        std::vector<std::string> args = {"-q", "-m", "-overwrite_original"};
        // Each empty field is left out, so that tag is absent rather than empty.
        if (!name.empty())
            args.push_back("-IPTC:Caption-Abstract=" + name);
        // Each keyword becomes its own Keywords tag. Ours, by contrast, hands the engine a single
        // comma-separated string.
        for (const std::string& k : keywords)
            args.push_back("-IPTC:Keywords=" + k);
        if (!category.empty())
            args.push_back("-IPTC:Category=" + category);
        args.push_back(file);
        // The picture is used even if exiftool fails; the expectation turns such a failure into a
        // test failure.
        EXPECT_EQ(runProgram("exiftool", args), 0);
        return file;
    }

    // Creates the parent folders, then a small 24×16 JPEG at the path below root.
    std::string Picture(const std::string& relative)
    {
        const std::string file = root + "/" + relative;
        ForceDirectories(ExtractFilePath(file));
        WriteJpeg(file, PhotoLike(24, 16));
        return file;
    }

    // Setting these four edits is what drives the Search button's enabled state, as
    // TheButtonNeedsATermAndAFolderAndFollowsTheAction shows.
    void Fields(const char* name, const char* keywords, const char* category, const std::string& folder)
    {
        ui().eSCaption->setText(QString::fromUtf8(name));
        ui().eSWords->setText(QString::fromUtf8(keywords));
        ui().eSCategory->setText(QString::fromUtf8(category));
        ui().eSFolder->setText(QString::fromStdString(folder));
    }

    // The results' file names below the start folder, in view order.
    std::vector<std::string> Results()
    {
        std::vector<std::string> names;
        const TThumbnailView& view = *ui().enmvSearch;
        for (int i = 0; i < view.ImageCount(); ++i)
            names.push_back(view.ImageFileName(i).toStdString().substr(root.size() + 1));
        return names;
    }

    ScratchHome home;
    FolderDialogs dialogs;
    std::unique_ptr<TVanteloAlbum> window;
    std::string root;
};

} // namespace

// The expected results show several rules. A name term is matched case-sensitively as a wildcard
// part of the name, so "sea" finds "Blue sea at noon" but not "Sea view". The fields are joined
// with OR. Hidden folders, blank names and non-picture files are never found.
TEST_F(PictureSearchTest, FindsThePicturesWhoseInformationMatchesAnyField)
{
    Ours("a_blue.jpg", "Blue sea at noon");
    Peer("b_seaview.jpg", "Sea view");
    Ours("c_noname.jpg", "", "sea", "sea");
    Peer("f_blank.jpg", "   ");
    Peer("g_skysea.jpg", "", {"sky", "sea"});
    Ours("h_seasky.jpg", "", "sea, sky");
    Peer("sub/d_trip.JPG", "Mountains", {}, "Summer trip");
    Ours("sub/deeper/e_spa.jpg", "a spa day");
    Ours(".hidden/x.jpg", "Blue sea");
    writeFile(root + "/notes.txt", "Blue sea");

    struct Case {
        const char* name;
        const char* keywords;
        const char* category;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"sea", "", "", {"a_blue.jpg"}},
        {"sea", "", "trip", {"a_blue.jpg", "sub/d_trip.JPG"}},
        {"", "sky, sea", "", {"g_skysea.jpg"}},
        {"s?a", "", "", {"a_blue.jpg", "sub/deeper/e_spa.jpg"}},
        // Every name but the blank one and the missing ones.
        {"*", "", "", {"a_blue.jpg", "b_seaview.jpg", "sub/d_trip.JPG", "sub/deeper/e_spa.jpg"}},
        {"", "", "Summer", {"sub/d_trip.JPG"}},
        {"nowhere", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.keywords + "|" + c.category);
        Fields(c.name, c.keywords, c.category, root);
        ASSERT_TRUE(ui().bSearch->isEnabled());
        // The button is clicked instead of triggering the action, so the button's own path to the
        // search is covered too.
        QTest::mouseClick(ui().bSearch, Qt::LeftButton);
        EXPECT_EQ(Results(), c.found);
        EXPECT_TRUE(ui().aSearch->isEnabled());
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

// A search switches both the tab bar and the page stack to index 1. It shows top captions 0, 1 and
// bottom names for each result, and selects the first result without filling the labels.
TEST_F(PictureSearchTest, TheResultsPageListsEntriesAndShowsTheChosenOne)
{
    const std::string first = Ours("one.jpg", "Blue sea", "wave, <b>foam</b>", "trip");
    const std::string second = Peer("sub/two.jpg", "Deep sea", {"fish"}, "dive");
    // Earlier values in the path and caption labels show which labels the search clears and which
    // it leaves alone.
    ui().lSPath->SetFileName(QStringLiteral("/earlier/path.jpg"));
    ui().lSCaption->setText(QStringLiteral("earlier"));
    Fields("sea", "", "", root);
    ui().aSearch->trigger();

    EXPECT_EQ(window->ts()->currentIndex(), 1);
    EXPECT_EQ(ui().nb->currentIndex(), 1);
    TThumbnailView& view = *ui().enmvSearch;
    ASSERT_EQ(view.ImageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(view.ImageFileName(i).toStdString(), i == 0 ? first : second);
        EXPECT_EQ(view.ImageTopText(i), QString::number(i));
        EXPECT_EQ(view.ImageBottomText(i), i == 0 ? QStringLiteral("one.jpg") : QStringLiteral("two.jpg"));
        EXPECT_EQ(view.ImageBottomColor(i), QColor(0xD0, 0xEF, 0xEF));
    }
    // The first result is selected; the labels wait until one is chosen,
    // the path label keeps what it showed.
    EXPECT_EQ(view.SelectedImage(), 0);
    EXPECT_EQ(ui().lSCaption->text(), QString());
    EXPECT_EQ(ui().lSKeywords->text(), QString());
    EXPECT_EQ(ui().lSCategory->text(), QString());
    EXPECT_EQ(ui().lSPath->FileName(), QStringLiteral("/earlier/path.jpg"));

    // Clicks the middle of the second item's cell.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(view.model()->index(1, 0)).center());
    EXPECT_EQ(ui().lSCaption->text(), QStringLiteral("Deep sea"));
    EXPECT_EQ(ui().lSKeywords->text(), QStringLiteral("fish"));
    EXPECT_EQ(ui().lSCategory->text(), QStringLiteral("dive"));
    EXPECT_EQ(ui().lSPath->FileName().toStdString(), second);
    // A selection set in code fills the labels the same way a click does.
    view.SetSelectedImage(0);
    // Texts from a picture file are shown as they stand, never as markup.
    EXPECT_EQ(ui().lSKeywords->text(), QStringLiteral("wave, <b>foam</b>"));
    // Plain text format is what keeps the "<b>" in the keywords from being rendered.
    EXPECT_EQ(ui().lSKeywords->textFormat(), Qt::PlainText);

    // Switching tabs keeps the results.
    window->ts()->setCurrentIndex(0);
    EXPECT_EQ(ui().nb->currentIndex(), 0);
    window->ts()->setCurrentIndex(1);
    EXPECT_EQ(view.ImageCount(), 2);
}

// The search has already selected the first result, so choosing it again changes no selection. A
// click or Enter must still fill the labels.
TEST_F(PictureSearchTest, ChoosingTheFirstResultThatTheSearchSelectedShowsIt)
{
    const std::string first = Ours("one.jpg", "Blue sea", "wave", "trip");
    Ours("two.jpg", "Deep sea");
    Fields("sea", "", "", root);
    TThumbnailView& view = *ui().enmvSearch;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"click", [&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                                          view.visualRect(view.model()->index(0, 0)).center()); }},
        {"Enter", [&] { QTest::keyClick(&view, Qt::Key_Return); }},
    };
    for (const auto& [what, choose] : ways) {
        SCOPED_TRACE(what);
        // Each way reruns the search, which selects the first result and clears the labels again.
        ui().aSearch->trigger();
        ASSERT_EQ(view.SelectedImage(), 0);
        ASSERT_EQ(ui().lSCaption->text(), QString());
        choose();
        EXPECT_EQ(ui().lSCaption->text(), QStringLiteral("Blue sea"));
        EXPECT_EQ(ui().lSKeywords->text(), QStringLiteral("wave"));
        EXPECT_EQ(ui().lSCategory->text(), QStringLiteral("trip"));
        EXPECT_EQ(ui().lSPath->FileName().toStdString(), first);
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

// A result damaged after the search shows only its path. The labels are cleared and no error
// dialog appears.
TEST_F(PictureSearchTest, AResultDamagedSinceTheSearchShowsItsPathAndNothingElse)
{
    Ours("one.jpg", "Blue sea", "wave", "trip");
    const std::string second = Ours("two.jpg", "Deep sea", "fish", "dive");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();
    TThumbnailView& view = *ui().enmvSearch;
    ASSERT_EQ(view.ImageCount(), 2);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(ui().lSCaption->text(), QStringLiteral("Blue sea"));

    // Overwrites the second result's file, so reading its information now fails.
    writeFile(second, "not a picture at all");
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.visualRect(view.model()->index(1, 0)).center());
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(ui().lSCaption->text(), QString());
    EXPECT_EQ(ui().lSKeywords->text(), QString());
    EXPECT_EQ(ui().lSCategory->text(), QString());
    EXPECT_EQ(ui().lSPath->FileName().toStdString(), second);
}

// 6 folders × 3 pictures = 18 results. A zero-interval timer fires each time the event loop gets
// control, so samples exist only if the search yields to the loop while walking.
TEST_F(PictureSearchTest, ResultsAppearWhileTheWalkGoesOn)
{
    for (int folder = 0; folder < 6; ++folder)
        for (int i = 0; i < 3; ++i)
            Ours("f" + std::to_string(folder) + "/p" + std::to_string(i) + ".jpg", "sea " + std::to_string(i));
    Fields("sea", "", "", root);
    // A timer of the window's event loop samples the results and the
    // action while the search runs.
    std::vector<int> counts;
    bool searchEnabled = false;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        counts.push_back(ui().enmvSearch->ImageCount());
        // Becomes true if the action was ever enabled during a sample, meaning it must stay
        // disabled throughout the search.
        searchEnabled = searchEnabled || ui().aSearch->isEnabled();
    });
    sampler.start();
    ui().aSearch->trigger();
    sampler.stop();
    ASSERT_EQ(ui().enmvSearch->ImageCount(), 18);
    EXPECT_FALSE(searchEnabled);
    // At least one sample saw part of the results, between 1 and 17.
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [](int n) { return n > 0 && n < 18; }));
}

// Results 0, 2 and 3 are added twice: first by the action, which switches back to the project tab,
// then by the button. The project ends with a, c, d, a, c, d and top captions 0 to 5.
TEST_F(PictureSearchTest, AddingThreeResultsTwiceGivesSixProjectEntries)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        Ours(name, "sea");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();
    TThumbnailView& results = *ui().enmvSearch;
    ASSERT_EQ(results.ImageCount(), 4);
    results.SetSelectedImage(0);
    for (int i : {2, 3})
        results.selectionModel()->select(results.model()->index(i, 0), QItemSelectionModel::Select);
    ASSERT_EQ(results.SelectedImages(), (QList<int>{0, 2, 3}));

    ui().aAdd2Prj->trigger();
    EXPECT_EQ(window->ts()->currentIndex(), 0);
    EXPECT_EQ(ui().nb->currentIndex(), 0);
    window->ts()->setCurrentIndex(1);
    QTest::mouseClick(ui().bAdd2Prj, Qt::LeftButton);

    const TThumbnailView& project = *ui().iemv;
    ASSERT_EQ(project.ImageCount(), 6);
    const char* names[] = {"a.jpg", "c.jpg", "d.jpg"};
    for (int i = 0; i < 6; ++i) {
        // i % 3 walks a, c, d twice.
        EXPECT_EQ(project.ImageFileName(i).toStdString(), root + "/" + names[i % 3]);
        EXPECT_EQ(project.ImageTopText(i), QString::number(i));
        EXPECT_EQ(project.ImageBottomText(i).toStdString(), names[i % 3]);
        EXPECT_EQ(project.ImageBottomColor(i), QColor(0xD0, 0xEF, 0xEF));
    }
    // Adding results neither saves nor enables the project's actions.
    EXPECT_FALSE(ui().aStart->isEnabled());
}

// A result whose name has CR LF is not added, and one warning names it with the line breaks
// escaped.
TEST_F(PictureSearchTest, AResultWhoseNameAProjectCannotKeepIsLeftOutAndTold)
{
    Ours("a.jpg", "sea");
    Ours("IMG_02b\r\n[Image]\r\nSize=20000.jpg", "sea");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();
    TThumbnailView& results = *ui().enmvSearch;
    ASSERT_EQ(results.ImageCount(), 2);
    results.SetSelectedImage(0);
    results.selectionModel()->select(results.model()->index(1, 0), QItemSelectionModel::Select);
    dialogs.asked.clear();
    ui().aAdd2Prj->trigger();
    ASSERT_EQ(ui().iemv->ImageCount(), 1);
    EXPECT_EQ(ui().iemv->ImageFileName(0).toStdString(), root + "/a.jpg");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text,
              QStringLiteral("These files were not added to the project:\nIMG_02b\\r\\n[Image]\\r\\nSize=20000.jpg: its "
                             "name holds a line break or another character that a project file cannot keep"));
}

// The button needs a folder text and at least one field that is not blank. A whitespace-only term
// does not count, while a whitespace-only folder does.
TEST_F(PictureSearchTest, TheButtonNeedsATermAndAFolderAndFollowsTheAction)
{
    EXPECT_TRUE(ui().aSearch->isEnabled());
    EXPECT_FALSE(ui().bSearch->isEnabled());
    struct Case {
        const char* name;
        const char* keywords;
        const char* category;
        const char* folder;
        bool enabled;
    };
    const Case cases[] = {
        {"x", "", "", "", false},        {"x", "", "", "/p", true},   {"", "x", "", "/p", true},
        {"", "", "x", "/p", true},       {" ", "\t", " ", "/p", false}, {"x", "", "", "  ", true},
        {"", "", "", "/p", false},
    };
    for (const Case& c : cases) {
        Fields(c.name, c.keywords, c.category, c.folder);
        EXPECT_EQ(ui().bSearch->isEnabled(), c.enabled) << c.name << "|" << c.keywords << "|" << c.category << "|"
                                                        << c.folder;
    }

    // Fields emptied during a search: the end of the search still enables
    // the button, which agreed with the action when the search began.
    Ours("a.jpg", "sea");
    Ours("b/c.jpg", "sea");
    Fields("sea", "", "", root);
    // Runs while the search is under way. The button must be off, and emptying the caption would,
    // on its own, leave the button disabled.
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(ui().bSearch->isEnabled());
        ui().eSCaption->clear();
    });
    ui().aSearch->trigger();
    EXPECT_TRUE(ui().aSearch->isEnabled());
    EXPECT_TRUE(ui().bSearch->isEnabled());

    // Disagreeing, the button keeps its own state; a click on it while the
    // action is disabled starts nothing.
    Fields("", "", "", root);
    // Disabling the action disables the button. Enabling it enables the button even though every
    // field is empty.
    ui().aSearch->setEnabled(false);
    EXPECT_FALSE(ui().bSearch->isEnabled());
    ui().aSearch->setEnabled(true);
    EXPECT_TRUE(ui().bSearch->isEnabled());
    ui().aSearch->setEnabled(false);
    ui().bSearch->setEnabled(true);
    // Cleared so that a search started by the click would show up as results.
    ui().enmvSearch->Clear();
    Fields("sea", "", "", root);
    QTest::mouseClick(ui().bSearch, Qt::LeftButton);
    // The button was forced on, but a click with the action disabled found nothing.
    EXPECT_EQ(ui().enmvSearch->ImageCount(), 0);
}

TEST_F(PictureSearchTest, TheFolderButtonAsksForTheStartFolder)
{
    // The first dialog returns a folder; the second returns an empty string, which is a cancel.
    dialogs.folders = {QStringLiteral("/chosen/folder"), QString()};
    emit ui().eSFolder->ButtonClick();
    EXPECT_EQ(ui().eSFolder->text(), QStringLiteral("/chosen/folder"));
    ASSERT_EQ(dialogs.titles.size(), 1u);
    // The expected title and prompt are compared exactly as the window sets them.
    EXPECT_EQ(dialogs.titles[0], QStringLiteral("Выбор каталога"));
    EXPECT_EQ(dialogs.prompts[0], QStringLiteral("Выберите каталог для начала поиска"));
    ui().eSCaption->setText(QStringLiteral("x"));
    EXPECT_TRUE(ui().bSearch->isEnabled());
    // Cancelled: the folder stays.
    emit ui().eSFolder->ButtonClick();
    EXPECT_EQ(ui().eSFolder->text(), QStringLiteral("/chosen/folder"));
    // The search's folder dialog opens on the desktop each time.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].folder, desktop);
    EXPECT_EQ(dialogs.shown[1].folder, desktop);
}

// A start folder that does not exist gives no results and no error, and the action is enabled
// again.
TEST_F(PictureSearchTest, AMissingStartFolderFindsNothing)
{
    Fields("sea", "", "", root + "/missing");
    ui().aSearch->trigger();
    EXPECT_EQ(ui().enmvSearch->ImageCount(), 0);
    EXPECT_TRUE(ui().aSearch->isEnabled());
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PictureSearchTest, OnlyTheMetadataOfAFoundPictureIsRead)
{
    // The compressed picture data is garbage: a search that decoded the
    // pixels would fail on it.
    const std::string file = Ours("only_header.jpg", "Blue sea");
    std::string bytes = readFile(file);
    // The offset where the compressed data starts is found by taking the length of the scan data
    // away from the whole size.
    const size_t scan = bytes.size() - ScanData(bytes).size();
    // Keeps every header and only the first 20 bytes of compressed data. If the scan data was 300
    // bytes long, the file shrinks by 280. Padding with 0x01 happens only if fewer than 20 bytes
    // were there.
    bytes.resize(scan + 20, '\x01');
    writeFile(file, bytes);
    // A folder named like a picture holds no information of its own; the
    // pictures in it are found.
    Ours("album.jpg/inside.jpg", "sea inside");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();
    EXPECT_EQ(Results(), (std::vector<std::string>{"only_header.jpg", "album.jpg/inside.jpg"}));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PictureSearchTest, EntriesThatAreNoFilesAreSkipped)
{
    // A named pipe would hold the walk for ever, a link to an endless
    // device would be read without end; neither holds information.
    Ours("a.jpg", "sea");
    // Adds entries such as a named pipe and a link to an endless device between the two pictures.
    makeNotFiles(root);
    Ours("z.jpg", "sea");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();
    EXPECT_EQ(Results(), (std::vector<std::string>{"a.jpg", "z.jpg"}));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(ui().aSearch->isEnabled());
}

// Reading a.jpg succeeds, but b_damaged.jpg raises one error naming it. The search stops there,
// before c.jpg, keeping a.jpg and enabling Search and its button again.
TEST_F(PictureSearchTest, ADamagedPictureEndsTheSearchInOrder)
{
    Ours("a.jpg", "sea");
    writeFile(root + "/b_damaged.jpg", "not a picture at all");
    Ours("c.jpg", "sea");
    Fields("sea", "", "", root);
    ui().aSearch->trigger();

    ASSERT_EQ(dialogs.errors.size(), 1u);
    // Among all the pictures searched, the one that is damaged.
    EXPECT_EQ(dialogs.errors[0].toStdString(),
              "\"" + root + "/b_damaged.jpg\": Damaged JPEG picture: Not a JPEG file: starts with 0x6e 0x6f");
    // What was found stays; a new search can start.
    EXPECT_EQ(Results(), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(ui().aSearch->isEnabled());
    EXPECT_TRUE(ui().bSearch->isEnabled());

    // With the damaged file removed, a new search finds both pictures and adds no error.
    std::remove((root + "/b_damaged.jpg").c_str());
    QTest::mouseClick(ui().bSearch, Qt::LeftButton);
    EXPECT_EQ(Results(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

TEST_F(PictureSearchTest, ClosingTheWindowEndsASearch)
{
    for (int folder = 0; folder < 4; ++folder)
        Ours("f" + std::to_string(folder) + "/p.jpg", "sea");
    Fields("sea", "", "", root);
    // The close fires from the event loop that the running search lets through. The search must
    // end early, with fewer than all four results, and report that it is no longer searching.
    QTimer::singleShot(0, window.get(), &QWidget::close);
    ui().aSearch->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_LT(ui().enmvSearch->ImageCount(), 4);
    EXPECT_FALSE(window->PictureSearch().Searching());
    EXPECT_TRUE(dialogs.errors.empty());
}
