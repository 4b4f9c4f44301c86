#pragma once
// The project settings wizard's surroundings in a test: a scratch home, a
// main window whose project store the wizard writes through, and a program
// folder of the test's own with style cabinets and "encoding.ini".

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>
#include <ostream>
#include <string>

#include "AppFolders.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "ui_uSet.h"
#include "uMain.h"
#include "uSet.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wizardtest {

// The first row of the shipped "encoding.ini": its display name and code.
inline std::pair<std::string, std::string> FirstEncodingRow()
{
    const std::string text = testsupport::readFile(VA_SOURCE_DIR "/resources/encoding.ini");
    size_t begin = text.find('\n') + 1;  // past the section header
    const std::string line = text.substr(begin, text.find('\n', begin) - begin);
    const size_t eq = line.find('=');
    std::string code = line.substr(eq + 1);
    if (!code.empty() && code.back() == '\r')
        code.pop_back();
    return {line.substr(0, eq), code};
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TVanteloAlbum>();
        program = home.file("program/");
        ForceDirectories(program + "styles/");
        SetStyles({"default", "midnight"});
        testsupport::writeFile(program + "encoding.ini",
                               testsupport::readFile(VA_SOURCE_DIR "/resources/encoding.ini"));
        ProgramFolder = program;
        ForceDirectories(home.file("projects"));
        CurrentProjectPath = home.file("projects/album.vas");
    }

    // Empty cabinets stand for the styles: the wizard only lists them.
    void SetStyles(std::initializer_list<std::string> names)
    {
        for (const std::string& name : testsupport::folderEntries(program + "styles"))
            std::remove((program + "styles/" + name).c_str());
        for (const std::string& name : names)
            testsupport::writeFile(program + "styles/" + name + ".cab", "");
    }

    // A preview picture for a style: one colour, or the colour in its
    // top-left corner and white elsewhere.
    void WritePreview(const std::string& style, QColor colour, QSize size = {200, 167}, bool cornerOnly = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(cornerOnly ? Qt::white : colour);
        if (cornerOnly)
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    image.setPixelColor(x, y, colour);
        ASSERT_TRUE(image.save(QString::fromStdString(program + "styles/" + style + ".jpg"), "JPEG", 95));
    }

    std::unique_ptr<TfSettings> MakeWizard(bool newProject, bool show = true)
    {
        auto wizard = std::make_unique<TfSettings>(window.get());
        wizard->FNewProject = newProject;
        wizard->InitSettings();
        if (show)
            wizard->show();
        return wizard;
    }

    static int Page(TfSettings& wizard) { return wizard.UI().nb->currentIndex(); }

    // Next up to page 2, then Finish.
    static void Finish(TfSettings& wizard)
    {
        while (Page(wizard) < 2)
            wizard.UI().bNext2->click();
        ASSERT_EQ(wizard.UI().bNext2->text(), QStringLiteral("Finish"));
        wizard.UI().bNext2->click();
    }

    void WriteProject(const std::string& text) { testsupport::writeFile(CurrentProjectPath, text); }

    std::string ProjectText() const { return testsupport::readFile(CurrentProjectPath); }

    shelltest::ScratchHome home;
    shelltest::ScriptedDialogs dialogs;
    std::unique_ptr<TVanteloAlbum> window;
    std::string program;
};

} // namespace wizardtest
