// Interface languages: the language files beside the program and their
// descriptions, the program settings dialog that lists them and stores a
// choice, and the program started in Russian.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "AppFolders.h"
#include "ElIniFile.h"
#include "Localizer.h"
#include "MakerAddresses.h"
#include "PictureFilter.h"
#include "PrjConst.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "UrlLabel.h"
#include "ui_uAbout.h"
#include "ui_uMain.h"
#include "ui_uProgrSett.h"
#include "ui_uSet.h"
#include "uAbout.h"
#include "uMain.h"
#include "uProgrSett.h"
#include "uSet.h"
#include "uTransNag.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using shelltest::StandInDesktopHandler;
using shelltest::WhenModal;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The Russian language file beside the built program; tests copy its bytes into the scratch
// program folder, so a file found there loads as a real translation.
const char* const kRussianFile = VA_PROGRAM_FOLDER "/va.rus";

// Paths are built as UTF-8 std::string by the test helpers, while the localizer and the widgets
// take QString.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Reads the stored language choice through the shell test support; tests compare it with the codes
// the settings dialog writes, "RUS" for Russian and "EXE" for the built-in English.
QVariant StoredValue()
{
    return shelltest::LanguageValue();
}

// Sets the stored choice before Localizer().Start() or before a dialog is built, so the run begins
// as if the user had chosen earlier.
void Store(const QString& value)
{
    shelltest::SetLanguageValue(value);
}

// The display names of a combo box's items.
QStringList Items(const QComboBox& combo)
{
    // Collects the combo box's items in list order, so a test can compare the whole list and its
    // order in one check.
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Each test gets a scratch home, scripted dialogs that record what would be asked, and a folder
// "program/" holding a small script named va. The shared localizer is pointed at that script, so
// language files are looked for in that folder.
class LanguagesTest : public ::testing::Test {
protected:
    LanguagesTest()
    {
        // The folder name ends with a slash, so file names are appended directly, as in folder +
        // "va.rus".
        folder = home.file("program/");
        QDir().mkpath(Q(folder));
        writeFile(folder + "va", "#!/bin/sh\n");
        // Localizer() is shared by all tests; every later GetLanguages and Start in the test reads
        // this folder until the destructor clears it.
        Localizer().SetProgramFile(Q(folder + "va"));
    }

    ~LanguagesTest() override
    {
        // The program's texts go back to English for the next test.
        shelltest::SetLanguageValue(QVariant());
        // The stored value is cleared first, so this Start falls back to the built-in English
        // texts. Only then is the program file unset, so no later fixture sees this scratch
        // folder.
        Localizer().Start();
        Localizer().SetProgramFile(QString());
    }

    // Writes the given bytes under the given name in the program folder; an empty string gives an
    // empty file.
    void AddFile(const std::string& name, const std::string& bytes) { writeFile(folder + name, bytes); }

    // Declared first, so the home exists before the constructor builds the folder path inside it.
    // The destructor body runs before the members go, so the localizer is reset while the scratch
    // home still exists.
    ScratchHome home;
    ScriptedDialogs dialogs;
    std::string folder;
};

} // namespace

TEST_F(LanguagesTest, WithoutLanguageFilesOnlyTheBuiltInEnglishIsListedAndSelected)
{
    // Only the script is in the folder, so the dialog lists one entry: the built-in English, with
    // an empty file name and locale en_US, and it is selected.
    TfPrgSet dialog(nullptr, nullptr);
    EXPECT_EQ(Items(*dialog.UI().cbLang), QStringList{QStringLiteral("English")});
    EXPECT_EQ(dialog.UI().cbLang->currentIndex(), 0);
    ASSERT_EQ(dialog.Languages().size(), 1u);
    EXPECT_TRUE(dialog.Languages()[0].FileName.isEmpty());
    EXPECT_EQ(dialog.Languages()[0].LocaleId, QStringLiteral("en_US"));
}

