/*
 * Edits the project's thumbnail view on the main window's behalf; every add ends in AppendPicture
 * after TPictureAdmission has passed the file. Chosen and dropped files are judged by a local
 * admission that reports as soon as the loop ends. The folder add only starts the finder: each hit
 * comes back through ftFound into folderAdmission_, which lives across the scan, and ftSearchOver
 * reports it. A move writes the view's new order to the project file at once; adds and deletes
 * leave that file alone here.
 */
#include "PictureListEditor.h"

#include <QAction>

#include "Dialogs.h"
#include "PictureFilter.h"
#include "PrjConst.h"
#include "ProjectFile.h"
#include "SysUtils.h"
#include "ThumbnailView.h"
#include "ui_uMain.h"
#include "uMain.h"

namespace {

// The extensions of the folder add and of drops, in their order.
constexpr const char* kSupportedExts[] = {".jpg", ".png", ".bmp", ".pcx", ".tif",
                                          ".wmf", ".emf", ".ico", ".cur", ".gif"};

// The background of the text below a thumbnail ($00EFEFD0).
const QColor kBottomTextColor(0xD0, 0xEF, 0xEF);

} // namespace

TPictureListEditor::TPictureListEditor(TVanteloAlbum& window) : window_(window) {}

void TPictureListEditor::AppendPicture(TThumbnailView& view, const std::string& path)
{
    const QString name = QString::fromStdString(path);
    // The top text is the index the view returned for the new item, so it shows where the picture
    // stands when it is added.
    const int idx = view.AppendImage(name);
    view.SetImageTopText(idx, QString::number(idx));
    view.SetImageBottomText(idx, QString::fromStdString(ExtractFileName(path)), kBottomTextColor);
}

TFileList TPictureListEditor::FileNames(const TThumbnailView& view)
{
    TFileList names;
    names.reserve(size_t(view.ImageCount()));
    for (int i = 0; i < view.ImageCount(); ++i)
        names.push_back(view.ImageFileName(i).toStdString());
    return names;
}

// ---------------------------------------------------------------- adding

void TPictureListEditor::aAddFilesExecute()
{
    const QStringList chosen = TDialogs::Current().OpenFileNames(&window_, QObject::tr("Open"), filesFolder_.Start(),
                                                                 PictureOpenFilter(), true);
    if (chosen.isEmpty())
        return;
    filesFolder_.FileChosen(chosen.front());
    TPictureAdmission admission;
    for (const QString& path : chosen)
        if (admission.Admit(path))
            AppendPicture(*window_.UI().iemv, path.toStdString());
    // Called even when nothing was admitted; the report follows, so its message comes after the
    // view is updated.
    window_.EnableProjectActions();
    admission.Report(&window_);
}

void TPictureListEditor::aAddFolderExecute()
{
    const QString folder = TDialogs::Current().ExistingDirectory(&window_, QObject::tr("Select Folder"), QString(),
                                                                 folderFolder_.Start());
    if (folder.isEmpty())
        return;
    folderFolder_.FolderChosen(folder);
    // Only the chosen folder itself is scanned; the masks are the same ten extensions as
    // kSupportedExts, so a folder add and a drop take the same files.
    ft.SubDirectorySearch = false;
    ft.Search(folder.toStdString(), {"*.jpg", "*.png", "*.bmp", "*.pcx", "*.tif", "*.wmf", "*.emf", "*.ico",
                                     "*.cur", "*.gif"});
}

void TPictureListEditor::ftFound(const std::string& Foundfile, bool IsDirectory, double, double, bool&)
{
    // A folder whose name matches a mask has no picture to show or publish.
    if (IsDirectory)
        return;
    // folderAdmission_ gathers across every hit of the scan; its Report in ftSearchOver tells them
    // all and empties it.
    if (folderAdmission_.Admit(Foundfile))
        AppendPicture(*window_.UI().iemv, Foundfile);
}

void TPictureListEditor::ftSearchOver()
{
    window_.EnableProjectActions();
    folderAdmission_.Report(&window_);
}

bool TPictureListEditor::IsSupportedImageExt(const std::string& ext)
{
    // Cameras name their files in capitals (d.JPG); the folder add takes
    // them, so a drop takes them too.
    const std::string lower = LowerCaseAscii(ext);
    // The entries are lower case, so comparing the lowered extension makes ".JPG" and ".jpg" both
    // match.
    for (const char* supported : kSupportedExts)
        if (lower == supported)
            return true;
    return false;
}

void TPictureListEditor::jvddDrop(const QStringList& paths)
{
    TPictureAdmission admission;
    for (const QString& dropped : paths) {
        const std::string path = dropped.toStdString();
        // A folder named like a picture, or a wrong extension, is skipped silently and never
        // appears in the report; only files that reach Admit can be listed as left out.
        if (!IsSupportedImageExt(ExtractFileExt(path)) || DirectoryExists(path))
            continue;
        if (!admission.Admit(path))
            continue;
        AppendPicture(*window_.UI().iemv, path);
        window_.EnableProjectActions();
    }
    admission.Report(&window_);
}

// ---------------------------------------------------------------- removing and moving

void TPictureListEditor::aDelFromPrjExecute()
{
    const auto answer = ShowMessage(&window_, QString::fromStdString(SConfirmDeleteFiles()),
                                    QString::fromStdString(SAttention()), QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Warning, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    TThumbnailView& view = *window_.UI().iemv;
    const QList<int> selected = view.SelectedImages();
    view.LockUpdate();
    // Deleted from the end of the list: when the indices are ascending, removing the higher ones
    // first keeps the lower ones pointing at the same pictures. For {2, 5}, deleting 2 first would
    // make 5 name the picture that stood at 6.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        view.DeleteImage(*it);
    view.UnlockUpdate();
}

void TPictureListEditor::aMoveUpExecute()
{
    TThumbnailView& view = *window_.UI().iemv;
    const int p = view.SelectedImage();
    // The first picture has nowhere to move up to.
    if (p == 0)
        return;
    view.MoveImage(p, p - 1);
    // The new order goes straight to the project file's list.
    RewriteProjectFiles();
}

void TPictureListEditor::aMoveDownExecute()
{
    TThumbnailView& view = *window_.UI().iemv;
    const int p = view.SelectedImage();
    // At the last picture p + 1 equals the count (count 5, p 4), so there is nothing below it.
    if (view.ImageCount() == p + 1)
        return;
    view.MoveImage(p, p + 1);
    RewriteProjectFiles();
}

void TPictureListEditor::RewriteProjectFiles()
{
    WriteProjectFiles(window_.elifPrj(), FileNames(*window_.UI().iemv));
}

void TPictureListEditor::pmPreviewPopup()
{
    const TThumbnailView& view = *window_.UI().iemv;
    const int p = view.SelectedImage();
    // The same tests as aMoveUpExecute and aMoveDownExecute, so an enabled action is never a
    // no-op.
    window_.UI().aMoveUp->setEnabled(p != 0);
    window_.UI().aMoveDown->setEnabled(view.ImageCount() != p + 1);
}
