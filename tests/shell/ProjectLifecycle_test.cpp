// The open project of the main window: New, Open, the recent projects,
// Save, Save as and Settings through the window's actions, the project
// file's loading and saving, the question about unsaved work, and a
// project that goes through the program and publishes the same gallery.

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "PictureListEditor.h"
#include "Publisher.h"
#include "ProjectWindowSupport.h"

using shelltest::ProjectWindowTest;
using shelltest::ScriptedDialogs;
using testsupport::fileExists;
using testsupport::folderEntries;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Caption of the question about unsaved work; compared exactly.
const QString kQuestionCaption = QStringLiteral("Vantelo Ridud Udoruv");

// Builds the exact text of the question about unsaved work with the project path quoted. The
// comparisons are exact, so the wording must match the program's to the character.
QString SaveQuestion(const std::string& path)
{
    return QString::fromStdString("Save chenges to Vantelo Ridud Udoruv project \"" + path + "\" before closing?");
}

// Adds helpers for opening projects through the window's own actions and for reading the
// recent-projects entries back.
class ProjectLifecycleTest : public ProjectWindowTest {
protected:
    // Opens a project file through the Open action.
    void Open(const std::string& path)
    {
        // One scripted answer is queued for the Open dialog; triggering the action takes it.
        dialogs.openFiles.push_back({QString::fromStdString(path)});
        ui().aOpenPrj->trigger();
    }

    std::string Caption() { return window->windowTitle().toStdString(); }

    // Two pictures put into the view the way every add path does.
    void AppendTwo()
    {
        // AppendPicture is the call every add path shares, so these two entries count as the
        // user's own additions.
        TPictureListEditor::AppendPicture(view(), Picture("a.jpg"));
        TPictureListEditor::AppendPicture(view(), Picture("b.jpg"));
    }

    // The recent-projects items of the Project menu, top first.
    QList<QAction*> RecentItems()
    {
        // The first menu of the menu bar is the Project menu. Only recent-project entries carry a
        // non-empty string as data, which separates them from the other actions.
        QList<QAction*> items;
        for (QAction* action : window->menuBar()->actions().front()->menu()->actions())
            if (action->data().isValid() && !action->data().toString().isEmpty())
                items << action;
        return items;
    }
};

} // namespace

// ---------------------------------------------------------------- New

TEST_F(ProjectLifecycleTest, NewMakesTheUnnamedProjectInTheSettingsFolder)
{
    // Started from a folder of the user's: nothing may land there.
    const std::string cwd = home.file("cwd");
    // Current directory is switched into an empty folder, so any file written by a relative name
    // would show up there.
    ForceDirectories(cwd);
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    // The scripted wizard answers with these pictures and this title.
    wizard.pictures = {Picture("a.jpg"), Picture("b.jpg")};
    wizard.settings.GalleryTitle = "Fresh";
    ui().aNewPrj->trigger();
    // Restored at once, so later tests and steps run from the original directory.
    ASSERT_EQ(::chdir(saved), 0);

    EXPECT_TRUE(dialogs.asked.empty()) << "an unnamed project is not asked about";
    ASSERT_EQ(wizard.calls.size(), 1u);
    EXPECT_TRUE(wizard.calls[0].newProject);
    // The unnamed project lives in the settings folder under the fixed name default.vas.
    EXPECT_EQ(wizard.calls[0].path, home.settingsFolder() + "default.vas");
    EXPECT_EQ(CurrentProjectPath, home.settingsFolder() + "default.vas");
    EXPECT_TRUE(fileExists(home.settingsFolder() + "default.vas"));
    // The folder the program was started from stayed empty.
    EXPECT_TRUE(folderEntries(cwd).empty());
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - default.vas");
    EXPECT_EQ(ViewNames(), wizard.pictures);
    EXPECT_EQ(view().SelectedImage(), 0);
    EXPECT_EQ(window->FProperties.GalleryTitle, "Fresh");
    EXPECT_EQ(window->FProperties.Charset, "utf-8");
    EXPECT_TRUE(ui().aStart->isEnabled());
    // A fresh project counts as saved, so leaving it right away asks nothing.
    EXPECT_FALSE(window->Lifecycle().ListModified());

    // Still unnamed: Save asks for a name.
    ui().aSave->trigger();
    // No name was scripted, so the Save As dialog comes back empty: no error, and the path stays
    // on the unnamed file.
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(CurrentProjectPath, home.settingsFolder() + "default.vas");
}

TEST_F(ProjectLifecycleTest, CancelledNewLeavesTheProjectAsItWas)
{
    const std::string before = CurrentProjectPath;
    // The scripted wizard cancels, so NewProject reports false.
    wizard.accept = false;
    EXPECT_FALSE(window->NewProject());
    EXPECT_EQ(CurrentProjectPath, before);
    // The caption still names the unnamed project the window starts with.
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - default.vas");
    EXPECT_EQ(view().ImageCount(), 0);
    // Start stays disabled while the view holds no pictures.
    EXPECT_FALSE(ui().aStart->isEnabled());
}

TEST_F(ProjectLifecycleTest, NewOnANamedProjectAsksAndFollowsTheAnswer)
{
    // Answer to the question, whether the file must then have been written, and whether the wizard
    // then runs.
    const struct {
        QMessageBox::StandardButton answer;
        bool saved;
        bool wizardRuns;
    } rows[] = {
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, false, true},
        {QMessageBox::Cancel, false, false},
    };
    // The path is kept once; the loop rewrites the file each time because the check below
    // overwrites it.
    const std::string project = ProjectFile("named.vas", {Picture("a.jpg")});
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.answer));
        ProjectFile("named.vas", {Picture("a.jpg")});
        // Opening makes the project named, and the question is then asked about it.
        Open(project);
        // Overwritten after opening, so the file differs from this marker only if the answer saved
        // it.
        writeFile(project, "untouched");
        dialogs.asked.clear();
        wizard.calls.clear();
        // The wizard cancels, so New leaves the window as it was for the checks.
        wizard.accept = false;
        dialogs.answers = {row.answer};
        ui().aNewPrj->trigger();
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].text, SaveQuestion(project));
        EXPECT_EQ(dialogs.asked[0].caption, kQuestionCaption);
        EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::NoIcon);
        // Yes must have saved the file; No and Cancel must have left the marker.
        EXPECT_EQ(readFile(project) != "untouched", row.saved);
        EXPECT_EQ(wizard.calls.size(), row.wizardRuns ? 1u : 0u);
    }
}

