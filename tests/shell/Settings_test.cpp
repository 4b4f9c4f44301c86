// The project settings wizard on the offscreen platform: its window, its
// values and defaults, the page flow with Finish, validation, and the
// project file it writes through the main window's store.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "ElIniFile.h"
#include "MakerAddresses.h"
#include "ProjectLifecycle.h"
#include "StyleList.h"
#include "ThumbnailView.h"
#include "UrlLabel.h"
#include "WizardFixture.h"

using testsupport::readFile;
using testsupport::crlfLines;
using wizardtest::WizardTest;

namespace {

using SettingsTest = WizardTest;

// Reads one key back through a fresh store with lazy writing off. The string <missing> stands for
// an absent key, and `found`, when given, is passed on to ReadString.
std::string Value(const std::string& file, const std::string& section, const std::string& name,
                  bool* found = nullptr)
{
    TElIniFile store;
    store.LazyWrite = false;
    store.SetPath(file);
    store.Load();
    return store.ReadString(section, name, "<missing>", found);
}

} // namespace

TEST_F(SettingsTest, WindowPagesAndLinkAsDesigned)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    // Minimum and maximum sizes are equal, so the window cannot be resized.
    EXPECT_EQ(wizard->size(), QSize(640, 418));
    EXPECT_EQ(wizard->minimumSize(), wizard->maximumSize());
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - Project settings."));
    EXPECT_EQ(ui.nb->count(), 4);
    EXPECT_EQ(Page(*wizard), 0);
    const QLabel* headings[] = {ui.lHeading0, ui.lHeading1, ui.lHeading2, ui.lHeading3};
    const char* texts[] = {"Gallery main parameters", "Project files", "Size alteration rules", "Image parameters"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(headings[i]->text(), QString::fromLatin1(texts[i]));
    // The last page repeats the first page's description.
    EXPECT_EQ(ui.lDescription3->text(), ui.lDescription0->text());
    EXPECT_FALSE(ui.iDecor->pixmap().isNull());
    EXPECT_FALSE(ui.iIcon1->pixmap().isNull());

    // Each number control with its range.
    struct Range {
        QSpinBox* box;
        int min, max;
    };
    // eThmb and eImg accept 0, while the row and column counts start at 1.
    for (const Range& r : {Range{ui.eRow, 1, 100}, Range{ui.eCol, 1, 100}, Range{ui.eThmb, 0, 512},
                           Range{ui.eImg, 0, 32767}}) {
        EXPECT_EQ(r.box->minimum(), r.min) << r.box->objectName().toStdString();
        EXPECT_EQ(r.box->maximum(), r.max) << r.box->objectName().toStdString();
    }
    // The picture list shows 98-pixel thumbnails and allows selecting many at once; sub-folders
    // are off until checked.
    EXPECT_EQ(ui.iemvPrjFiles->ThumbSize(), QSize(98, 98));
    EXPECT_TRUE(ui.iemvPrjFiles->MultiSelect());
    EXPECT_FALSE(ui.cbSubFolders->isChecked());

    // The maker's link: one address with the gallery credits, laid out
    // like every link of the program.
    TUrlLabel* link = ui.lbUrl;
    EXPECT_EQ(link->text(), QString::fromLatin1(kMakerWebAddress));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->BrowserState(), bsNormal);
    // Hot-tracking is magenta on click and red while tracked, underlined only while tracked; the
    // text is bold in the palette's Dark colour.
    EXPECT_EQ(link->HotTracking().ClickColor, QColor(255, 0, 255));
    EXPECT_EQ(link->HotTracking().TrackColor, QColor(255, 0, 0));
    EXPECT_EQ(link->HotTracking().Underline, utTrack);
    EXPECT_TRUE(link->font().bold());
    EXPECT_EQ(link->FontColor(), QApplication::palette().color(QPalette::Dark));
}