// One valid translation is placed among decoys. Only va.rus may be listed, after English.
TEST_F(LanguagesTest, OnlyFilesNamedLikeTheProgramThatLoadAsTranslationsAreListed)
{
    const std::string russian = readFile(kRussianFile);
    ASSERT_FALSE(russian.empty());
    AddFile("va.rus", russian);
    // Left out by their last extension, whatever they hold.
    for (const char* name : {"va.bak", "va.BAK", "va.rus.exe", "va.ntv", "va.~ex"})
        AddFile(name, russian);
    // Left out: not a translation, named after another program, a folder.
    AddFile("va.txt", "not a translation");
    // An empty file under a name that has the program's base name.
    AddFile("va.ini", "");
    // Real translation content, but the base name belongs to another program.
    AddFile("album.rus", russian);
    // A folder whose name looks like a language file.
    QDir().mkpath(Q(folder + "va.dir"));

    std::vector<TLanguage> list;
    // Returns true when the folder could be read. English comes first with an empty FileName, and
    // each found language carries its full path.
    ASSERT_TRUE(Localizer().GetLanguages(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].DisplayName, QStringLiteral("English"));
    EXPECT_TRUE(list[0].FileName.isEmpty());
    EXPECT_EQ(list[1].DisplayName, QStringLiteral("Русский"));
    EXPECT_EQ(list[1].LocaleId, QStringLiteral("ru_RU"));
    EXPECT_EQ(list[1].FileName, Q(folder + "va.rus"));

    // The dialog shows the same list in the same order and, with no stored choice, selects
    // English.
    TfPrgSet dialog(nullptr, nullptr);
    EXPECT_EQ(Items(*dialog.UI().cbLang), (QStringList{QStringLiteral("English"), QStringLiteral("Русский")}));
    EXPECT_EQ(dialog.UI().cbLang->currentIndex(), 0);
}

TEST_F(LanguagesTest, WithoutTheProgramsFolderTheListStaysEmpty)
{
    // Points at a folder that does not exist.
    Localizer().SetProgramFile(Q(home.file("gone/va")));
    // Starts with one entry, to show that a failed GetLanguages clears the list it was given
    // instead of leaving old entries behind.
    std::vector<TLanguage> list{TLanguage{}};
    EXPECT_FALSE(Localizer().GetLanguages(list));
    EXPECT_TRUE(list.empty());
    // With no items at all the combo box reports index -1, not 0.
    TfPrgSet dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.UI().cbLang->count(), 0);
    EXPECT_EQ(dialog.UI().cbLang->currentIndex(), -1);
}

// Two files, va.rus and va.ru2, both load as ru_RU. With "RUS" stored, the combo holds English and
// both Russian entries, and index 2 is selected, the later entry of that locale.
TEST_F(LanguagesTest, TheRunningLanguageIsSelectedTheLastOfOneLocale)
{
    const std::string russian = readFile(kRussianFile);
    AddFile("va.rus", russian);
    AddFile("va.ru2", russian);
    Store(QStringLiteral("RUS"));
    ASSERT_TRUE(Localizer().Start());
    EXPECT_EQ(Localizer().CurrentLanguage().LocaleId, QStringLiteral("ru_RU"));
    TfPrgSet dialog(nullptr, nullptr);
    ASSERT_EQ(dialog.UI().cbLang->count(), 3);
    EXPECT_EQ(dialog.UI().cbLang->currentIndex(), 2);
}

