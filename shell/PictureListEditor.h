#pragma once
// The editing of the project's picture list in the main window: adding
// chosen files, the pictures of a folder and dropped files, removing the
// selected pictures, moving the current one forward or back, and the
// states of the two move actions when the preview's menu opens.

#include <QStringList>
#include <string>

#include "Dialogs.h"
#include "PictureAdmission.h"
#include "VATypes.h"
#include "XFindTool.h"

class QString;
class TThumbnailView;
class TVanteloAlbum;

class TPictureListEditor {
public:
    explicit TPictureListEditor(TVanteloAlbum& window);

    // The step every add path shares: a new item at the end of the view,
    // its top text the position it gets, its bottom text the file name on
    // the thumbnail entry colour. Nothing is checked: a path can stand in
    // the view several times.
    static void AppendPicture(TThumbnailView& view, const std::string& path);
    // The file names of the view's pictures, in view order.
    static TFileList FileNames(const TThumbnailView& view);

    // The three adds take the files that TPictureAdmission admits and tell
    // in one message at their end which they left out.
    void aAddFilesExecute();
    void aAddFolderExecute();
    void ftFound(const std::string& Foundfile, bool IsDirectory, double Filesize, double TotalSize,
                 bool& IsValidFile);
    void ftSearchOver();
    // Files dropped onto the window, in the order of the dropped list.
    void jvddDrop(const QStringList& paths);
    // One of the ten extensions the folder add takes (".jpg", ".png", ...),
    // the dot included; letter case does not count.
    static bool IsSupportedImageExt(const std::string& ext);

    void aDelFromPrjExecute();
    void aMoveUpExecute();
    void aMoveDownExecute();
    void pmPreviewPopup();

    // The finder of the folder add; the window binds its events to its
    // ftFound and ftSearchOver. It lets pending events through between
    // entries, so the window stays live during a long scan.
    TXFindTool ft;

private:
    // Rewrites the project store's "Files" section from the view's order.
    void RewriteProjectFiles();

    TVanteloAlbum& window_;
    TDialogFolder filesFolder_;
    TDialogFolder folderFolder_;
    // The files a folder add left out, told when its scan is over.
    TPictureAdmission folderAdmission_;
};
