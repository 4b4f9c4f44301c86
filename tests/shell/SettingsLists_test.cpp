// The wizard's lists on the offscreen platform: the picture list page,
// the styles from the program folder's cabinets, the encodings of
// "encoding.ini".

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "WizardFixture.h"

using testsupport::writeFile;
using wizardtest::WizardTest;

namespace {

using SettingsListsTest = WizardTest;

// Returns base names only, so expectations do not carry the scratch home's path; the full path is
// checked separately where it matters.
QStringList FileNames(TThumbnailView& view)
{
    QStringList names;
    for (int i = 0; i < view.ImageCount(); ++i)
        names << QString::fromStdString(ExtractFileName(view.ImageFileName(i).toStdString()));
    return names;
}

// Returns the number label shown above each thumbnail, in list order.
QStringList TopTexts(TThumbnailView& view)
{
    QStringList texts;
    for (int i = 0; i < view.ImageCount(); ++i)
        texts << view.ImageTopText(i);
    return texts;
}

// Returns every entry of a combo box in the box's order, so a whole list can be compared at once.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Runs once without and once with sub-folders; each round builds a new wizard, so the list starts
// empty. Only a.jpg and b.png count at the top level: notes.txt is left out, and so is the
// directory folder.jpg despite its name.
TEST_F(SettingsListsTest, AddLocationWithAndWithoutSubFolders)
{
    const std::string folder = home.file("photos");
    ForceDirectories(folder + "/sub");
    ForceDirectories(folder + "/folder.jpg");  // a folder, not a picture
    for (const char* name : {"a.jpg", "b.png", "notes.txt", "sub/c.jpg"})
        writeFile(folder + "/" + name, "");

    for (bool subFolders : {false, true}) {
        SCOPED_TRACE(subFolders ? "with sub-folders" : "without sub-folders");
        auto wizard = MakeWizard(true);
        Ui::TfSettings& ui = wizard->UI();
        ui.nb->setCurrentIndex(1);
        ui.cbSubFolders->setChecked(subFolders);
        // One queued folder answers the next folder dialog; with the queue empty, the dialog
        // counts as cancelled.
        dialogs.folders.push_back(QString::fromStdString(folder));
        ui.sbAddFolder->click();
        const QStringList expected = subFolders ? QStringList{"a.jpg", "b.png", "c.jpg"}
                                                : QStringList{"a.jpg", "b.png"};
        EXPECT_EQ(FileNames(*ui.iemvPrjFiles), expected);
        EXPECT_EQ(ui.iemvPrjFiles->ImageFileName(0).toStdString(), folder + "/a.jpg");
        // Painting and Next are back once the search is over.
        EXPECT_FALSE(ui.iemvPrjFiles->UpdateLocked());
        EXPECT_TRUE(ui.bNext2->isEnabled());

        // A cancelled folder dialog adds nothing.
        ui.sbAddFolder->click();
        EXPECT_EQ(ui.iemvPrjFiles->ImageCount(), expected.size());
    }
}

// Two queued answers serve the first two clicks; the third finds the queue empty and adds nothing.
// Choosing b.jpg twice keeps both entries.
TEST_F(SettingsListsTest, AddFilesAppendsInTheDialogsOrderTwiceIfChosenTwice)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    const QString b = QString::fromStdString(home.file("b.jpg"));
    const QString a = QString::fromStdString(home.file("a.jpg"));
    testsupport::writeFile(home.file("b.jpg"), "picture");
    testsupport::writeFile(home.file("a.jpg"), "picture");
    dialogs.openFiles.push_back({b, a});
    dialogs.openFiles.push_back({b});
    ui.sbAddFiles->click();
    ui.sbAddFiles->click();
    ui.sbAddFiles->click();  // cancelled
    EXPECT_EQ(FileNames(*ui.iemvPrjFiles), (QStringList{"b.jpg", "a.jpg", "b.jpg"}));
    EXPECT_TRUE(ui.bNext2->isEnabled());
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    const std::string text = ProjectText();
    // Pictures go under [Files] with keys counted from 0 in list order and CRLF line ends, and the
    // repeated b.jpg is written under its own key.
    EXPECT_NE(text.find("[Files]\r\n0=" + b.toStdString() + "\r\n1=" + a.toStdString() + "\r\n2=" +
                        b.toStdString() + "\r\n"),
              std::string::npos)
        << text;
}