// A new project gets the albums folder, style default, NoTitle and NoName, the first encoding, a 4
// by 4 index, 120-pixel thumbnails and 800-pixel pictures, with both smart resize and resize on.
TEST_F(SettingsTest, NewProjectStartsWithTheDefaults)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    EXPECT_EQ(ui.eTarget->text().toStdString(), AlbumsFolder);
    EXPECT_EQ(ui.cbStyle->currentText(), QStringLiteral("default"));
    EXPECT_EQ(ui.eTitle->text(), QStringLiteral("NoTitle"));
    EXPECT_EQ(ui.eName->text(), QStringLiteral("NoName"));
    EXPECT_EQ(ui.cbEncoding->currentIndex(), 0);
    EXPECT_EQ(ui.eRow->value(), 4);
    EXPECT_EQ(ui.eCol->value(), 4);
    EXPECT_EQ(ui.eThmb->value(), 120);
    EXPECT_EQ(ui.eImg->value(), 800);
    EXPECT_TRUE(ui.cbIBig->isChecked());
    EXPECT_TRUE(ui.cbIResize->isChecked());
    EXPECT_TRUE(ui.rbW->isChecked());
    EXPECT_FALSE(ui.rbH->isChecked());
    // Smart resize on: Width and Height wait; the picture size is live.
    EXPECT_FALSE(ui.rbW->isEnabled());
    EXPECT_FALSE(ui.rbH->isEnabled());
    EXPECT_TRUE(ui.eImg->isEnabled());
    EXPECT_EQ(ui.iemvPrjFiles->ImageCount(), 0);
}

// The file of a new project with its defaults and two pictures, written
// into a store that held nothing: the exact text other versions read.
TEST_F(SettingsTest, NewProjectFileIsTheDocumentedText)
{
    // Two files are picked in one Add files dialog; the second name has a space, which is written
    // unquoted.
    auto wizard = MakeWizard(true);
    const std::string first = home.file("pictures/first.jpg");
    const std::string second = home.file("pictures/second picture.png");
    ForceDirectories(home.file("pictures"));
    testsupport::writeFile(first, "picture");
    testsupport::writeFile(second, "picture");
    dialogs.openFiles.push_back({QString::fromStdString(first), QString::fromStdString(second)});
    wizard->UI().nb->setCurrentIndex(1);
    wizard->UI().sbAddFiles->click();
    Finish(*wizard);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // The streamed message calls errors.front() only when the check fails, that is, only when the
    // list is not empty.
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();

    // The expected Name and Code come from the first row of encoding.ini, the one a new project
    // selects.
    const auto [encodingName, encodingCode] = wizardtest::FirstEncodingRow();
    // A comment header comes first, then sections in the wizard's write order, each followed by an
    // empty line. Booleans are written as true and false, and files start at key 0.
    EXPECT_EQ(ProjectText(), crlfLines({";Automatically generated file. DO NOT MODIFY!!!",
                                    "",
                                    "[General]",
                                    "TargetFolder=" + AlbumsFolder,
                                    "",
                                    "[Thumbnails]",
                                    "Size=120",
                                    "",
                                    "[Album]",
                                    "UseWidth=true",
                                    "UseHeight=false",
                                    "Big=true",
                                    "",
                                    "[Image]",
                                    "Resize=true",
                                    "Size=800",
                                    "",
                                    "[Style]",
                                    "Name=default",
                                    "",
                                    "[Index]",
                                    "Row=4",
                                    "Col=4",
                                    "",
                                    "[Gallery]",
                                    "Title=NoTitle",
                                    "Name=NoName",
                                    "",
                                    "[Encoding]",
                                    "Name=" + encodingName,
                                    "Code=" + encodingCode,
                                    "",
                                    "[Files]",
                                    "0=" + first,
                                    "1=" + second}));
    // Validation made the album folder.
    EXPECT_TRUE(DirectoryExists(AlbumsFolder));
}

