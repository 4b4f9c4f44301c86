#pragma once
// The main window's open project: New, Open, the recent projects, Save,
// Save as and Settings, the loading and saving of the project file through
// the window's project store, the picture list read from it, and the
// question about unsaved work before the project is left.

#include <QMessageBox>
#include <QObject>
#include <functional>
#include <string>

#include "Dialogs.h"
#include "VATypes.h"

class TVanteloAlbum;

class TProjectLifecycle : public QObject {
public:
    // The project settings wizard. New calls it with newProject true and
    // Settings with false; it shows the wizard modally and answers the
    // dialog's result, 1 for OK. The wizard reads and writes the project
    // through window.elifPrj(): in edit mode it loads the file at
    // CurrentProjectPath when that file exists; on OK it has written the
    // whole project (settings and "Files") to CurrentProjectPath, and the
    // window then loads the project from there. Until a wizard is set, New
    // and Settings report that it is missing.
    using TWizardHook = std::function<int(TVanteloAlbum& window, bool newProject)>;
    TWizardHook RunWizard;

    explicit TProjectLifecycle(TVanteloAlbum& window);

    void aNewPrjExecute();
    // True when the wizard ended with OK and the new project was loaded.
    bool NewProject();
    void aOpenPrjExecute();
    // The recent-projects item at index was chosen: after the save
    // question the entry moves to the top and its project is opened.
    void RecentItemChosen(int index);
    // Opens a project named by the recent list.
    void tbxMRUClick(const std::string& FileName);
    // Both answer true when the project was written.
    bool aSaveExecute();
    bool aSaveAsExecute();
    void aSettingsExecute();

    bool ValidateProject();
    bool SaveProject(const std::string& path);
    bool LoadProject(const std::string& path);
    void ReadProjectFileList();
    void FillThumbnailView(const TFileList& list);

    // The picture list was changed (added, removed, moved, dropped) since
    // the project was loaded or saved under its name.
    bool ListModified() const { return listModified_; }

    // Before the window closes: asks about unsaved work (HoldsUnsavedWork).
    // False keeps the window open.
    bool QueryClose();

    // Work that leaving the project would lose: a picture list changed
    // since it was loaded or saved under its name, or any picture in the
    // unnamed project, which lives in default.vas alone and is not listed
    // among the recent projects.
    bool HoldsUnsavedWork() const;

private:
    // The save question of New. Answers Yes when the project was saved, No
    // when the user declined, Cancel when the user cancelled or the save
    // did not happen (the caller then stops).
    QMessageBox::StandardButton AskToSave();
    // The question when the project holds unsaved work; true when the
    // caller goes on.
    bool AskToSaveIfModified();
    void SetCaption(const std::string& path);
    // Loads, names the window after the path and enables the actions.
    void OpenProject(const std::string& path);

    TVanteloAlbum& window_;
    TDialogFolder openFolder_;
    TDialogFolder saveFolder_;
    bool listModified_ = false;
    bool filling_ = false;
};
