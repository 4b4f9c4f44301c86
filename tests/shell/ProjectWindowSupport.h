#pragma once
// What the project tests of the main window share: a shown window in a
// scratch home with answered dialogs, small real pictures, the view's
// content, and a stand-in for the project settings wizard that keeps the
// wizard's contract.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "AppFolders.h"
#include "ElIniFile.h"
#include "PictureSamples.h"
#include "ProjectFile.h"
#include "ProjectLifecycle.h"
#include "ShellTestSupport.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

namespace shelltest {

// The wizard's contract: a modal dialog. In edit mode it loads the project
// file at CurrentProjectPath into the window's store when the file exists;
// on OK it writes every setting and the picture list through that store to
// CurrentProjectPath, in the wizard's key order.
class StandInWizard {
public:
    bool accept = true;
    TVAProperties settings;
    TFileList pictures;
    std::string encodingName = "Unicode (UTF-8)";
    std::string encodingCode = "utf-8";

    struct Call {
        bool newProject;
        std::string path;           // CurrentProjectPath when the wizard opened
        bool fileExisted;           // a project file stood there
        TFileList filesShown;       // the list the wizard loaded from it
    };
    std::vector<Call> calls;

    StandInWizard() { SetProjectDefaults(settings, std::string()); }

    int operator()(TVanteloAlbum& window, bool newProject)
    {
        TElIniFile& store = window.elifPrj();
        Call call{newProject, CurrentProjectPath, FileExists(CurrentProjectPath), {}};
        if (!newProject && call.fileExisted) {
            store.SetPath(CurrentProjectPath);
            store.Load();
            call.filesShown = ReadProjectFiles(store);
        }
        calls.push_back(call);

        QDialog dialog(&window);
        QObject::connect(&dialog, &QDialog::accepted, [&] { WriteProject(store, CurrentProjectPath); });
        QTimer::singleShot(0, &dialog, [&] { accept ? dialog.accept() : dialog.reject(); });
        return dialog.exec();
    }

    void WriteProject(TElIniFile& store, const std::string& path) const
    {
        const TVAProperties& p = settings;
        store.SetPath(path);
        store.WriteString("General", "TargetFolder", Trim(p.TargetFolder));
        store.WriteInteger("Thumbnails", "Size", p.ThumbSize);
        store.WriteBool("Album", "UseWidth", p.UseWidth);
        store.WriteBool("Album", "UseHeight", p.UseHeight);
        store.WriteBool("Image", "Resize", p.ResizeImages);
        store.WriteBool("Album", "Big", p.SmartResize);
        store.WriteInteger("Image", "Size", p.ImageSize);
        store.WriteString("Style", "Name", p.StyleName);
        store.WriteInteger("Index", "Row", p.Rows);
        store.WriteInteger("Index", "Col", p.Cols);
        store.WriteString("Gallery", "Title", p.GalleryTitle);
        store.WriteString("Gallery", "Name", p.GalleryName);
        store.WriteString("Encoding", "Name", encodingName);
        store.WriteString("Encoding", "Code", encodingCode);
        WriteProjectFiles(store, pictures);
        store.Save();
    }
};

class ProjectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wizard.settings.TargetFolder = home.file("album");
        window = std::make_unique<TVanteloAlbum>();
        window->Lifecycle().RunWizard = [this](TVanteloAlbum& w, bool newProject) {
            return wizard(w, newProject);
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A small real JPEG in the scratch home's "pics" folder.
    std::string Picture(const std::string& name)
    {
        const std::string path = home.file("pics/" + name);
        ForceDirectories(ExtractFilePath(path));
        if (!FileExists(path))
            testsupport::WriteJpeg(path, testsupport::PhotoLike(64, 48));
        return path;
    }

    // A project file written as the wizard writes it.
    std::string ProjectFile(const std::string& name, const TFileList& pictures,
                            const std::string& encodingCode = "utf-8")
    {
        const std::string path = home.file(name);
        ForceDirectories(ExtractFilePath(path));
        StandInWizard writer;
        writer.pictures = pictures;
        writer.encodingCode = encodingCode;
        writer.settings.TargetFolder = home.file("album");
        TElIniFile store;
        store.LazyWrite = false;
        writer.WriteProject(store, path);
        return path;
    }

    Ui::TVanteloAlbum& ui() { return window->UI(); }
    TThumbnailView& view() { return *window->UI().iemv; }

    TFileList ViewNames()
    {
        TFileList names;
        for (int i = 0; i < view().ImageCount(); ++i)
            names.push_back(view().ImageFileName(i).toStdString());
        return names;
    }
    std::vector<std::string> TopTexts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < view().ImageCount(); ++i)
            texts.push_back(view().ImageTopText(i).toStdString());
        return texts;
    }

    ScratchHome home;
    ScriptedDialogs dialogs;
    StandInWizard wizard;
    std::unique_ptr<TVanteloAlbum> window;
};

} // namespace shelltest