// The dialog is opened through the main window's action, so it starts from the window's options:
// rename off, clear folder on.
TEST_F(LanguagesTest, AChoiceIsStoredAtOnceWithTheRestartNoticeAndCancelKeepsTheOptions)
{
    AddFile("va.rus", readFile(kRussianFile));
    TVanteloAlbum window;
    window.FRenameFiles = false;
    window.FClearFolder = true;
    bool shown = false;
    WhenModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TfPrgSet*>(widget);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        Ui::TfPrgSet& ui = dialog->UI();
        EXPECT_FALSE(ui.cbRename->isChecked());
        EXPECT_TRUE(ui.cbClearTrgDir->isChecked());
        ui.cbRename->click();
        ui.cbClearTrgDir->click();
        // The language box is on the second tab; switching to it puts the combo box on screen
        // before it takes the focus.
        ui.pc->setCurrentIndex(1);
        ui.cbLang->setFocus();
        // The key press changes the language the way a user would. That change alone stores "RUS"
        // and shows the restart notice once, before any button is pressed.
        QTest::keyClick(ui.cbLang, Qt::Key_Down);
        EXPECT_EQ(ui.cbLang->currentIndex(), 1);
        EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("RUS")));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("You should restart application to apply changes"));
        EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Attention"));
        EXPECT_EQ(dialogs.asked[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(dialogs.asked[0].icon, QMessageBox::Warning);
        // Cancel drops both check box changes, but the language stays stored, as the checks after
        // the dialog closes show.
        ui.bCancel->click();
    });
    // The callback given to WhenModal runs against the dialog this action opens, and the callback
    // closes it with Cancel.
    window.UI().aProgSet->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window.FRenameFiles);
    EXPECT_TRUE(window.FClearFolder);
    EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("RUS")));
    // The running program keeps its texts until the next start.
    EXPECT_EQ(window.UI().aHelp->text(), QStringLiteral("Help"));
    EXPECT_TRUE(dialogs.errors.empty());
}

// Starting from a stored "RUS", going back to English stores "EXE", the code for the built-in
// language.
TEST_F(LanguagesTest, ChoosingTheBuiltInLanguageWritesEXE)
{
    AddFile("va.rus", readFile(kRussianFile));
    Store(QStringLiteral("RUS"));
    TfPrgSet dialog(nullptr, nullptr);
    dialog.show();
    // Only moves the selection to Russian. The single notice counted at the end comes from the key
    // press back to English.
    dialog.UI().cbLang->setCurrentIndex(1);
    QTest::keyClick(dialog.UI().cbLang, Qt::Key_Up);
    EXPECT_EQ(dialog.UI().cbLang->currentIndex(), 0);
    EXPECT_EQ(StoredValue(), QVariant(QStringLiteral("EXE")));
    EXPECT_EQ(dialogs.asked.size(), 1u);
}

// Checks the dialog's design size, title, tabs and buttons in English. It also checks that Help
// opens the English help page under ProgramFolder and that Ok hands a changed option back to the
// window.
TEST_F(LanguagesTest, OkTakesTheOptionsAndHelpIsTheWindowsHelpAction)
{
    TVanteloAlbum window;
    // ProgramFolder is a global. It is saved, pointed at the built program's folder so the help
    // path is known, and put back at the end.
    const std::string savedProgramFolder = ProgramFolder;
    ProgramFolder = VA_PROGRAM_FOLDER "/";
    WhenModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<TfPrgSet*>(widget);
        ASSERT_NE(dialog, nullptr);
        Ui::TfPrgSet& ui = dialog->UI();
        EXPECT_EQ(dialog->size(), QSize(464, 344));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - Settings"));
        EXPECT_EQ(ui.pc->currentIndex(), 0);
        EXPECT_EQ(ui.pc->tabText(0), QStringLiteral("Program settings"));
        EXPECT_EQ(ui.pc->tabText(1), QStringLiteral("Interface"));
        EXPECT_EQ(ui.bOk->text(), QStringLiteral("Ok"));
        EXPECT_EQ(ui.bCancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(ui.bHelp->text(), QStringLiteral("Help"));
        EXPECT_EQ(ui.ulSite->URL(), QString::fromLatin1(kMakerWebAddress));
        EXPECT_TRUE(ui.ulSite->font().bold());

        // Records the arguments of the open request; here one argument, ProgramFolder +
        // "help/eng/index.html".
        StandInDesktopHandler handler;
        ui.bHelp->click();
        EXPECT_EQ(handler.Arguments(), std::vector<std::string>{ProgramFolder + "help/eng/index.html"});
        ui.cbRename->click();
        // Ok applies the changes: cbRename was off, so FRenameFiles becomes true, while
        // FClearFolder stays false.
        ui.bOk->click();
    });
    window.UI().aProgSet->trigger();
    EXPECT_TRUE(window.FRenameFiles);
    EXPECT_FALSE(window.FClearFolder);

    // Escape cancels.
    WhenModal([&](QWidget* widget) {
        // Checks clear folder, which was off after Ok; Escape must drop this, leaving FClearFolder
        // false.
        qobject_cast<TfPrgSet*>(widget)->UI().cbClearTrgDir->click();
        QTest::keyClick(widget, Qt::Key_Escape);
    });
    window.UI().aProgSet->trigger();
    EXPECT_FALSE(window.FClearFolder);
    ProgramFolder = savedProgramFolder;
    EXPECT_TRUE(dialogs.errors.empty());
}