// With SetStyles giving only midnight, no style is selected, so the first Finish fails validation.
TEST_F(SettingsTest, FinishMovesToTheLastPageAndARefusalStaysThere)
{
    SetStyles({"midnight"});
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    EXPECT_FALSE(ui.bPrev->isEnabled());
    EXPECT_EQ(ui.bNext2->text(), QStringLiteral("Next >"));
    // No "default" among the styles: nothing selected.
    EXPECT_EQ(ui.cbStyle->currentIndex(), -1);
    EXPECT_EQ(ui.cbStyle->currentText(), QString());

    // Next walks from page 0 to page 2; Back becomes usable from page 1, and on page 2 the button
    // turns into Finish.
    ui.bNext2->click();
    EXPECT_EQ(Page(*wizard), 1);
    EXPECT_TRUE(ui.bPrev->isEnabled());
    ui.bNext2->click();
    EXPECT_EQ(Page(*wizard), 2);
    EXPECT_EQ(ui.bNext2->text(), QStringLiteral("Finish"));

    // A refused Finish shows one error, jumps to page 3, turns the button back to Next >, keeps
    // the dialog open and writes no file.
    ui.bNext2->click();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Gallery style absent."));
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(Page(*wizard), 3);
    EXPECT_EQ(ui.bNext2->text(), QStringLiteral("Next >"));
    EXPECT_FALSE(testsupport::fileExists(CurrentProjectPath));

    // Next does nothing on the last page; Back offers Finish again.
    ui.bNext2->click();
    EXPECT_EQ(Page(*wizard), 3);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    ui.bPrev->click();
    EXPECT_EQ(Page(*wizard), 2);
    EXPECT_EQ(ui.bNext2->text(), QStringLiteral("Finish"));

    // Index 0 is midnight, the only style; the next Finish passes without a new error and closes
    // with Accepted.
    ui.cbStyle->setCurrentIndex(0);
    ui.bNext2->click();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(Value(CurrentProjectPath, "Style", "Name"), "midnight");
}

// Each case starts a fresh wizard from the defaults and breaks one value or, in the last case,
// two.
TEST_F(SettingsTest, ValidationChecksInOrder)
{
    struct Case {
        const char* what;
        std::function<void(Ui::TfSettings&)> change;
        const char* message;
    };
    // A plain file at projects/plain-file makes any folder below it impossible to create.
    const std::string fileInTheWay = home.file("projects/plain-file");
    testsupport::writeFile(fileInTheWay, "x");
    const Case cases[] = {
        {"blank folder", [](Ui::TfSettings& ui) { ui.eTarget->setText("   "); }, "Unable to create directory"},
        {"folder below a file",
         [&](Ui::TfSettings& ui) { ui.eTarget->setText(QString::fromStdString(fileInTheWay + "/album")); },
         "Could not create album folder."},
        {"style erased", [](Ui::TfSettings& ui) { ui.cbStyle->setEditText("  "); }, "Gallery style absent."},
        {"blank title", [](Ui::TfSettings& ui) { ui.eTitle->setText(" \t"); }, "Gallery header absent."},
        {"blank name", [](Ui::TfSettings& ui) { ui.eName->setText(""); }, "Gallery name absent."},
        // The first failure is the one reported.
        {"blank title and name",
         [](Ui::TfSettings& ui) {
             ui.eName->setText("");
             ui.eTitle->setText("");
         },
         "Gallery header absent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors are cleared for each case, so each case checks exactly one message.
        dialogs.errors.clear();
        auto wizard = MakeWizard(true);
        c.change(wizard->UI());
        Finish(*wizard);
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(dialogs.errors[0].toStdString(), c.message);
        // Every refusal leaves the wizard on page 3, still rejected, with no project file.
        EXPECT_EQ(Page(*wizard), 3);
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
        EXPECT_FALSE(testsupport::fileExists(CurrentProjectPath));
    }
}

// The album folder is trimmed and created with its missing parents, and the picture path loses its
// padding. The title and name keep their spaces, and zero is accepted for both sizes.
TEST_F(SettingsTest, ValuesAreWrittenAsEnteredOrTrimmedAsDocumented)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    const std::string folder = home.file("albums/deep/new one");
    ui.eTarget->setText(QString::fromStdString("  " + folder + "  "));
    ui.eTitle->setText("  Summer ");
    ui.eName->setText(" trip");
    ui.eThmb->setValue(0);
    ui.eImg->setValue(0);
    ui.cbIBig->setChecked(false);
    // With smart resize off and Height chosen, the file gets UseWidth=false and UseHeight=true.
    ui.rbH->setChecked(true);
    ui.cbIResize->setChecked(false);
    ui.eRow->setValue(100);
    ui.eCol->setValue(1);
    ui.cbEncoding->setCurrentIndex(ui.cbEncoding->findText("Cyrillic (KOI8-R)"));
    wizard->AppendPicture("  " + QString::fromStdString(home.file("a.jpg")) + " ");
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);

    EXPECT_TRUE(DirectoryExists(folder));
    const std::string file = CurrentProjectPath;
    EXPECT_EQ(Value(file, "General", "TargetFolder"), folder);
    EXPECT_EQ(Value(file, "Gallery", "Title"), "  Summer ");
    EXPECT_EQ(Value(file, "Gallery", "Name"), " trip");
    EXPECT_EQ(Value(file, "Thumbnails", "Size"), "0");
    EXPECT_EQ(Value(file, "Image", "Size"), "0");
    EXPECT_EQ(Value(file, "Album", "Big"), "false");
    EXPECT_EQ(Value(file, "Album", "UseWidth"), "false");
    EXPECT_EQ(Value(file, "Album", "UseHeight"), "true");
    EXPECT_EQ(Value(file, "Image", "Resize"), "false");
    EXPECT_EQ(Value(file, "Index", "Row"), "100");
    EXPECT_EQ(Value(file, "Index", "Col"), "1");
    // The code is looked up from the chosen name: Cyrillic (KOI8-R) gives koi8-r.
    EXPECT_EQ(Value(file, "Encoding", "Name"), "Cyrillic (KOI8-R)");
    EXPECT_EQ(Value(file, "Encoding", "Code"), "koi8-r");
    EXPECT_EQ(Value(file, "Files", "0"), home.file("a.jpg"));
}

