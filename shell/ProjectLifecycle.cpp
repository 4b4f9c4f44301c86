#include "ProjectLifecycle.h"

#include <QAbstractItemModel>

#include "AppFolders.h"
#include "BusyCursor.h"
#include "Dialogs.h"
#include "ElIniFile.h"
#include "PictureListEditor.h"
#include "PrjConst.h"
#include "ProjectFile.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

namespace {

QString ProjectFilter()
{
    return QObject::tr("VAS Projects (*.vas)");
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TProjectLifecycle::TProjectLifecycle(TVanteloAlbum& window) : window_(window)
{
    // Every change of the project view's list counts, whoever makes it
    // (the editing actions, drops, the search's add to project), except
    // the filling from the project file.
    const QAbstractItemModel* model = window_.UI().iemv->model();
    auto changed = [this] {
        if (!filling_)
            listModified_ = true;
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
}

void TProjectLifecycle::SetCaption(const std::string& path)
{
    window_.setWindowTitle(Q(ProjectCaption(path)));
}

QMessageBox::StandardButton TProjectLifecycle::AskToSave()
{
    const QString text = Q("Save chenges to Vantelo Ridud Udoruv project \"" + CurrentProjectPath +
                           "\" before closing?");
    const auto answer = ShowMessage(&window_, text, QStringLiteral("Vantelo Ridud Udoruv"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return aSaveExecute() ? QMessageBox::Yes : QMessageBox::Cancel;
    return answer == QMessageBox::No ? QMessageBox::No : QMessageBox::Cancel;
}

bool TProjectLifecycle::AskToSaveIfModified()
{
    return !HoldsUnsavedWork() || AskToSave() != QMessageBox::Cancel;
}

bool TProjectLifecycle::HoldsUnsavedWork() const
{
    return listModified_ || (IsUnnamedProject(CurrentProjectPath) && window_.UI().iemv->ImageCount() > 0);
}

// ---------------------------------------------------------------- New and Settings

void TProjectLifecycle::aNewPrjExecute()
{
    // A named project is asked about whatever changed; an unnamed one only
    // when it holds unsaved work.
    if ((!IsUnnamedProject(CurrentProjectPath) || HoldsUnsavedWork()) && AskToSave() == QMessageBox::Cancel)
        return;
    NewProject();
}

bool TProjectLifecycle::NewProject()
{
    if (!RunWizard)
        throw Exception("The project settings wizard is not available.");
    const std::string remembered = CurrentProjectPath;
    CurrentProjectPath = UnnamedProjectPath();
    int result = 0;
    try {
        result = RunWizard(window_, true);
    } catch (...) {
        CurrentProjectPath = remembered;
        throw;
    }
    if (result != 1) {
        CurrentProjectPath = remembered;
        return false;
    }
    SetCaption(CurrentProjectPath);
    LoadProject(CurrentProjectPath);
    window_.EnableProjectActions();
    return true;
}

void TProjectLifecycle::aSettingsExecute()
{
    if (!RunWizard)
        throw Exception("The project settings wizard is not available.");
    // The wizard shows the project as its file holds it: the open project
    // is written there first.
    if (window_.UI().iemv->ImageCount() > 0) {
        if (!FileExists(CurrentProjectPath))
            CurrentProjectPath = UnnamedProjectPath();
        SaveProject(CurrentProjectPath);
    }
    if (RunWizard(window_, false) != 1)
        return;
    LoadProject(CurrentProjectPath);
    SetCaption(CurrentProjectPath);
    window_.EnableProjectActions();
}

// ---------------------------------------------------------------- Open and the recent projects

void TProjectLifecycle::OpenProject(const std::string& path)
{
    LoadProject(path);
    CurrentProjectPath = path;
    SetCaption(path);
    window_.EnableProjectActions();
}

void TProjectLifecycle::aOpenPrjExecute()
{
    const QString chosen = TDialogs::Current().OpenFileName(&window_, QObject::tr("Open"), openFolder_.Start(),
                                                            ProjectFilter(), QStringLiteral("vas"));
    if (chosen.isEmpty())
        return;
    openFolder_.FileChosen(chosen);
    if (!AskToSaveIfModified())
        return;
    const std::string path = chosen.toStdString();
    window_.tbxMRU().Add(path);
    window_.UpdateMRUItems();
    OpenProject(path);
}

void TProjectLifecycle::RecentItemChosen(int index)
{
    TMRUList& recent = window_.tbxMRU();
    if (index < 0 || index >= recent.Count())
        return;
    const std::string path = recent.Items()[size_t(index)];
    const std::vector<std::string> listed = recent.Items();
    if (!AskToSaveIfModified())
        return;
    if (recent.Items() != listed) {
        // Saved as a new name, which went on top: the chosen entry moved
        // one place down, or off the end of the list.
        ++index;
        if (index >= recent.Count()) {
            recent.Add(path);
            index = 0;
        }
    }
    recent.MoveToTop(index);
    window_.UpdateMRUItems();
    tbxMRUClick(path);
}

void TProjectLifecycle::tbxMRUClick(const std::string& FileName)
{
    OpenProject(FileName);
}

// ---------------------------------------------------------------- Save

bool TProjectLifecycle::ValidateProject()
{
    return ::ValidateProject(window_.FProperties);
}

bool TProjectLifecycle::aSaveExecute()
{
    ValidateProject();
    if (IsUnnamedProject(CurrentProjectPath))
        return aSaveAsExecute();
    return SaveProject(CurrentProjectPath);
}

bool TProjectLifecycle::aSaveAsExecute()
{
    ValidateProject();
    const QString chosen = TDialogs::Current().SaveFileName(&window_, QObject::tr("Save As"), saveFolder_.Start(),
                                                            ProjectFilter(), QStringLiteral("vas"), true);
    if (chosen.isEmpty())
        return false;
    saveFolder_.FileChosen(chosen);
    const std::string path = chosen.toStdString();
    SaveProject(path);
    window_.tbxMRU().Add(path);
    window_.UpdateMRUItems();
    return true;
}

bool TProjectLifecycle::SaveProject(const std::string& path)
{
    TElIniFile& store = window_.elifPrj();
    store.SetPath(path);
    CurrentProjectPath = path;
    WriteProjectProperties(store, window_.FProperties);
    WriteProjectFiles(store, TPictureListEditor::FileNames(*window_.UI().iemv));
    const bool saved = store.Save();
    SetCaption(path);
    // Work saved only as the unnamed project is not safe yet.
    if (saved && !IsUnnamedProject(path))
        listModified_ = false;
    return saved;
}

// ---------------------------------------------------------------- Load

bool TProjectLifecycle::LoadProject(const std::string& path)
{
    TElIniFile& store = window_.elifPrj();
    {
        // A file that cannot be read must not cost the open project its
        // store: the keys only the wizard writes would be lost at the next
        // save, and the empty store would be written over the failed path
        // at program end. The error is the store's own.
        TElIniFile probe;
        probe.LazyWrite = false;
        probe.SetPath(path);
        probe.Load();
    }
    store.SetPath(path);
    const bool loaded = store.Load();
    ReadProjectProperties(store, window_.FProperties);
    ReadProjectFileList();
    FillThumbnailView(window_.FFiles);
    return loaded;
}

void TProjectLifecycle::ReadProjectFileList()
{
    TFileList& files = window_.FFiles;
    files.clear();
    for (const std::string& path : ReadProjectFiles(window_.elifPrj())) {
        if (!path.empty() && FileExists(path)) {
            files.push_back(path);
            continue;
        }
        const auto answer = ShowMessage(&window_, Q(SFileMissingDeleteLink()), Q(SAttentionExcl()),
                                        QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            files.push_back(path);
    }
}

void TProjectLifecycle::FillThumbnailView(const TFileList& list)
{
    TThumbnailView& view = *window_.UI().iemv;
    TBusyCursor busy;
    struct TFilling {
        TProjectLifecycle& self;
        TThumbnailView& view;
        TFilling(TProjectLifecycle& s, TThumbnailView& v) : self(s), view(v)
        {
            self.filling_ = true;
            view.LockUpdate();
        }
        ~TFilling()
        {
            view.UnlockUpdate();
            self.filling_ = false;
        }
    };
    {
        TFilling filling(*this, view);
        view.Clear();
        for (const std::string& path : list)
            TPictureListEditor::AppendPicture(view, path);
    }
    listModified_ = false;
    view.SetSelectedImage(list.empty() ? -1 : 0);
}

// ---------------------------------------------------------------- closing

bool TProjectLifecycle::QueryClose()
{
    if (!HoldsUnsavedWork())
        return true;
    const auto answer = AskToSave();
    // "No" leaves the project file as it is: the store does not write the
    // changes it holds (a reordered list) back at program end either.
    if (answer == QMessageBox::No)
        window_.elifPrj().LazyWrite = false;
    return answer != QMessageBox::Cancel;
}