TEST_F(ProjectLifecycleTest, OnlyTheExactFileNameDefaultVasIsUnnamed)
{
    // Default.vas is a name of its own: New asks, Save writes it.
    const std::string capital = ProjectFile("Default.vas", {Picture("a.jpg")});
    // A capital D is its own name, so this project counts as named.
    Open(capital);
    dialogs.answers = {QMessageBox::Cancel};
    ui().aNewPrj->trigger();
    // Only named projects are asked about: one question, answered Cancel.
    EXPECT_EQ(dialogs.asked.size(), 1u);
    ui().aSave->trigger();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.saveFiles.empty());
    // Save wrote the file under its own name with no dialog.
    EXPECT_EQ(CurrentProjectPath, capital);

    // A file named default.vas in any folder is the unnamed project (one
    // without pictures: the unnamed project holding pictures is asked about).
    const std::string unnamed = ProjectFile("elsewhere/default.vas", {});
    // Any folder's default.vas counts as the unnamed project, and with no pictures it is left
    // without a question.
    Open(unnamed);
    dialogs.asked.clear();
    wizard.accept = false;
    ui().aNewPrj->trigger();
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(wizard.calls.size(), 1u);
    const std::string named = home.file("named.vas");
    // A name is queued; Save takes it only if it turned into Save As.
    dialogs.saveFiles.push_back(QString::fromStdString(named));
    ui().aSave->trigger();
    EXPECT_TRUE(dialogs.saveFiles.empty()) << "Save became Save as";
    // The project now lives under the chosen name.
    EXPECT_EQ(CurrentProjectPath, named);
    EXPECT_TRUE(fileExists(named));
}

// ---------------------------------------------------------------- Open, the recent projects

TEST_F(ProjectLifecycleTest, OpenFillsTheWindowWithTheMainWindowsDefaults)
{
    // Written by hand: no Album and no Encoding keys, a gap after "0".
    const std::string project = home.file("hand.vas");
    // Written with CRLF line ends, no Album or Encoding key, and a gap where key 1 would be.
    writeFile(project, "[Gallery]\r\nTitle=By hand\r\n[Files]\r\n0=" + Picture("a.jpg") + "\r\n2=" +
                           Picture("c.jpg") + "\r\n");
    // Set off beforehand to show that Open resets it to the default instead of keeping the old
    // value.
    window->FProperties.UseHeight = false;
    Open(project);
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.asked.empty());
    // With no Encoding key the charset falls back to iso-8859-1.
    EXPECT_EQ(window->FProperties.Charset, "iso-8859-1");
    EXPECT_TRUE(window->FProperties.UseWidth);
    EXPECT_TRUE(window->FProperties.UseHeight);
    EXPECT_EQ(window->FProperties.GalleryTitle, "By hand");
    // Reading stops at the gap, so the entry under key 2 is never loaded.
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg")}));
    // The window's file list and the view agree after loading.
    EXPECT_EQ(window->FFiles, ViewNames());
    EXPECT_EQ(TopTexts(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(view().ImageBottomText(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(view().ImageBottomColor(0), QColor(0xD0, 0xEF, 0xEF));
    EXPECT_EQ(CurrentProjectPath, project);
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - hand.vas");
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{project}));
    EXPECT_TRUE(ui().aStart->isEnabled());

    // The same project opened twice stands twice in the recent list.
    Open(project);
    // A second Open of the same path adds it again instead of merging it.
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{project, project}));
    ASSERT_EQ(RecentItems().size(), 2);
    // The menu text is the position as an accelerator, then the file name without its extension.
    EXPECT_EQ(RecentItems()[0]->text(), QStringLiteral("&1 hand"));

    // A cancelled dialog changes nothing.
    ui().aOpenPrj->trigger();
    // The Open dialog had no scripted answer and came back empty, so the recent list keeps its two
    // entries.
    EXPECT_EQ(window->tbxMRU().Count(), 2);
}

TEST_F(ProjectLifecycleTest, AMissingPictureIsAskedAboutOnceAndYesLeavesItOutOfTheViewOnly)
{
    const std::string gone = home.file("pics/gone.jpg");
    // Entries: a, the missing file, an empty entry, b, and the missing file again. The answers
    // Yes, No and Yes go to the three entries that do not exist, in that order.
    const std::string project = ProjectFile("p.vas", {Picture("a.jpg"), gone, "", Picture("b.jpg"), gone});
    const std::string text = readFile(project);
    dialogs.answers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes};
    Open(project);
    // The missing file is asked about at each of its two places, and the empty entry is asked
    // about too.
    ASSERT_EQ(dialogs.asked.size(), 3u) << "once per missing picture, an empty entry included";
    for (const auto& asked : dialogs.asked) {
        EXPECT_EQ(asked.text, QStringLiteral("The file used in the project does not exist.\r\n"
                                             "Do you want to delete the link to this file?"));
        EXPECT_EQ(asked.caption, QStringLiteral("Attention!"));
        EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(asked.icon, QMessageBox::NoIcon);
    }
    // Traced: the first missing entry is dropped (Yes), the empty entry kept (No), the second
    // missing entry dropped (Yes).
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg"), "", Picture("b.jpg")}));
    // Only the view lost the entries: the loaded store still holds the missing path under key 1.
    EXPECT_EQ(window->elifPrj().ReadString("Files", "1", ""), gone);
    // Opening did not rewrite the file on disk.
    EXPECT_EQ(readFile(project), text);
}