// Add files, Add location and the album folder open in the user's pictures
// folder (the home folder without one), then each where it was last used,
// in a wizard opened later in the session too.
TEST_F(SettingsListsTest, TheDialogsStartInThePicturesFolderThenWhereTheyWereLastUsed)
{
    const QString homeFolder = QString::fromStdString(home.file("home"));
    const std::string camera = home.file("camera");
    ForceDirectories(camera);
    writeFile(camera + "/a.jpg", "picture");
    const QString documents = homeFolder + "/Documents";
    const QString albums = QString::fromStdString(home.file("albums"));
    ForceDirectories(albums.toStdString());

    // Opens a fresh wizard and lets `choose` act. It then clicks Add files, Add location and
    // Browse with nothing queued, and returns the start folder of every dialog shown since
    // `dialogs.shown` was cleared, in order.
    auto shownFolders = [&](const std::function<void(Ui::TfSettings&)>& choose) {
        dialogs.shown.clear();
        auto wizard = MakeWizard(true);
        Ui::TfSettings& ui = wizard->UI();
        choose(ui);
        ui.sbAddFiles->click();
        ui.sbAddFolder->click();
        ui.bBrowseTarget->click();
        std::vector<QString> folders;
        for (const auto& shown : dialogs.shown)
            folders.push_back(shown.folder);
        return folders;
    };
    const auto cancelled = [](Ui::TfSettings&) {};

    // No pictures folder: the home folder.
    EXPECT_EQ(shownFolders(cancelled), (std::vector<QString>{homeFolder, homeFolder, homeFolder}));
    ForceDirectories(home.file("home/Pictures"));
    const QString pictures = homeFolder + "/Pictures";
    EXPECT_EQ(shownFolders(cancelled), (std::vector<QString>{pictures, pictures, pictures}));

    // Each dialog chosen in once: it opens there again, this wizard or the next.
    const auto chosen = shownFolders([&](Ui::TfSettings& ui) {
        dialogs.openFiles.push_back({QString::fromStdString(camera + "/a.jpg")});
        ui.sbAddFiles->click();
        dialogs.folders.push_back(documents);
        ui.sbAddFolder->click();
        dialogs.folders.push_back(albums);
        ui.bBrowseTarget->click();
        EXPECT_EQ(ui.eTarget->text(), albums);
    });
    const QString cameraFolder = QString::fromStdString(camera);
    // There are six entries: the three choices made inside `choose` all open in Pictures, then the
    // three cancelled clicks each open where that dialog was last used.
    EXPECT_EQ(chosen, (std::vector<QString>{pictures, pictures, pictures, cameraFolder, documents, albums}));
    // A later wizard starts from the same remembered folders, so they outlive the wizard that set
    // them.
    EXPECT_EQ(shownFolders(cancelled), (std::vector<QString>{cameraFolder, documents, albums}));
}

// There are four candidates and one is kept (a.jpg): a name holding CR LF and a section header, a
// FIFO named b.jpg, and a symbolic link sub/c.jpg to /dev/zero. Refusals are gathered into one
// message per add.
TEST_F(SettingsListsTest, TheListTakesOnlyRegularFilesWithKeepableNamesAndTellsOncePerAdd)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    const std::string folder = home.file("hostile");
    ForceDirectories(folder + "/sub");
    writeFile(folder + "/a.jpg", "picture");
    // Written into [Files] as it stands, this name would split across lines and put an [Image]
    // Size entry into the project file.
    writeFile(folder + "/IMG_02b\r\n[Image]\r\nSize=20000.jpg", "picture");
    ASSERT_EQ(::mkfifo((folder + "/b.jpg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/sub/c.jpg").c_str()), 0);
    // In the message, the CR and LF of the name appear as backslash-r and backslash-n, so each
    // refused file keeps to one line.
    const QString lineBreak = QStringLiteral(
        "IMG_02b\\r\\n[Image]\\r\\nSize=20000.jpg: its name holds a line break or another character that a "
        "project file cannot keep");

    ui.cbSubFolders->setChecked(true);
    dialogs.folders.push_back(QString::fromStdString(folder));
    ui.sbAddFolder->click();
    EXPECT_EQ(FileNames(*ui.iemvPrjFiles), QStringList{"a.jpg"});
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The message has one heading line plus one line per refused file. The reasons are sorted
    // before comparing, so the test does not depend on their order.
    QStringList lines = dialogs.asked[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("These files were not added to the project:"));
    lines.sort();
    EXPECT_EQ(lines, (QStringList{lineBreak, QStringLiteral("b.jpg: it is not a regular file"),
                                  QStringLiteral("c.jpg: it is not a regular file")}));

    dialogs.asked.clear();
    // Add files applies the same checks: b.jpg is refused again, while a.jpg is added a second
    // time because repeats are allowed.
    dialogs.openFiles.push_back({QString::fromStdString(folder + "/b.jpg"), QString::fromStdString(folder + "/a.jpg")});
    ui.sbAddFiles->click();
    EXPECT_EQ(FileNames(*ui.iemvPrjFiles), (QStringList{"a.jpg", "a.jpg"}));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text,
              QStringLiteral("These files were not added to the project:\nb.jpg: it is not a regular file"));
}