TEST_F(SettingsTest, NoProjectPathSavesTheUnnamedProjectInTheUsersOwnSettingsFolder)
{
    // The temporary folder is every user's: a project there could be read
    // by others, or be someone else's file.
    CurrentProjectPath.clear();
    auto wizard = MakeWizard(true);
    Finish(*wizard);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(CurrentProjectPath, SettingsFolder + "default.vas");
    EXPECT_TRUE(testsupport::fileExists(SettingsFolder + "default.vas"));
    EXPECT_FALSE(testsupport::fileExists(TempFolder + "default.vas"));
}

// The folder no such folder does not exist, so writing fails. The error starts with Cannot create
// file, and the wizard stays open on page 3 with Rejected.
TEST_F(SettingsTest, AFileThatCannotBeWrittenRefusesTheClose)
{
    CurrentProjectPath = home.file("no such folder/album.vas");
    auto wizard = MakeWizard(true);
    Finish(*wizard);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot create file")) << dialogs.errors[0].toStdString();
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(Page(*wizard), 3);
    // The album folder made by validation stays.
    EXPECT_TRUE(DirectoryExists(AlbumsFolder));
}

// There are three ways out: Cancel, Escape and the window's close box. The folder is blanked
// first, which Finish would refuse, so an empty error list shows that none of them runs
// validation.
TEST_F(SettingsTest, CancelEscapeAndTheCloseBoxWriteNothing)
{
    const std::function<void(TfSettings&)> ways[] = {
        [](TfSettings& w) { w.UI().bCancel->click(); },
        [](TfSettings& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](TfSettings& w) { w.close(); },
    };
    for (const auto& close : ways) {
        auto wizard = MakeWizard(true);
        wizard->UI().eTarget->setText("");  // would fail validation
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        close(*wizard);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_FALSE(testsupport::fileExists(CurrentProjectPath));
    }
}

