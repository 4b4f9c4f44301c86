// The about box with the version of the program file, the version text of
// the feedback mail, and the help and feedback of the Help menu, handed to
// a stand-in for the desktop's handler.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <cstring>
#include <elf.h>
#include <memory>

#include "AppFolders.h"
#include "Localizer.h"
#include "MakerAddresses.h"
#include "ShellTestSupport.h"
#include "UrlLabel.h"
#include "VersionInfo.h"
#include "ui_uAbout.h"
#include "ui_uMain.h"
#include "uAbout.h"
#include "uMain.h"

using shelltest::ScratchHome;
using shelltest::ScriptedDialogs;
using shelltest::SetLanguageValue;
using shelltest::StandInDesktopHandler;
using shelltest::WhenModal;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A program file copied under another name, runnable as the original.
void CopyProgram(const std::string& from, const std::string& to)
{
    writeFile(to, readFile(from));
    // setPermissions replaces the whole mode, so the copy can be read, written and run by its
    // owner alone.
    QFile::setPermissions(QString::fromStdString(to), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each test gets a scratch home and scripted dialogs. ProgramFolder is global and some tests
// assign it, so TearDown puts back the value saved when the fixture was built.
class AboutTest : public ::testing::Test {
protected:
    // A folder with the program file "va" of the given version.
    std::string ProgramFolderWith(const char* probe, const std::string& name = "va")
    {
        // The counter gives each call its own folder (program1/, program2/, ...). The trailing
        // slash lets callers append a file name directly.
        const std::string folder = home.file("program" + std::to_string(++folders) + "/");
        QDir().mkpath(Q(folder));
        CopyProgram(probe, folder + name);
        return folder;
    }

    std::unique_ptr<TVanteloAlbum> MakeWindow() { return std::make_unique<TVanteloAlbum>(); }

    void TearDown() override { ProgramFolder = savedProgramFolder; }

    ScratchHome home;
    ScriptedDialogs dialogs;
    int folders = 0;
    const std::string savedProgramFolder = ProgramFolder;
};

} // namespace

TEST_F(AboutTest, VersionRecordsGiveTheAboutLineAndTheMailText)
{
    struct Row {
        const char* probe;
        TFileVersion version;
        const char* line;
        const char* text;
    };
    // The probes are program files with known version records. A third number of 0 gives no beta
    // part: {1,5,0,120} gives "v1.5", while {2,0,3,7} gives "v2.0 beta 3". In the mail text,
    // spaces become %20.
    const Row rows[] = {
        {VA_PROBE_1_5_0_120, {1, 5, 0, 120}, "Vantelo Ridud Udoruv v1.5", "v1.5%20build%20120"},
        {VA_PROBE_2_0_3_7, {2, 0, 3, 7}, "Vantelo Ridud Udoruv v2.0 beta 3", "v2.0%20beta%203%20build%207"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string folder = ProgramFolderWith(row.probe);
        const auto version = ReadFileVersion(Q(folder + "va"));
        ASSERT_TRUE(version.has_value());
        EXPECT_EQ(version->Major, row.version.Major);
        EXPECT_EQ(version->Minor, row.version.Minor);
        EXPECT_EQ(version->Third, row.version.Third);
        EXPECT_EQ(version->Build, row.version.Build);
        // GetVersionText takes a folder and reads the file named "va" in it.
        EXPECT_EQ(GetVersionText(folder), row.text);
        TfAbout about(nullptr);
        // ShowVersionOf reads the path it is given, whatever the file's name.
        about.ShowVersionOf(Q(folder + "va"));
        EXPECT_EQ(about.UI().lVersion->text(), QString::fromLatin1(row.line));
    }
}

TEST_F(AboutTest, ARenamedProgramFileKeepsItsAboutLineButTheMailGetsNoVersion)
{
    // Under the name "album" there is no "va" in the folder, so the mail text gets nothing, while
    // the about box still reads the renamed file.
    const std::string folder = ProgramFolderWith(VA_PROBE_1_5_0_120, "album");
    EXPECT_EQ(GetVersionText(folder), "");
    TfAbout about(nullptr);
    about.ShowVersionOf(Q(folder + "album"));
    EXPECT_EQ(about.UI().lVersion->text(), QStringLiteral("Vantelo Ridud Udoruv v1.5"));

    auto window = MakeWindow();
    // The email action reads ProgramFolder when it is triggered, so setting it after the window
    // exists is enough.
    ProgramFolder = folder;
    StandInDesktopHandler handler;
    window->UI().aEmail->trigger();
    // With no version text, the subject has two %20 in a row where the version would stand.
    EXPECT_EQ(handler.Arguments(), std::vector<std::string>{
                                       "mailto:support@vantelo-album.example.org?Subject=Vantelo%20Album%20%20-%20"
                                       "Suggestion&Body=Hello%20Vantelo%20Album%20developers,"});
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(AboutTest, FeedbackHandsTheMailLinkWithTheVersionToTheDesktopsHandler)
{
    auto window = MakeWindow();
    // The beta version's text goes into the subject, already encoded with %20.
    ProgramFolder = ProgramFolderWith(VA_PROBE_2_0_3_7);
    StandInDesktopHandler handler;
    window->UI().aEmail->trigger();
    EXPECT_EQ(handler.Arguments(),
              std::vector<std::string>{"mailto:support@vantelo-album.example.org?Subject=Vantelo%20Album%20v2.0%20beta%"
                                       "203%20build%207%20-%20Suggestion&Body=Hello%20Vantelo%20Album%20developers,"});
}

TEST_F(AboutTest, TheProgramCarriesTheVersionOfTheBuild)
{
    QStringList parts = QString::fromLatin1(VA_PROJECT_VERSION).split(QLatin1Char('.'));
    // Missing parts are padded with 0s, so "2.1" is compared as 2, 1, 0, 0.
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    const auto version = ReadFileVersion(QStringLiteral(VA_PROGRAM_FOLDER "/va"));
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->Major, parts[0].toInt());
    EXPECT_EQ(version->Minor, parts[1].toInt());
    EXPECT_EQ(version->Third, parts[2].toInt());
    EXPECT_EQ(version->Build, parts[3].toInt());
}

TEST_F(AboutTest, FilesWithoutASoundVersionRecordGiveNone)
{
    const std::string probe = readFile(VA_PROBE_1_5_0_120);
    ASSERT_GT(probe.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    // The probe's real header is copied so that each broken case changes one field of a header
    // that is otherwise valid.
    std::memcpy(&header, probe.data(), sizeof(header));

    // The result is the whole probe with only its header replaced by the changed copy.
    auto patched = [&](auto change) {
        Elf64_Ehdr h = header;
        change(h);
        std::string bytes = probe;
        std::memcpy(bytes.data(), &h, sizeof(h));
        return bytes;
    };
    struct Row {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        {"a text file", "#!/bin/sh\nexit 0\n"},
        {"an empty file", ""},
        {"only the file header", probe.substr(0, sizeof(Elf64_Ehdr))},
        {"the first half", probe.substr(0, probe.size() / 2)},
        {"section headers beyond the end", patched([](Elf64_Ehdr& h) { h.e_shoff = ~Elf64_Off(0) - 16; })},
        {"too many section headers", patched([](Elf64_Ehdr& h) { h.e_shnum = 0xFFFF; })},
        {"a name table that is not there", patched([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; })},
        {"another byte order", [&] {
             std::string bytes = probe;
             // The file says big-endian while its data stays little-endian.
             bytes[EI_DATA] = ELFDATA2MSB;
             return bytes;
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = home.file("broken");
        writeFile(file, row.bytes);
        EXPECT_FALSE(ReadFileVersion(Q(file)).has_value());
    }
    EXPECT_FALSE(ReadFileVersion(Q(home.file("missing"))).has_value());
    // This test program has no record: the about box keeps its design line.
    EXPECT_FALSE(ReadFileVersion(QCoreApplication::applicationFilePath()).has_value());
    TfAbout about(nullptr);
    EXPECT_EQ(about.UI().lVersion->text(), QStringLiteral("Vantelo Ridud Udoruv v0.5"));
}

TEST_F(AboutTest, TheBoxShowsTheMakersLinksAndOkClosesItByEnterAndEscape)
{
    auto window = MakeWindow();
    bool shown = false;
    // The callback is registered before the trigger, because exec blocks until the dialog closes.
    // It runs once the box is modal.
    WhenModal([&](QWidget* dialog) {
        auto* about = qobject_cast<TfAbout*>(dialog);
        ASSERT_NE(about, nullptr);
        shown = true;
        Ui::TfAbout& ui = about->UI();
        EXPECT_EQ(about->size(), QSize(434, 377));
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Vantelo Ridud Udoruv - About."));
        EXPECT_EQ(ui.ulWeb->text(), QString::fromLatin1(kMakerWebAddress));
        // The web link has no URL set, yet a click still hands its text to the handler.
        EXPECT_TRUE(ui.ulWeb->URL().isEmpty());
        EXPECT_EQ(ui.ulEmail->text(), QString::fromLatin1(kSupportMailAddress));
        EXPECT_EQ(ui.ulEmail->URL(), QStringLiteral("mailto:") + QString::fromLatin1(kSupportMailAddress));
        EXPECT_EQ(ui.bOk->text(), QStringLiteral("&Ok"));
        EXPECT_TRUE(ui.bOk->isDefault());
        EXPECT_TRUE(ui.bOk->font().bold());
        EXPECT_TRUE(ui.lVersion->font().bold());
        EXPECT_EQ(ui.lVersion->pos(), QPoint(96, 96));
        EXPECT_EQ(ui.lwarn->geometry(), QRect(96, 186, 321, 87));
        EXPECT_EQ(ui.bOk->geometry(), QRect(328, 343, 97, 25));
        EXPECT_EQ(about->focusWidget(), ui.bOk);

        StandInDesktopHandler handler;
        QTest::mouseClick(ui.ulWeb, Qt::LeftButton);
        EXPECT_EQ(handler.Arguments(), std::vector<std::string>{kMakerWebAddress});
        StandInDesktopHandler mail;
        QTest::mouseClick(ui.ulEmail, Qt::LeftButton);
        EXPECT_EQ(mail.Arguments(), std::vector<std::string>{std::string("mailto:") + kSupportMailAddress});
        // Escape closes the box so that the trigger below returns.
        QTest::keyClick(about, Qt::Key_Escape);
    });
    window->UI().aAbout->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.errors.empty());

    // Escape and Enter both press "Ok", which answers OK.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Built directly with the window as parent, so exec's result can be checked for each key.
        TfAbout about(window.get());
        WhenModal([&](QWidget* dialog) { QTest::keyClick(dialog, key); });
        EXPECT_EQ(about.exec(), QDialog::Accepted) << key;
    }
}

TEST_F(AboutTest, HelpOpensTheRussianPagesOnlyForExactlyRUS)
{
    auto window = MakeWindow();
    // The build's own program folder, so fileExists checks the help pages that really exist.
    ProgramFolder = VA_PROGRAM_FOLDER "/";
    struct Row {
        QVariant value;
        const char* pages;
    };
    // Only the exact text "RUS" picks Russian. Lower case, other text and an empty value all give
    // English.
    const Row rows[] = {
        {QStringLiteral("RUS"), "help/rus/index.html"},
        {QStringLiteral("rus"), "help/eng/index.html"},
        {QStringLiteral("EXE"), "help/eng/index.html"},
        {QVariant(), "help/eng/index.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.toString().toStdString());
        SetLanguageValue(row.value);
        StandInDesktopHandler handler;
        window->UI().aHelp->trigger();
        const std::string expected = ProgramFolder + row.pages;
        EXPECT_EQ(handler.Arguments(), std::vector<std::string>{expected});
        EXPECT_TRUE(fileExists(expected));
    }
    // No key at all: the English pages.
    QFile::remove(QSettings(QString::fromLatin1(TKLocUtils::kOrganization),
                            QString::fromLatin1(TKLocUtils::kApplication))
                      .fileName());
    StandInDesktopHandler handler;
    window->UI().aHelp->trigger();
    EXPECT_EQ(handler.Arguments(), std::vector<std::string>{ProgramFolder + "help/eng/index.html"});
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(AboutTest, ALanguageValueThatIsNotOneTextStopsHelpWithTheStoresError)
{
    auto window = MakeWindow();
    ProgramFolder = VA_PROGRAM_FOLDER "/";
    // A list, a point and bytes are all the wrong type, even bytes that spell the right text.
    for (const QVariant& value : {QVariant(QStringList{QStringLiteral("RUS"), QStringLiteral("ENG")}), QVariant(QPoint(1, 2)),
                                  QVariant(QByteArray("RUS"))}) {
        SCOPED_TRACE(value.typeName());
        dialogs.errors.clear();
        SetLanguageValue(value);
        StandInDesktopHandler handler;
        window->UI().aHelp->trigger();
        // The store's error reaches the user as an error dialog.
        EXPECT_EQ(dialogs.errors, std::vector<QString>{QStringLiteral("Invalid data type for 'LocalizerExt'")});
        // The handler receives no arguments, so no page was opened.
        EXPECT_TRUE(handler.Arguments(1, 300).empty());
    }
    // The value is cleared so that the last bad type does not stay in the store.
    SetLanguageValue(QVariant());
}