// The selection is built as 0, 2 and 4 through the view's selection model, so a multi-selection is
// deleted in one step.
TEST_F(SettingsListsTest, DeleteRemovesTheSelectedPicturesAfterTheQuestion)
{
    auto wizard = MakeWizard(true);
    TThumbnailView& view = *wizard->UI().iemvPrjFiles;
    for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"})
        wizard->AppendPicture(QString::fromStdString(home.file(name)));
    view.SetSelectedImage(0);
    view.selectionModel()->select(view.model()->index(2, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(view.model()->index(4, 0), QItemSelectionModel::Select);
    ASSERT_EQ(view.SelectedImages(), (QList<int>{0, 2, 4}));

    // Answering No leaves all five pictures; the question's text, caption, buttons and icon are
    // checked on that first ask.
    dialogs.answers.push_back(QMessageBox::No);
    wizard->UI().sbDeleteFiles->click();
    EXPECT_EQ(view.ImageCount(), 5);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("Are you sure you want to delete selected files from the project?"));
    EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Attention"));
    EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::Warning);

    dialogs.answers.push_back(QMessageBox::Yes);
    // With Yes, p0, p2 and p4 go, and p1 and p3 remain in their order.
    wizard->UI().sbDeleteFiles->click();
    EXPECT_EQ(FileNames(view), (QStringList{"p1.jpg", "p3.jpg"}));
}

// Removing p1 from 0, 1, 2 leaves the labels 0 and 2. The picture appended next is labelled 2, the
// list's length at that moment, so two pictures share a label.
TEST_F(SettingsListsTest, NumbersAreNotRenumberedAfterARemoval)
{
    auto wizard = MakeWizard(true);
    TThumbnailView& view = *wizard->UI().iemvPrjFiles;
    for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg"})
        wizard->AppendPicture(QString::fromStdString(home.file(name)));
    view.SetSelectedImage(1);
    dialogs.answers.push_back(QMessageBox::Yes);
    wizard->UI().sbDeleteFiles->click();
    EXPECT_EQ(TopTexts(view), (QStringList{"0", "2"}));
    wizard->AppendPicture(QString::fromStdString(home.file("p3.jpg")));
    EXPECT_EQ(TopTexts(view), (QStringList{"0", "2", "2"}));
}

// Every listed style names a cabinet the publisher can open: the list
// gives a cabinet's name without its final ".cab".
TEST_F(SettingsListsTest, StylesAreTheCabinetsNamesWithoutTheirExtension)
{
    // Upper.CAB counts even though its extension is in capitals; readme.txt, the nameless .cab and
    // the directory folder.cab are left out. The list is sorted without regard to case, which is
    // why Upper comes after my.blue. Only the final extension is removed, so my.blue keeps its
    // inner dot.
    SetStyles({"midnight", "my.blue", "DEFAULT"});
    writeFile(program + "styles/Upper.CAB", "");
    writeFile(program + "styles/readme.txt", "");
    writeFile(program + "styles/.cab", "");
    ForceDirectories(program + "styles/folder.cab");
    auto wizard = MakeWizard(true);
    QComboBox* box = wizard->UI().cbStyle;
    EXPECT_EQ(Items(box), (QStringList{"DEFAULT", "midnight", "my.blue", "Upper"}));
    for (const QString& style : Items(box))
        EXPECT_TRUE(FileExists(program + "styles/" + style.toStdString() + ".cab") ||
                    FileExists(program + "styles/" + style.toStdString() + ".CAB"))
            << style.toStdString();
    // DEFAULT.CAB is the style "default".
    EXPECT_EQ(box->currentText(), QStringLiteral("DEFAULT"));

    box->setCurrentIndex(box->findText("my.blue"));
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_NE(ProjectText().find("[Style]\r\nName=my.blue\r\n"), std::string::npos);
}

// With a program folder that does not exist, neither a styles folder nor encoding.ini is found, so
// both boxes are empty.
TEST_F(SettingsListsTest, NoStylesFolderGivesAnEmptyList)
{
    ProgramFolder = home.file("empty-program/");
    auto wizard = MakeWizard(true);
    EXPECT_EQ(wizard->UI().cbStyle->count(), 0);
    EXPECT_EQ(wizard->UI().cbEncoding->count(), 0);
}