TEST_F(SettingsTest, EditingLoadsTheProjectFile)
{
    // The lowercase [encoding] section is read and its entry is picked by Name. The [Files] list
    // has no key 2.
    WriteProject(crlfLines({"[General]", "TargetFolder=/albums/x", "[Thumbnails]", "Size=96", "[Image]", "Resize=false",
                        "Size=640", "[Style]", "Name=MIDNIGHT", "[Index]", "Row=3", "Col=5", "[Gallery]",
                        "Title= Spaced", "Name=Holiday", "[encoding]", "Name=western (latin1)", "Code=ignored",
                        "[Files]", "0=/pics/one.jpg", "1=/pics/missing.jpg", "3=/pics/after-gap.jpg"}));
    // MakeWizard(false) opens in edit mode, so the file written above is loaded.
    auto wizard = MakeWizard(false);
    Ui::TfSettings& ui = wizard->UI();
    EXPECT_EQ(ui.eTarget->text(), QStringLiteral("/albums/x"));
    EXPECT_EQ(ui.eThmb->value(), 96);
    EXPECT_FALSE(ui.cbIResize->isChecked());
    // Resize=false disables the picture size box but keeps its loaded value.
    EXPECT_FALSE(ui.eImg->isEnabled());
    EXPECT_EQ(ui.eImg->value(), 640);
    // Names match the lists without regard to case.
    EXPECT_EQ(ui.cbStyle->currentText(), QStringLiteral("midnight"));
    EXPECT_EQ(ui.cbEncoding->currentText(), QStringLiteral("Western (Latin1)"));
    EXPECT_EQ(ui.eRow->value(), 3);
    EXPECT_EQ(ui.eCol->value(), 5);
    EXPECT_EQ(ui.eTitle->text(), QStringLiteral(" Spaced"));
    // Without Album/Big, smart resize is off and Width and Height are live.
    EXPECT_FALSE(ui.cbIBig->isChecked());
    EXPECT_TRUE(ui.rbW->isEnabled());
    EXPECT_TRUE(ui.rbW->isChecked());
    EXPECT_FALSE(ui.rbH->isChecked());
    // The list stops at the first missing number; nothing is checked.
    ASSERT_EQ(ui.iemvPrjFiles->ImageCount(), 2);
    EXPECT_EQ(ui.iemvPrjFiles->ImageFileName(1), QStringLiteral("/pics/missing.jpg"));
    EXPECT_EQ(ui.iemvPrjFiles->ImageTopText(1), QStringLiteral("1"));
    EXPECT_EQ(ui.iemvPrjFiles->ImageBottomText(1), QStringLiteral("missing.jpg"));
    EXPECT_EQ(ui.iemvPrjFiles->ImageBottomColor(1), QColor(0xD0, 0xEF, 0xEF));
}

// Names that no list entry matches, even ignoring case, leave both boxes with no selection and
// empty text.
TEST_F(SettingsTest, UnknownStyleAndEncodingLeaveTheBoxesEmpty)
{
    WriteProject(crlfLines({"[General]", "TargetFolder=" + AlbumsFolder, "[Style]", "Name=gone", "[Encoding]",
                        "Name=Klingon", "Code=tlh"}));
    auto wizard = MakeWizard(false);
    Ui::TfSettings& ui = wizard->UI();
    EXPECT_EQ(ui.cbStyle->currentIndex(), -1);
    EXPECT_EQ(ui.cbStyle->currentText(), QString());
    EXPECT_EQ(ui.cbEncoding->currentIndex(), -1);
    EXPECT_EQ(ui.cbEncoding->currentText(), QString());

    // Typing a name is no choice from the list.
    ui.cbStyle->setEditText("gone");
    Finish(*wizard);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Gallery style absent."));
    // The test goes back to page 2, picks default from the list and finishes again. The unmatched
    // encoding is written as an empty Name with the code iso-8859-1.
    ui.bPrev->click();
    ui.cbStyle->setCurrentIndex(ui.cbStyle->findText("default"));
    ui.bNext2->click();
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Value(CurrentProjectPath, "Encoding", "Name"), "");
    EXPECT_EQ(Value(CurrentProjectPath, "Encoding", "Code"), "iso-8859-1");
}