// Uses the built program's folder with "RUS" stored, so Start loads the real Russian file.
// Everything built afterwards, windows, dialogs, file filters and messages, must come up in
// Russian.
TEST_F(LanguagesTest, StartedInRussianTheWindowsMenusAndMessagesAreRussian)
{
    Localizer().SetProgramFile(QStringLiteral(VA_PROGRAM_FOLDER "/va"));
    Store(QStringLiteral("RUS"));
    ASSERT_TRUE(Localizer().Start());
    EXPECT_EQ(Localizer().CurrentLanguage().DisplayName, QStringLiteral("Русский"));

    TVanteloAlbum window;
    QStringList menus;
    // The menu bar's top-level actions carry the menu titles, in menu order.
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Проект"), QStringLiteral("Настройки"), QStringLiteral("Справка")}));
    Ui::TVanteloAlbum& ui = window.UI();
    EXPECT_EQ(ui.aOpenPrj->text(), QStringLiteral("Открыть..."));
    EXPECT_EQ(ui.aHelp->text(), QStringLiteral("Справка"));
    EXPECT_EQ(ui.aMoveUp->text(), QStringLiteral("Переместить вперёд"));
    EXPECT_EQ(ui.bAdd2Prj->text(), QStringLiteral("Добавить в проект"));
    // The message table, looked up at each use.
    EXPECT_EQ(SGalleryStyleAbsent(), "Не выбран стиль галереи.");
    EXPECT_EQ(SRotateHint(), "Поверните изображение, чтобы оно стояло правильно.  Это изменит исходный файл.");

    // The file dialogs' filters; the masks stay as they are.
    ui.aOpenPrj->trigger();
    ui.aAddFiles->trigger();
    ASSERT_EQ(dialogs.filters.size(), 2u);
    EXPECT_EQ(dialogs.filters[0], QStringLiteral("Проекты VAS (*.vas)"));
    EXPECT_TRUE(dialogs.filters[1].startsWith(QStringLiteral("Все изображения (*.tif *.tiff ")))
        << dialogs.filters[1].toStdString();
    // From the first "(" on, the translated filter must equal the untranslated
    // PictureOpenFilter(), so only the description before the masks changes.
    EXPECT_EQ(dialogs.filters[1].mid(dialogs.filters[1].indexOf(QLatin1Char('('))),
              PictureOpenFilter().mid(PictureOpenFilter().indexOf(QLatin1Char('('))));

    // A question of the window, in Russian.
    window.elifPrj().WriteString("Files", "0", home.file("gone.jpg"));
    dialogs.answers.push_back(QMessageBox::No);
    window.ReadProjectFileList();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("Файл, используемый в проекте, не существует.\r\n"
                                                    "Удалить ссылку на этот файл?"));
    EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Внимание!"));
    // Qt's own texts of the boxes' buttons, where the system has them.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm"))) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // Built after Start, so its texts come from the Russian file, and the combo box shows the
    // running language.
    TfPrgSet settings(&window, ui.aHelp);
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - Настройки"));
    EXPECT_EQ(settings.UI().pc->tabText(0), QStringLiteral("Настройки программы"));
    EXPECT_EQ(settings.UI().bHelp->text(), QStringLiteral("Справка"));
    EXPECT_EQ(settings.UI().cbLang->currentText(), QStringLiteral("Русский"));
    TfAbout about(&window);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - О программе."));
    EXPECT_EQ(about.UI().bOk->text(), QStringLiteral("&ОК"));
    TfSettings wizard(&window);
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - Настройки проекта."));
    EXPECT_EQ(wizard.UI().bNext2->text(), QStringLiteral("Далее >"));
    EXPECT_EQ(wizard.UI().bCancel->text(), QStringLiteral("Отмена"));

    // The settings store's refusals.
    try {
        window.elifPrj().WriteString("Files", "", "v");
        ADD_FAILURE() << "written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Не удалось сохранить значение с именем \"\" в разделе [Files]: имя значения не может быть пустым");
    }
}