// Only the first section named Encoding, in any case, is read; [General] and the later [encoding]
// add nothing. Comment and blank lines are skipped, names and codes are trimmed, and quotes are
// removed. Both Unicode spellings are listed, but lookup ignores case and returns the first code,
// utf-8. An empty name, an unknown one, and Later get iso-8859-1.
TEST_F(SettingsListsTest, EncodingsComeFromTheSectionWhateverItsCase)
{
    writeFile(program + "encoding.ini", "; page encodings\r\n"
                                        "[General]\r\nUnicode=wrong\r\n"
                                        "[Encoding]\r\n"
                                        "  Unicode (UTF-8) = utf-8 \r\n"
                                        "; a comment line\r\n"
                                        "\r\n"
                                        "Quoted=\"koi8-r\"\r\n"
                                        "Western (Latin1)=iso-8859-1\r\n"
                                        "unicode (utf-8)=second\r\n"
                                        "[encoding]\r\nLater=never\r\n");
    auto wizard = MakeWizard(true);
    QComboBox* box = wizard->UI().cbEncoding;
    EXPECT_EQ(Items(box), (QStringList{"Unicode (UTF-8)", "Quoted", "Western (Latin1)", "unicode (utf-8)"}));
    EXPECT_EQ(box->currentIndex(), 0);
    struct Case {
        const char* name;
        const char* code;
    };
    for (const Case& c : {Case{"Unicode (UTF-8)", "utf-8"}, Case{"UNICODE (utf-8)", "utf-8"},
                          Case{" Quoted ", "koi8-r"}, Case{"Later", "iso-8859-1"}, Case{"", "iso-8859-1"},
                          Case{"Unknown", "iso-8859-1"}})
        EXPECT_EQ(wizard->GetEncodingCode(c.name), c.code) << c.name;
}

// The file still records [Encoding], with an empty Name and the fallback code.
TEST_F(SettingsListsTest, WithoutEncodingIniTheEncodingIsEmptyAndTheCodeLatin1)
{
    std::remove((program + "encoding.ini").c_str());
    auto wizard = MakeWizard(true);
    EXPECT_EQ(wizard->UI().cbEncoding->count(), 0);
    EXPECT_EQ(wizard->UI().cbEncoding->currentText(), QString());
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_NE(ProjectText().find("[Encoding]\r\nName=\r\nCode=iso-8859-1\r\n"), std::string::npos);
}

// An "encoding.ini" far larger than any settings file is refused before it
// is read, with a message that says why; the wizard does not open.
TEST_F(SettingsListsTest, AnEncodingIniTooLargeForASettingsFileIsRefusedBeforeItIsRead)
{
    // 3 << 30 bytes is 3,221,225,472, which the message gives as 3072 MB. Under the 1 GiB
    // address-space limit, reading that file into memory could not succeed, so the refusal has to
    // come from its size alone.
    testsupport::makeSparseFile(program + "encoding.ini", 3ull << 30);
    const std::string before = CurrentProjectPath;
    dialogs.answers = {QMessageBox::No};  // the open project is asked about
    {
        const testsupport::AddressSpaceLimit limit(1ull << 30);
        window->UI().aNewPrj->trigger();
    }
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot open file " + program +
                                                   "encoding.ini. It is 3072 MB, too large for a project or "
                                                   "settings file (at most 64 MB).");
    // New is abandoned: the project path is unchanged and no settings wizard exists under the
    // window.
    EXPECT_EQ(CurrentProjectPath, before);
    EXPECT_EQ(window->findChild<TfSettings*>(), nullptr);
}

TEST_F(SettingsListsTest, EncodingNamesStopAtTheirBuffer)
{
    // 16,384 bytes hold the names, one terminator each and one at the end.
    std::string text = "[encoding]\r\n";
    // Each name is 96 n's plus a three-digit number from 100 to 262. That is 99 characters plus a
    // terminator, or 100 bytes, so the 163 names take 16,300 bytes.
    for (int i = 0; i < 163; ++i)  // 100 bytes each with its terminator
        text += std::string(96, 'n') + std::to_string(100 + i) + "=x\r\n";
    // 82 characters and a terminator make 83 bytes, bringing the total to 16,383. The final
    // terminator fills byte 16,384, so z, which would need two more bytes, is dropped.
    text += std::string(82, 'w') + "=fits\r\n";  // 83 bytes: the buffer is full
    text += "z=too late\r\n";
    writeFile(program + "encoding.ini", text);
    auto wizard = MakeWizard(true);
    QComboBox* box = wizard->UI().cbEncoding;
    ASSERT_EQ(box->count(), 164);
    EXPECT_EQ(box->itemText(163), QString(82, 'w'));
}