TEST_F(SettingsTest, ATypedStyleMustNameAListedOne)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    ASSERT_EQ(ui.cbStyle->currentText(), QStringLiteral("default"));
    // Selects the edit text and types over it key by key, as a user would.
    auto typeStyle = [&](const char* text) {
        ui.cbStyle->lineEdit()->selectAll();
        QTest::keyClicks(ui.cbStyle->lineEdit(), QString::fromLatin1(text));
        ASSERT_EQ(ui.cbStyle->currentText(), QString::fromLatin1(text));
    };

    // Typed over, the box still stands on "default" in its list.
    typeStyle("nosuch");
    // Typing changes the text but not the selected index, and the typed text is what validation
    // checks.
    EXPECT_EQ(ui.cbStyle->currentIndex(), ui.cbStyle->findText("default"));
    Finish(*wizard);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], QStringLiteral("Gallery style absent."));
    EXPECT_EQ(Page(*wizard), 3);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(testsupport::fileExists(CurrentProjectPath));

    // A listed name typed in capitals is that style, written as listed.
    ui.bPrev->click();
    typeStyle("MIDNIGHT");
    ui.bNext2->click();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Value(CurrentProjectPath, "Style", "Name"), "midnight");
}

// Two cabinets whose names differ only in letter case are two styles: each
// is chosen, stored and published as itself. A name matches another case
// only where no listed name matches it exactly.
TEST_F(SettingsTest, StylesWhoseNamesDifferOnlyInCaseAreEachTheirOwn)
{
    // With default plus UPPER.CAB and upper.cab, the box holds three entries. Exact matches win,
    // so upper and UPPER each stay themselves. DEFAULT and Default have no exact match and fall
    // back to default.
    SetStyles({"default"});
    const std::string styles = program + "styles/";
    testsupport::writeFile(styles + "UPPER.CAB", "");
    testsupport::writeFile(styles + "upper.cab", "");
    enum class How { Chosen, Typed, Stored };
    struct Case {
        How how;
        const char* name;
        const char* stored;
        const char* cabinet;
    };
    const Case cases[] = {
        {How::Chosen, "upper", "upper", "upper.cab"},
        {How::Chosen, "UPPER", "UPPER", "UPPER.CAB"},
        {How::Typed, "upper", "upper", "upper.cab"},
        {How::Typed, "UPPER", "UPPER", "UPPER.CAB"},
        {How::Typed, "DEFAULT", "default", "default.cab"},
        {How::Stored, "upper", "upper", "upper.cab"},
        {How::Stored, "UPPER", "UPPER", "UPPER.CAB"},
        {How::Stored, "Default", "default", "default.cab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how == How::Chosen ? "chosen " : c.how == How::Typed ? "typed " : "stored ")
                     + c.name);
        // Deleting the file first means each round reads only what its own Finish wrote.
        std::remove(CurrentProjectPath.c_str());
        if (c.how == How::Stored)
            WriteProject(crlfLines({"[General]", "TargetFolder=" + AlbumsFolder, "[Style]",
                                    std::string("Name=") + c.name}));
        // Only the stored cases open in edit mode, to load the name from the file.
        auto wizard = MakeWizard(c.how != How::Stored);
        Ui::TfSettings& ui = wizard->UI();
        ASSERT_EQ(ui.cbStyle->count(), 3);
        if (c.how == How::Chosen)
            ui.cbStyle->setCurrentIndex(ui.cbStyle->findText(QString::fromLatin1(c.name)));
        else if (c.how == How::Typed)
            ui.cbStyle->setEditText(QString::fromLatin1(c.name));
        else
            EXPECT_EQ(ui.cbStyle->currentText(), QString::fromLatin1(c.stored));
        Finish(*wizard);
        ASSERT_EQ(wizard->result(), QDialog::Accepted);
        const std::string stored = Value(CurrentProjectPath, "Style", "Name");
        EXPECT_EQ(stored, c.stored);
        // The cabinet the publishing opens for the stored name.
        EXPECT_EQ(StyleFilePath(styles, stored, ".cab"), styles + c.cabinet);
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

// When both are true, only Height is shown; when both are false, neither is; otherwise the one set
// is shown. Finish writes back exactly what is shown.
TEST_F(SettingsTest, RadioPairShowsWhatTheFileHolds)
{
    struct Case {
        const char* width;
        const char* height;
        bool widthOn, heightOn;
    };
    for (const Case& c : {Case{"true", "true", false, true}, Case{"false", "false", false, false},
                          Case{"false", "true", false, true}, Case{"true", "false", true, false}}) {
        SCOPED_TRACE(std::string(c.width) + "/" + c.height);
        WriteProject(crlfLines({"[General]", "TargetFolder=" + AlbumsFolder, "[Album]", std::string("UseWidth=") + c.width,
                            std::string("UseHeight=") + c.height}));
        auto wizard = MakeWizard(false);
        EXPECT_EQ(wizard->UI().rbW->isChecked(), c.widthOn);
        EXPECT_EQ(wizard->UI().rbH->isChecked(), c.heightOn);
        Finish(*wizard);
        ASSERT_EQ(wizard->result(), QDialog::Accepted);
        EXPECT_EQ(Value(CurrentProjectPath, "Album", "UseWidth"), c.widthOn ? "true" : "false");
        EXPECT_EQ(Value(CurrentProjectPath, "Album", "UseHeight"), c.heightOn ? "true" : "false");
    }
}

// Values outside the spin ranges land on the range ends: −5 becomes 0, 99999 becomes 32767, row 0
// becomes 1 and column 250 becomes 100.
TEST_F(SettingsTest, OutOfRangeNumbersAreShownAndWrittenAtTheRangesEnds)
{
    WriteProject(crlfLines({"[General]", "TargetFolder=" + AlbumsFolder, "[Thumbnails]", "Size=-5", "[Image]", "Size=99999", "[Index]", "Row=0", "Col=250"}));
    auto wizard = MakeWizard(false);
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_EQ(Value(CurrentProjectPath, "Thumbnails", "Size"), "0");
    EXPECT_EQ(Value(CurrentProjectPath, "Image", "Size"), "32767");
    EXPECT_EQ(Value(CurrentProjectPath, "Index", "Row"), "1");
    EXPECT_EQ(Value(CurrentProjectPath, "Index", "Col"), "100");
}

// Saving over a loaded file keeps each existing section and key where it was, Extra included.
// Missing keys join the end of their section, and missing sections follow in the wizard's order.
// [Files] is rewritten from 0, so b.jpg becomes 0 after a.jpg is deleted.
TEST_F(SettingsTest, EditingKeepsThePlacesOfTheStoresKeys)
{
    // As the main window saves a project: no Album/UseWidth, UseHeight or
    // Encoding, a key the wizard does not know, and another order.
    WriteProject(crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Gallery]", "Title=T", "Name=N",
                        "Extra=kept", "", "[Album]", "Big=true", "", "[Files]", "0=/p/a.jpg", "1=/p/b.jpg", "",
                        "[General]", "TargetFolder=" + home.file("albums/x")}));
    auto wizard = MakeWizard(false);
    // Deleting a.jpg before Finish shrinks [Files] to one entry.
    wizard->UI().iemvPrjFiles->SetSelectedImage(0);
    dialogs.answers.push_back(QMessageBox::Yes);
    wizard->UI().sbDeleteFiles->click();
    Finish(*wizard);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    // With no Encoding section in the file, Western (Latin1) and iso-8859-1 are written.
    EXPECT_EQ(ProjectText(), crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Gallery]", "Title=T",
                                    "Name=N", "Extra=kept", "", "[Album]", "Big=true", "UseWidth=true",
                                    "UseHeight=false", "", "[Files]", "0=/p/b.jpg", "", "[General]",
                                    "TargetFolder=" + home.file("albums/x"), "", "[Thumbnails]", "Size=120", "",
                                    "[Image]", "Resize=true", "Size=800", "", "[Style]", "Name=default", "",
                                    "[Index]", "Row=4", "Col=4", "", "[Encoding]", "Name=Western (Latin1)",
                                    "Code=iso-8859-1"}));
}