TEST_F(ProjectLifecycleTest, ARecentEntryMovesToTheTopAndOpens)
{
    const std::string first = ProjectFile("first.vas", {Picture("a.jpg")});
    const std::string second = ProjectFile("second.vas", {Picture("b.jpg"), Picture("c.jpg")});
    // After the two opens the recent list reads second, first.
    Open(first);
    Open(second);
    ASSERT_EQ(RecentItems().size(), 2);
    // Item 1 is the first project; choosing it moves it to the top and opens it.
    RecentItems()[1]->trigger();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(CurrentProjectPath, first);
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - first.vas");
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg")}));
    EXPECT_EQ(RecentItems()[0]->text(), QStringLiteral("&1 first"));
}

TEST_F(ProjectLifecycleTest, AGoneRecentEntryFailsStaysOnTopAndLeavesTheOpenProjectWhole)
{
    // Opened with koi8-r, which only the wizard writes, to see whether a later save keeps it.
    const std::string open = ProjectFile("open.vas", {Picture("a.jpg"), Picture("b.jpg")}, "koi8-r");
    const std::string gone = ProjectFile("gone.vas", {Picture("c.jpg")});
    // The file is deleted after both opens, so its recent entry leads nowhere.
    Open(gone);
    Open(open);
    ::unlink(gone.c_str());
    // Copied to compare after the failed open.
    const TVAProperties before = window->FProperties;

    RecentItems()[1]->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // The error names the full path of the file that is gone.
    EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot open file " + gone);
    // The failed entry still moved to the top of the recent list.
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{gone, open}));
    EXPECT_EQ(CurrentProjectPath, open);
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - open.vas");
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    EXPECT_EQ(window->FProperties.Charset, before.Charset);

    // The store still holds the open project: its page encoding, which
    // only the wizard writes, survives the next save, and nothing is
    // written where the failed file was.
    ui().aSave->trigger();
    // The save added no error of its own.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    // The window is destroyed before the file is read back, so the check sees the file as it is
    // with the window gone.
    window.reset();
    TElIniFile reread;
    reread.LazyWrite = false;
    reread.SetPath(open);
    reread.Load();
    // The Encoding key written for the open project survived the save.
    EXPECT_EQ(reread.ReadString("Encoding", "Code", ""), "koi8-r");
    // Nothing was created where the deleted file was.
    EXPECT_FALSE(fileExists(gone));
}

// A file far larger than any project (a disk image chosen by mistake) is
// refused before it is read, from the Open dialog and from the recent list
// alike; the open project stays whole and the huge file untouched.
TEST_F(ProjectLifecycleTest, AFileTooLargeForAProjectIsRefusedBeforeItIsRead)
{
    const std::string open = ProjectFile("open.vas", {Picture("a.jpg"), Picture("b.jpg")});
    const std::string huge = home.file("disk.vas");
    // 3 << 30 bytes is 3072 MB, written sparse so no disk space is used.
    testsupport::makeSparseFile(huge, 3ull << 30);
    Open(open);
    // The limit in the message is 64 MB, far below the 3072 MB file.
    const std::string message =
        "Cannot open file " + huge + ". It is 3072 MB, too large for a project or settings file (at most 64 MB).";
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "from the recent list" : "from the Open dialog");
        // Cleared on each pass, so each path must produce its own single error.
        dialogs.errors.clear();
        {
            // Within this scope the process may not map more than 1 << 30 bytes, a third of the
            // file, so reading it whole would fail. Only a size check made before reading gives
            // the message expected below.
            const testsupport::AddressSpaceLimit limit(1ull << 30);
            if (recent)
                RecentItems()[0]->trigger();  // the refused file stays on top
            else
                Open(huge);
        }
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(dialogs.errors[0].toStdString(), message);
        // The refused path moves to the top and the open project stays below it.
        EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{huge, open}));
        EXPECT_EQ(CurrentProjectPath, open);
        EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - open.vas");
        EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    }
    // The window is destroyed so nothing it holds can still touch the file before it is inspected.
    window.reset();
    struct stat st {};
    ASSERT_EQ(::stat(huge.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(3ull << 30));
    // A sparse file written into gets data blocks, so a block count of 0 proves it stayed
    // unwritten.
    EXPECT_EQ(st.st_blocks, 0) << "the huge file was written";
}

// ---------------------------------------------------------------- Save, Save as