namespace {

// The texts of a window laid out at fixed places that do not fit their
// widgets: a line wider than its label or button, a wrapped text taller
// than its label.
std::vector<std::string> ClippedTexts(QWidget& window)
{
    // Polishing applies style and font first, so size hints and font metrics measure what will be
    // painted.
    window.ensurePolished();
    std::vector<std::string> clipped;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        widget->ensurePolished();
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
            // A wrapped label is measured by the height it needs at its own width. A label that
            // needs three lines of 15 pixels fails if it is less than 45 high. An unwrapped label
            // is measured by the width of its size hint.
            fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                     : label->sizeHint().width() <= label->width();
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            text = static_cast<QAbstractButton*>(widget)->text();
            // The size hint of a check box or radio button includes its indicator, so comparing
            // widths is enough.
            fits = widget->sizeHint().width() <= widget->width();
        } else if (auto* tool = qobject_cast<QToolButton*>(widget);
                   tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            // Icon-only tool buttons draw no text, so there is nothing to clip.
            continue;
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Push and tool buttons ask for more than their text needs; the
            // text, its icon and a small margin must fit.
            text = button->text();
            QString shown = text;
            // '&' marks a mnemonic and is not drawn, so it takes no width.
            shown.remove(QLatin1Char('&'));
            // An icon 16 wide adds 16 + 4 = 20. With text 50 wide the button needs 50 + 20 + 8 =
            // 78 or more.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            fits = button->fontMetrics().horizontalAdvance(shown) + icon + 8 <= button->width();
        } else {
            continue;
        }
        // Empty texts never count. Each entry reads "objectName: text", so a failure names the
        // widget.
        if (!text.isEmpty() && !fits)
            clipped.push_back((widget->objectName() + QStringLiteral(": ") + text).toStdString());
    }
    return clipped;
}

} // namespace

// For English ("EXE") and Russian ("RUS") in turn, Start reloads the texts and every window is
// built afresh, so each one picks up the language just started.
TEST_F(LanguagesTest, TheDialogsTextsFitTheirPlacesInEnglishAndInRussian)
{
    Localizer().SetProgramFile(QStringLiteral(VA_PROGRAM_FOLDER "/va"));
    for (const char* language : {"EXE", "RUS"}) {
        SCOPED_TRACE(language);
        Store(QString::fromLatin1(language));
        Localizer().Start();
        TVanteloAlbum window;
        // Only the main window is shown; the dialogs are measured at their designed geometry.
        window.show();
        EXPECT_EQ(ClippedTexts(window), std::vector<std::string>());
        TfAbout about(&window);
        EXPECT_EQ(ClippedTexts(about), std::vector<std::string>());
        TfPrgSet settings(&window, window.UI().aHelp);
        EXPECT_EQ(ClippedTexts(settings), std::vector<std::string>());
        TfSettings wizard(&window);
        EXPECT_EQ(ClippedTexts(wizard), std::vector<std::string>());
        TfTransNag splash;
        EXPECT_EQ(ClippedTexts(splash), std::vector<std::string>());
    }
}