// Edit mode with no project file at the path falls back to the new-project defaults.
TEST_F(SettingsTest, EditingWithoutAFileShowsTheDefaults)
{
    auto wizard = MakeWizard(false);
    EXPECT_EQ(wizard->UI().eTarget->text().toStdString(), AlbumsFolder);
    EXPECT_TRUE(wizard->UI().cbIBig->isChecked());
    EXPECT_EQ(wizard->UI().iemvPrjFiles->ImageCount(), 0);
}

// Each click toggles. Turning smart resize off enables both radios, and turning it back on
// disables them. Turning resize off disables only the picture size, not the thumbnail size.
TEST_F(SettingsTest, EnablingFollowsTheCheckBoxes)
{
    auto wizard = MakeWizard(true);
    Ui::TfSettings& ui = wizard->UI();
    ui.cbIBig->click();
    EXPECT_TRUE(ui.rbW->isEnabled());
    EXPECT_TRUE(ui.rbH->isEnabled());
    ui.cbIBig->click();
    EXPECT_FALSE(ui.rbH->isEnabled());
    ui.cbIResize->click();
    EXPECT_FALSE(ui.eImg->isEnabled());
    EXPECT_TRUE(ui.eThmb->isEnabled());
    ui.cbIResize->click();
    EXPECT_TRUE(ui.eImg->isEnabled());
}