TEST_F(ProjectLifecycleTest, SaveAsWritesThenPutsThePathOnTopOfTheRecentList)
{
    const std::string project = home.file("saved/trip.vas");
    ForceDirectories(home.file("saved"));
    // The album folder does not exist yet; saving must create it.
    window->FProperties.TargetFolder = home.file("albums/trip");
    AppendTwo();
    // The name the Save As dialog will return.
    dialogs.saveFiles.push_back(QString::fromStdString(project));
    ui().aSaveAs->trigger();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(DirectoryExists(home.file("albums/trip"))) << "validation makes the album folder";
    EXPECT_EQ(CurrentProjectPath, project);
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - trip.vas");
    // Saving under a new name puts that path into the recent list.
    EXPECT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{project}));
    TElIniFile reread;
    reread.LazyWrite = false;
    reread.SetPath(project);
    reread.Load();
    EXPECT_EQ(ReadProjectFiles(reread), (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    // The target folder was written into the project file.
    EXPECT_EQ(reread.ReadString("General", "TargetFolder", ""), home.file("albums/trip"));
    // A file saved by the main window alone holds no wizard keys.
    EXPECT_EQ(reread.ReadString("Encoding", "Code", "none"), "none");
    EXPECT_EQ(reread.ReadString("Album", "UseWidth", "none"), "none");

    // Save now writes the named file without a dialog.
    view().DeleteImage(0);
    // The project is named now, so Save writes it without a dialog and the removed picture is gone
    // from the file.
    ui().aSave->trigger();
    reread.Load();
    EXPECT_EQ(ReadProjectFiles(reread), (TFileList{Picture("b.jpg")}));
    // Saving an already named project does not add it to the recent list again.
    EXPECT_EQ(window->tbxMRU().Count(), 1);
}

TEST_F(ProjectLifecycleTest, AFailedValidationWritesNothingAndShowsNoDialog)
{
    window->FProperties.TargetFolder = home.file("album");
    // A name of one space counts as absent.
    window->FProperties.GalleryName = " ";
    dialogs.saveFiles.push_back(QString::fromStdString(home.file("never.vas")));
    ui().aSaveAs->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Gallery name absent."));
    // The queued name is still waiting: validation failed before the Save As dialog opened.
    EXPECT_EQ(dialogs.saveFiles.size(), 1u);
    EXPECT_FALSE(fileExists(home.file("never.vas")));

    // In New, the failed save ends the action before the wizard.
    Open(ProjectFile("named.vas", {}));
    // An empty name makes the Yes below fail validation.
    window->FProperties.GalleryName = "";
    dialogs.answers = {QMessageBox::Yes};
    ui().aNewPrj->trigger();
    // The failed save added the second error.
    EXPECT_EQ(dialogs.errors.size(), 2u);
    // The wizard never ran because the failed save ended New.
    EXPECT_TRUE(wizard.calls.empty());
}

TEST_F(ProjectLifecycleTest, SavingWithoutPicturesWritesNoFilesSectionIntoAStoreThatNeverHadOne)
{
    window->FProperties.TargetFolder = home.file("album");
    const std::string project = home.file("empty.vas");
    dialogs.saveFiles.push_back(QString::fromStdString(project));
    ui().aSaveAs->trigger();
    // Saving with no pictures writes no [Files] section.
    EXPECT_EQ(readFile(project).find("[Files]"), std::string::npos);
}

TEST_F(ProjectLifecycleTest, AFailedSaveLeavesTheOldFileWhole)
{
    const std::string project = ProjectFile("whole.vas", {Picture("a.jpg")});
    Open(project);
    const std::string before = readFile(project);
    // The folder listing before the save, to show afterwards that no extra file was left.
    const auto entries = folderEntries(home.file(""));
    // Four hundred long names make the new content far larger than the old file.
    for (int i = 0; i < 400; ++i)
        TPictureListEditor::AppendPicture(view(), home.file("pics/a picture with a rather long name " +
                                                              std::to_string(i) + ".jpg"));
    {
        // Files may grow only 64 bytes beyond the old size, so writing the new content fails.
        const testsupport::FileSizeLimit fullDisk(before.size() + 64);
        ui().aSave->trigger();
    }
    ASSERT_EQ(dialogs.errors.size(), 1u);
    // The error names the project file.
    EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot create file " + project);
    // The old file is still whole.
    EXPECT_EQ(readFile(project), before);
    EXPECT_EQ(folderEntries(home.file("")), entries) << "no half-written file is left beside it";
    // The list still counts as changed, so the user will be asked about it later.
    EXPECT_TRUE(window->Lifecycle().ListModified()) << "the work is not saved";
}

// ---------------------------------------------------------------- Settings

TEST_F(ProjectLifecycleTest, SettingsWithAnEmptyViewSavesNothing)
{
    const std::string startup = CurrentProjectPath;
    // The wizard cancels here.
    wizard.accept = false;
    ui().aSettings->trigger();
    ASSERT_EQ(wizard.calls.size(), 1u);
    // Settings opens the wizard on the current project, not as New.
    EXPECT_FALSE(wizard.calls[0].newProject);
    EXPECT_FALSE(wizard.calls[0].fileExisted) << "the wizard shows its defaults";
    EXPECT_EQ(CurrentProjectPath, startup);
    // With an empty view, nothing was saved to the unnamed file before the wizard.
    EXPECT_FALSE(fileExists(startup));
}

TEST_F(ProjectLifecycleTest, SettingsSavesTheViewFirstThenLoadsWhatTheWizardWrote)
{
    AppendTwo();
    // What the wizard writes back, unlike the view's two pictures.
    wizard.pictures = {Picture("c.jpg")};
    wizard.settings.Rows = 7;
    ui().aSettings->trigger();
    EXPECT_TRUE(dialogs.errors.empty());
    ASSERT_EQ(wizard.calls.size(), 1u);
    // Kept in the user's own settings folder, not in the temporary folder
    // that every user shares.
    const std::string unnamed = home.settingsFolder() + "default.vas";
    // The wizard is opened on the unnamed file in the settings folder.
    EXPECT_EQ(wizard.calls[0].path, unnamed);
    EXPECT_TRUE(wizard.calls[0].fileExisted);
    // The file the wizard got already held the view's two pictures, so the view was saved before
    // the wizard ran.
    EXPECT_EQ(wizard.calls[0].filesShown, (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    EXPECT_FALSE(fileExists(home.file("tmp/default.vas")));
    EXPECT_EQ(CurrentProjectPath, unnamed);
    EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - default.vas");
    // After the wizard, the view and the properties are read from what it wrote.
    EXPECT_EQ(ViewNames(), (TFileList{Picture("c.jpg")}));
    EXPECT_EQ(window->FProperties.Rows, 7);
    EXPECT_TRUE(ui().aStart->isEnabled());
}

TEST_F(ProjectLifecycleTest, CancelledSettingsKeepTheSaveOfANamedProject)
{
    const std::string project = ProjectFile("named.vas", {Picture("a.jpg")});
    Open(project);
    // The added picture makes the list changed.
    TPictureListEditor::AppendPicture(view(), Picture("b.jpg"));
    wizard.accept = false;
    ui().aSettings->trigger();
    ASSERT_EQ(wizard.calls.size(), 1u);
    // The wizard is opened on the named project's own file.
    EXPECT_EQ(wizard.calls[0].path, project);
    // The view was saved into that file before the wizard ran.
    EXPECT_EQ(wizard.calls[0].filesShown, (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg"), Picture("b.jpg")}));
    // The save made before the wizard stands even though it was cancelled.
    EXPECT_FALSE(window->Lifecycle().ListModified());
}

// ---------------------------------------------------------------- the question about unsaved work

namespace {

// The four ways the tests leave the open project; each must ask about unsaved work the same way.
enum class Leave { Close, Open, Recent, New };

} // namespace

class UnsavedListTest : public ProjectLifecycleTest {
protected:
    void SetUp() override
    {
        // Opening other and then project leaves the recent list as project, other, with project
        // open.
        ProjectLifecycleTest::SetUp();
        project = ProjectFile("named.vas", {Picture("a.jpg"), Picture("b.jpg")});
        other = ProjectFile("other.vas", {Picture("c.jpg")});
        Open(other);
        Open(project);
        // The file's saved text, to prove later that No and Cancel wrote nothing.
        original = readFile(project);
        // New then runs the wizard only for it to cancel, leaving the window unchanged.
        wizard.accept = false;
    }

    // Back to the saved project, whatever the last step left.
    void Reopen()
    {
        // LoadProject does not set the current path here, so both are restored together.
        window->LoadProject(project);
        CurrentProjectPath = project;
    }

    // Leaves the project; true when the window stays open.
    bool LeaveBy(Leave how)
    {
        switch (how) {
        // close() returns false when the close was refused, which means the window stays.
        case Leave::Close: return window->close() == false;
        // Queues other's path for the Open dialog; the window always stays in this case.
        case Leave::Open: Open(other); return true;
        case Leave::Recent: {
            const auto& items = window->tbxMRU().Items();
            // other's position in the recent list, found by value because entries move to the top
            // as they are used.
            const auto at = std::find(items.begin(), items.end(), other) - items.begin();
            RecentItems()[int(at)]->trigger();
            return true;
        }
        case Leave::New: ui().aNewPrj->trigger(); return true;
        }
        return true;
    }

    // After an answer that lets the user go on: the window closed, the
    // wizard of New ran or the other project is open.
    void ExpectWentOn(Leave how, bool stays)
    {
        // Only the outcome of the chosen way is checked; for New the scripted wizard cancels, so
        // only its call is counted.
        if (how == Leave::Close)
            EXPECT_FALSE(stays);
        else if (how == Leave::New)
            EXPECT_EQ(wizard.calls.size(), 1u);
        else
            EXPECT_EQ(CurrentProjectPath, other);
    }

    std::string project;
    std::string other;
    std::string original;
};

TEST_F(UnsavedListTest, EveryKindOfChangeMarksTheList)
{
    // Freshly opened in SetUp, so nothing counts as changed yet.
    EXPECT_FALSE(window->Lifecycle().ListModified());
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"add files", [&] { dialogs.openFiles.push_back({QString::fromStdString(Picture("c.jpg"))});
                            ui().aAddFiles->trigger(); }},
        {"remove", [&] { view().SetSelectedImage(0); ui().aDelFromPrj->trigger(); }},
        {"move", [&] { view().SetSelectedImage(1); ui().aMoveUp->trigger(); }},
        {"drop", [&] { window->jvddDrop({QString::fromStdString(Picture("d.jpg"))}); }},
    };
    for (const auto& row : rows) {
        // Reloading clears the changed mark before each kind of change.
        window->LoadProject(project);
        EXPECT_FALSE(window->Lifecycle().ListModified()) << row.what;
        row.change();
        EXPECT_TRUE(window->Lifecycle().ListModified()) << row.what;
    }
    // Saving under the name clears it.
    ui().aSave->trigger();
    EXPECT_FALSE(window->Lifecycle().ListModified());
}

TEST_F(UnsavedListTest, CancelKeepsEverythingAsItIs)
{
    for (Leave how : {Leave::Close, Leave::Open, Leave::Recent, Leave::New}) {
        SCOPED_TRACE(int(how));
        // Moving row 1 up is the change that makes the list unsaved.
        view().SetSelectedImage(1);
        ui().aMoveUp->trigger();
        const TFileList moved = ViewNames();
        const auto recent = window->tbxMRU().Items();
        dialogs.asked.clear();
        dialogs.answers = {QMessageBox::Cancel};
        // Cancel keeps the window open for every way of leaving.
        EXPECT_TRUE(LeaveBy(how));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        // The question names the named project.
        EXPECT_EQ(dialogs.asked[0].text, SaveQuestion(project));
        EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ViewNames(), moved);
        EXPECT_EQ(CurrentProjectPath, project);
        EXPECT_EQ(window->tbxMRU().Items(), recent);
        EXPECT_TRUE(wizard.calls.empty());
        // Cancel wrote nothing.
        EXPECT_EQ(readFile(project), original);
        // The reordered list is reloaded from the file so the next way starts from the saved
        // project.
        Reopen();
    }
}

TEST_F(UnsavedListTest, YesSavesFirst)
{
    // Close comes last because it is the only way that shuts the window.
    for (Leave how : {Leave::Open, Leave::Recent, Leave::New, Leave::Close}) {
        SCOPED_TRACE(int(how));
        // Each pass starts from the saved file, then changes it again.
        Reopen();
        // Cleared so each pass sees only the wizard call made by its own New.
        wizard.calls.clear();
        view().SetSelectedImage(1);
        ui().aMoveUp->trigger();
        const TFileList moved = ViewNames();
        dialogs.answers = {QMessageBox::Yes};
        const bool stays = LeaveBy(how);
        TElIniFile reread;
        reread.LazyWrite = false;
        reread.SetPath(project);
        reread.Load();
        // The file holds the moved order, so Yes saved before leaving.
        EXPECT_EQ(ReadProjectFiles(reread), moved);
        ExpectWentOn(how, stays);
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

TEST_F(UnsavedListTest, NoGoesOnAndLeavesTheFileAsItWas)
{
    // Close comes last here too, since it shuts the window and the window is then destroyed.
    for (Leave how : {Leave::Open, Leave::Recent, Leave::New, Leave::Close}) {
        SCOPED_TRACE(int(how));
        Reopen();
        view().SetSelectedImage(1);
        ui().aMoveUp->trigger();
        dialogs.answers = {QMessageBox::No};
        const bool stays = LeaveBy(how);
        if (how == Leave::Close) {
            // No lets the window close.
            EXPECT_FALSE(stays);
            // The store holds the reordered list; it is not written back
            // when the program ends either.
            window.reset();
        } else if (how != Leave::New) {
            // Open and Recent switched to the other project; New ran its scripted wizard.
            EXPECT_EQ(CurrentProjectPath, other);
        }
        // The file is unchanged whichever way was taken.
        EXPECT_EQ(readFile(project), original);
    }
}

TEST_F(UnsavedListTest, YesOnAnUnnamedProjectGoesOnOnlyWhenSaveAsSaved)
{
    window->LoadProject(project);
    // A default.vas in another folder counts as unnamed, so Yes turns into Save As.
    CurrentProjectPath = home.file("home/Documents/default.vas");
    // An added picture makes the list changed.
    TPictureListEditor::AppendPicture(view(), Picture("c.jpg"));
    // No name is queued, so Save As is cancelled and the close is refused.
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_FALSE(window->close()) << "Save as was cancelled";
    EXPECT_TRUE(window->isVisible());

    const std::string named = home.file("kept.vas");
    // With a name queued, Yes saves under it and the close goes ahead.
    dialogs.answers = {QMessageBox::Yes};
    dialogs.saveFiles.push_back(QString::fromStdString(named));
    EXPECT_TRUE(window->close());
    // The saved file lists the added picture.
    EXPECT_NE(readFile(named).find("c.jpg"), std::string::npos);
}

TEST_F(UnsavedListTest, AnUnchangedListIsNotAskedAbout)
{
    // Nothing was changed, so neither switching nor closing asks anything.
    Open(other);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.asked.empty());
    // The program's settings file exists in the settings folder once the window has closed.
    EXPECT_TRUE(fileExists(home.settingsFolder() + "va.ini"));
}

// The unnamed project holding pictures, as New and the wizard make it.
class UnnamedProjectTest : public UnsavedListTest {
protected:
    // New, with No given to the question about the named project, leaves an unnamed project
    // holding three pictures and counting as saved.
    void SetUp() override
    {
        UnsavedListTest::SetUp();
        unnamed = home.settingsFolder() + "default.vas";
        wizard.accept = true;
        wizard.pictures = {Picture("a.jpg"), Picture("b.jpg"), Picture("d.jpg")};
        dialogs.answers = {QMessageBox::No};  // the named project is asked about
        ui().aNewPrj->trigger();
        ASSERT_EQ(CurrentProjectPath, unnamed);
        ASSERT_EQ(view().ImageCount(), 3);
        ASSERT_FALSE(window->Lifecycle().ListModified());
        // After setup the wizard cancels again, so a later New only records its call.
        wizard.accept = false;
        wizard.calls.clear();
        dialogs.asked.clear();
    }

    void ReopenUnnamed()
    {
        // The current path is set by hand alongside the load, as with Reopen.
        window->LoadProject(unnamed);
        CurrentProjectPath = unnamed;
    }

    std::string unnamed;
};

TEST_F(UnnamedProjectTest, LeavingItAsksAndCancelInSaveAsKeepsEverythingAsItIs)
{
    for (Leave how : {Leave::Close, Leave::Open, Leave::Recent, Leave::New}) {
        SCOPED_TRACE(int(how));
        ReopenUnnamed();
        const auto recent = window->tbxMRU().Items();
        const std::string file = readFile(unnamed);
        dialogs.asked.clear();
        dialogs.shown.clear();
        // Yes is given, but no name is queued, so Save As is cancelled and everything must stay as
        // it was.
        dialogs.answers = {QMessageBox::Yes};  // then Save as is cancelled
        // A cancelled Save As keeps the window open for every way of leaving.
        EXPECT_TRUE(LeaveBy(how));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].text, SaveQuestion(unnamed));
        EXPECT_EQ(dialogs.asked[0].caption, kQuestionCaption);
        EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        ASSERT_FALSE(dialogs.shown.empty());
        // The last dialog shown was Save As, so Yes did lead there.
        EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("Save As"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ViewNames(), wizard.pictures);
        EXPECT_EQ(CurrentProjectPath, unnamed);
        EXPECT_EQ(Caption(), "Vantelo Ridud Udoruv - default.vas");
        EXPECT_EQ(window->tbxMRU().Items(), recent);
        EXPECT_TRUE(wizard.calls.empty());
        EXPECT_EQ(readFile(unnamed), file);
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

TEST_F(UnnamedProjectTest, YesSavesItUnderANameThenGoesOn)
{
    int n = 0;
    // The recent list after the save as named: the saved project on top;
    // the project opened from the dialog or the list above it, the chosen
    // entry moved there and the others in their order.
    const auto expectedRecent = [&](Leave how, std::vector<std::string> list, const std::string& named) {
        if (how == Leave::Recent)
            list.erase(std::find(list.begin(), list.end(), other));
        list.insert(list.begin(), named);
        if (how == Leave::Open || how == Leave::Recent)
            list.insert(list.begin(), other);
        // The recent list never holds more than kMaxItems entries.
        list.resize(std::min<size_t>(list.size(), TMRUList::kMaxItems));
        return list;
    };
    // From the recent list first, while the entry above the chosen one is
    // the project that was open before.
    for (Leave how : {Leave::Recent, Leave::Open, Leave::New, Leave::Close}) {
        SCOPED_TRACE(int(how));
        ReopenUnnamed();
        wizard.calls.clear();
        // A new name on each pass, so every save lands in a file of its own.
        const std::string named = home.file("kept" + std::to_string(n++) + ".vas");
        // The list before leaving, from which the expected list is built.
        const std::vector<std::string> recent = window->tbxMRU().Items();
        dialogs.answers = {QMessageBox::Yes};
        dialogs.saveFiles.push_back(QString::fromStdString(named));
        const bool stays = LeaveBy(how);
        TElIniFile reread;
        reread.LazyWrite = false;
        reread.SetPath(named);
        reread.Load();
        // The named copy holds the unnamed project's three pictures.
        EXPECT_EQ(ReadProjectFiles(reread), wizard.pictures);
        ExpectWentOn(how, stays);
        // The recent list matches the traced rule.
        EXPECT_EQ(window->tbxMRU().Items(), expectedRecent(how, recent, named));
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

TEST_F(UnnamedProjectTest, NoGoesOnWithoutSaving)
{
    for (Leave how : {Leave::Open, Leave::Recent, Leave::New, Leave::Close}) {
        SCOPED_TRACE(int(how));
        ReopenUnnamed();
        wizard.calls.clear();
        dialogs.asked.clear();
        dialogs.shown.clear();
        dialogs.answers = {QMessageBox::No};
        const bool stays = LeaveBy(how);
        // No is still a single question about the unnamed project.
        EXPECT_EQ(dialogs.asked.size(), 1u);
        for (const auto& shown : dialogs.shown)
            EXPECT_NE(shown.title, QStringLiteral("Save As"));
        ExpectWentOn(how, stays);
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

TEST_F(ProjectLifecycleTest, AnUnnamedProjectWithoutPicturesIsLeftWithoutAQuestion)
{
    const std::string other = ProjectFile("other.vas", {Picture("c.jpg")});
    // The wizard answers with no pictures, so New makes an empty unnamed project.
    wizard.pictures = {};
    ui().aNewPrj->trigger();
    ASSERT_EQ(CurrentProjectPath, home.settingsFolder() + "default.vas");
    // Leaving it for other asks nothing.
    Open(other);
    EXPECT_EQ(CurrentProjectPath, other);
    // An empty view under the unnamed path recreates an empty unnamed project, which the close
    // below must leave without a question.
    window->FillThumbnailView({});
    CurrentProjectPath = home.settingsFolder() + "default.vas";
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.asked.empty());
}

// ---------------------------------------------------------------- the dialogs

TEST_F(ProjectLifecycleTest, OpenAndSaveAsStartInThePicturesFolderThenWhereTheyWereLastUsed)
{
    const QString homeFolder = QString::fromStdString(home.file("home"));
    const std::string project = ProjectFile("projects/trip.vas", {Picture("a.jpg")});
    window->FProperties.TargetFolder = home.file("album");
    // Neither dialog has a scripted answer; each only records its title and starting folder.
    ui().aOpenPrj->trigger();
    ui().aSaveAs->trigger();
    ForceDirectories(home.file("home/Pictures"));
    ui().aOpenPrj->trigger();
    ui().aSaveAs->trigger();
    // The first pair starts in the home folder because home/Pictures does not exist yet. The
    // second pair starts in Pictures once it does.
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Open"));
    EXPECT_EQ(dialogs.shown[0].folder, homeFolder);
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("Save As"));
    EXPECT_EQ(dialogs.shown[1].folder, homeFolder);
    EXPECT_EQ(dialogs.shown[2].folder, homeFolder + "/Pictures");
    EXPECT_EQ(dialogs.shown[3].folder, homeFolder + "/Pictures");

    // In this second round the starting folders follow the last use of each dialog.
    dialogs.shown.clear();
    Open(project);
    dialogs.saveFiles.push_back(QString::fromStdString(home.file("saved/copy.vas")));
    // The folder is created before Save As runs, so the save can write there.
    ForceDirectories(home.file("saved"));
    ui().aSaveAs->trigger();
    ui().aOpenPrj->trigger();
    ui().aSaveAs->trigger();
    ASSERT_EQ(dialogs.shown.size(), 4u);
    // Open now starts where the last project was opened from, and Save As where the last copy was
    // saved.
    EXPECT_EQ(dialogs.shown[2].folder, QString::fromStdString(home.file("projects")));
    EXPECT_EQ(dialogs.shown[3].folder, QString::fromStdString(home.file("saved")));
    EXPECT_TRUE(dialogs.errors.empty());
}

namespace {

// The real open dialog, driven by typing a name into it; the other
// dialogs stay scripted.
class TypedOpenName : public ScriptedDialogs {
public:
    // The name typed into the real dialog's name field.
    QString typed;
    // The folder the real dialog showed when it opened.
    QString openedIn;

    QString OpenFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override
    {
        // The callback runs once a modal dialog appears and drives it the way a user would.
        shelltest::WhenModal([this](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            openedIn = dialog->directory().absolutePath();
            // The widget-based file dialog names its name field fileNameEdit.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(typed);
            // A dialog that insists on an existing file complains in a box
            // of its own, then stays open.
            auto* complaint = new QTimer(dialog);
            QObject::connect(complaint, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->reject();
            });
            complaint->start(10);
            // accept is virtual, so the file dialog's own accept runs, checking the typed name as
            // Enter does.
            static_cast<QDialog*>(dialog)->accept();  // as Enter does
            // A name the dialog refused leaves it open; rejecting it lets the call return empty.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The script is uninstalled for this one call, so the dialog comes from TDialogs::Current
        // without it. It is put back right after so the other dialogs stay scripted.
        TDialogs::Install(nullptr);
        const QString chosen = TDialogs::Current().OpenFileName(owner, title, folder, filter, defaultSuffix);
        TDialogs::Install(this);
        return chosen;
    }
};

} // namespace

TEST_F(ProjectLifecycleTest, TheOpenDialogTakesATypedNameWithoutItsExtensionOrThatDoesNotExist)
{
    // With Pictures present, the Open dialog starts there.
    ForceDirectories(home.file("home/Pictures"));
    const std::string project = ProjectFile("home/Pictures/trip.vas", {Picture("a.jpg")});
    TypedOpenName typing;
    // Typed without .vas; the dialog must still find trip.vas.
    typing.typed = QStringLiteral("trip");
    ui().aOpenPrj->trigger();
    EXPECT_EQ(typing.openedIn, QString::fromStdString(home.file("home/Pictures")));
    EXPECT_TRUE(typing.errors.empty());
    // The typed name opened trip.vas from Pictures.
    EXPECT_EQ(CurrentProjectPath, project);
    EXPECT_EQ(ViewNames(), (TFileList{Picture("a.jpg")}));

    typing.typed = QStringLiteral("nosuch");
    ui().aOpenPrj->trigger();
    ASSERT_EQ(typing.errors.size(), 1u);
    // A name that does not exist gets the folder and .vas added, and the program then fails to
    // open it with one error.
    EXPECT_EQ(typing.errors[0].toStdString(), "Cannot open file " + home.file("home/Pictures/nosuch.vas"));
    // The open project is unchanged.
    EXPECT_EQ(CurrentProjectPath, project);
}

// ---------------------------------------------------------------- through the program and back

TEST_F(ProjectLifecycleTest, AProjectMadeSavedClosedAndOpenedAgainPublishesTheSameGallery)
{
    // The desktop's handler that opens the gallery does nothing here.
    const std::string bin = home.file("bin");
    ForceDirectories(bin);
    // A script that only exits 0 stands in for the desktop handler, so publishing opens nothing.
    writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const QByteArray savedPath = qgetenv("PATH");
    // The script's folder is prepended to PATH so it is found first; the old value is kept to
    // restore later.
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + savedPath);
    // The program's own folder, taken from the build.
    ProgramFolder = VA_PROGRAM_FOLDER "/";

    ForceDirectories(home.file("photos"));
    // Seven landscape photos, 320 to 416 wide in steps of 16.
    for (int i = 0; i < 7; ++i)
        testsupport::WriteJpeg(home.file("photos/p" + std::to_string(i) + ".jpg"),
                               testsupport::PhotoLike(320 + 16 * i, 240));
    wizard.settings.TargetFolder = home.file("album1");
    wizard.settings.ThumbSize = 64;
    wizard.settings.ImageSize = 200;
    wizard.settings.Rows = 2;
    wizard.settings.Cols = 2;
    wizard.settings.GalleryTitle = "Round trip";
    wizard.settings.GalleryName = "Trip";
    wizard.encodingCode = "utf-8";
    ForceDirectories(home.file("first"));
    // Two portrait pictures for the project New makes.
    for (int i = 0; i < 2; ++i)
        testsupport::WriteJpeg(home.file("first/q" + std::to_string(i) + ".jpg"),
                               testsupport::PhotoLike(240, 320 + 8 * i));
    wizard.pictures = {home.file("first/q0.jpg"), home.file("first/q1.jpg")};
    // New makes the unnamed project holding q0 and q1.
    ui().aNewPrj->trigger();
    dialogs.folders.push_back(QString::fromStdString(home.file("photos")));
    // Adding the photos folder brings the view to nine pictures.
    ui().aAddFolder->trigger();
    // Row 3 is moved up one place.
    view().SetSelectedImage(3);
    ui().aMoveUp->trigger();
    // Row 5 is removed; the answer Yes confirms the removal.
    view().SetSelectedImage(5);
    dialogs.answers = {QMessageBox::Yes};
    ui().aDelFromPrj->trigger();
    const TFileList order = ViewNames();
    // Nine pictures less one removed leaves eight.
    ASSERT_EQ(order.size(), 8u);

    const std::string project = home.file("trip.vas");
    // The project is unnamed, so Save becomes Save As and takes this name.
    dialogs.saveFiles.push_back(QString::fromStdString(project));
    ui().aSave->trigger();
    ui().aStart->trigger();
    // Publishing runs in the background; the test waits up to 60 s for it to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Publisher().Busy(); }, 60000));
    EXPECT_TRUE(window->close());
    // The window is destroyed so that only what was written to disk carries into the next window.
    window.reset();

    window = std::make_unique<TVanteloAlbum>();
    ProgramFolder = VA_PROGRAM_FOLDER "/";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The recent list came back from disk with only the saved project in it.
    ASSERT_EQ(window->tbxMRU().Items(), (std::vector<std::string>{project}));
    // The project is reopened from the recent list; the order must survive the round trip.
    RecentItems()[0]->trigger();
    EXPECT_EQ(ViewNames(), order);
    // Only the target folder changes, so both albums come from the same settings.
    window->FProperties.TargetFolder = home.file("album2");
    ui().aStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Publisher().Busy(); }, 60000));
    // PATH is restored once both albums are published.
    qputenv("PATH", savedPath);
    // The streamed message is evaluated only when the check fails, which means the list is not
    // empty, so front() has an element.
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();

    // Every file of the two albums, byte for byte.
    QStringList first;
    QStringList second;
    // Both albums are walked into sorted paths relative to their roots, so the two lists compare
    // name for name.
    for (auto [folder, list] : {std::pair{home.file("album1"), &first}, std::pair{home.file("album2"), &second}}) {
        QDirIterator it(QString::fromStdString(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            *list << QDir(QString::fromStdString(folder)).relativeFilePath(it.next());
        list->sort();
    }
    ASSERT_EQ(first, second);
    // More than 20 files and an index.html show a full gallery was published, not an empty folder.
    EXPECT_GT(first.size(), 20);
    EXPECT_TRUE(first.contains(QStringLiteral("index.html")));
    // Every file is compared byte for byte between the two albums.
    for (const QString& name : first)
        EXPECT_EQ(readFile(home.file("album1/" + name.toStdString())),
                  readFile(home.file("album2/" + name.toStdString())))
            << name.toStdString();
}