// The chosen path is taken unchanged, and a cancelled second dialog keeps it.
TEST_F(SettingsTest, BrowseTakesTheChosenFolderAsItComes)
{
    auto wizard = MakeWizard(true);
    dialogs.folders.push_back("/media/photos/albums");
    wizard->UI().bBrowseTarget->click();
    EXPECT_EQ(wizard->UI().eTarget->text(), QStringLiteral("/media/photos/albums"));
    wizard->UI().bBrowseTarget->click();  // cancelled
    EXPECT_EQ(wizard->UI().eTarget->text(), QStringLiteral("/media/photos/albums"));
}

// The window's New and Settings run this wizard modally and load what it
// wrote.
TEST_F(SettingsTest, NewAndSettingsOfTheWindowRunTheWizard)
{
    // The window's actions return only after the modal wizard closes, so the action is armed
    // first. A 10 ms timer polls for the active modal widget; once that is a TfSettings, the timer
    // stops, schedules its own deletion and acts.
    auto whenShown = [](std::function<void(TfSettings&)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            if (auto* wizard = qobject_cast<TfSettings*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                act(*wizard);
            }
        });
        poll->start(10);
    };

    bool wasNew = false;
    // The first run is a new project, as FNewProject shows.
    whenShown([&](TfSettings& wizard) {
        wasNew = wizard.FNewProject;
        wizard.UI().eTitle->setText("Made in the wizard");
        Finish(wizard);
    });
    ASSERT_TRUE(window->Lifecycle().NewProject());
    EXPECT_TRUE(wasNew);
    // FProperties now holds the title typed in the wizard, and the project file exists.
    EXPECT_EQ(window->FProperties.GalleryTitle, "Made in the wizard");
    EXPECT_TRUE(testsupport::fileExists(CurrentProjectPath));

    QString shownTitle;
    // Settings opens in edit mode and shows the title the first wizard wrote.
    whenShown([&](TfSettings& wizard) {
        wasNew = wizard.FNewProject;
        shownTitle = wizard.UI().eTitle->text();
        wizard.UI().eName->setText("Renamed");
        Finish(wizard);
    });
    window->Lifecycle().aSettingsExecute();
    EXPECT_FALSE(wasNew);
    EXPECT_EQ(shownTitle, QStringLiteral("Made in the wizard"));
    EXPECT_EQ(window->FProperties.GalleryName, "Renamed");

    // A cancelled edit leaves the properties as they were and raises no error.
    whenShown([](TfSettings& wizard) { wizard.UI().bCancel->click(); });
    window->Lifecycle().aSettingsExecute();
    EXPECT_EQ(window->FProperties.GalleryName, "Renamed");
    EXPECT_TRUE(dialogs.errors.empty());
}
