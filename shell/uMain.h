#pragma once
// The program's one main window: the open project's thumbnails with a
// preview and a help pane, the search pane and the search results, the
// menus, the toolbar and the status bar with the publishing progress. It
// composes the window and wires its actions; the work is done by the
// engine and by the helpers it owns.

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>

#include "ElIniFile.h"
#include "MRUList.h"
#include "VATypes.h"
#include "WizardDialogFolders.h"

namespace Ui {
class TVanteloAlbum;
}

class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabBar;
class TdgStatusPanel;
class TFileDropTarget;
class TPictureListEditor;
class TProjectLifecycle;
class TPictureSearch;
class TPublisher;
class TStatusBar;
class TWindowPublishHost;
struct TWindowPlacement;

class TVanteloAlbum : public QMainWindow {
    Q_OBJECT
public:
    explicit TVanteloAlbum(QWidget* parent = nullptr);
    ~TVanteloAlbum() override;

    Ui::TVanteloAlbum& UI() { return *ui; }

    // The open project's settings and the program options.
    TVAProperties FProperties;
    bool FRenameFiles = false;
    bool FClearFolder = false;
    // The working picture list: the project's pictures as the project file
    // names them.
    TFileList FFiles;

    // The project file store and the "va.ini" store.
    TElIniFile& elifPrj() { return *elifPrj_; }
    TElIniFile& elifSet() { return *elifSet_; }
    TMRUList& tbxMRU() { return tbxMRU_; }
    QProgressBar* pBar() const { return pBar_; }
    TStatusBar* tbxsb() const { return tbxsb_; }
    QTabBar* ts() const { return ts_; }
    QMenu* pmPrjFiles() const { return pmPrjFiles_; }
    QMenu* pmPreview() const { return pmPreview_; }
    TPublisher& Publisher() { return *publisher_; }
    // The open project's life (its RunWizard hook runs the settings wizard)
    // and the editing of its picture list.
    TProjectLifecycle& Lifecycle() { return *lifecycle_; }
    TPictureListEditor& PictureList() { return *pictureList_; }
    // Where the settings wizard's file and folder dialogs open.
    TWizardDialogFolders& WizardFolders() { return wizardFolders_; }

    // The help pane's three edits.
    QLineEdit* FInfoNameEdit = nullptr;
    QLineEdit* FInfoKeywordsEdit = nullptr;
    QLineEdit* FInfoCategoryEdit = nullptr;

    // Layout handlers of the two panes.
    void pBResize();
    void pLResize();
    void pSearchResize();

    void EnableProjectActions();
    void SetProjectDefaults();
    void BuildHelpPane();

    // "va.ini": window place, panes, recent projects, program options.
    void LoadWindowSettings();
    void LoadProgramOptions();
    void SaveProgramOptions();
    void SaveWindowSettings();
    // Rebuilds the recent projects' items of the Project menu.
    void UpdateMRUItems();

    // The project view's handlers.
    void iemvBeforeImageDraw(int idx);
    void iemvImageSelect(int idx);

    // Search information of the selected project pictures.
    void ShowSearchInfo();
    void SaveSearchInfo();

    // The help pane's links: 0 "Left", 1 "Right", 2 "here".
    void rvJump(int id);
    void tsChange(int index);

    // The open project: New, Open, the recent projects, Save, Save as,
    // Settings, and the project file's loading and saving.
    void aNewPrjExecute();
    bool NewProject();
    void aOpenPrjExecute();
    void tbxMRUClick(const std::string& FileName);
    void aSaveExecute();
    void aSaveAsExecute();
    void aSettingsExecute();
    bool ValidateProject();
    bool SaveProject(const std::string& path);
    bool LoadProject(const std::string& path);

    // The picture search: the search pane and the results page.
    void eSChange();
    void eSFolderButtonClick();
    void enmvSearchImageSelect(int idx);
    TPictureSearch& PictureSearch() { return *search_; }
    // The project view's double click shows the picture in the viewer.
    void iemvDblClick(int idx);

    // Reads the project's picture list back into the working list; the
    // publish run calls it after writing the pages.
    void ReadProjectFileList();
    void FillThumbnailView(const TFileList& list);

    // Editing the picture list.
    void aAddFilesExecute();
    void aAddFolderExecute();
    void ftFound(const std::string& Foundfile, bool IsDirectory, double Filesize, double TotalSize,
                 bool& IsValidFile);
    void ftSearchOver();
    void jvddDrop(const QStringList& paths);
    static bool IsSupportedImageExt(const std::string& ext);
    void aDelFromPrjExecute();
    void aMoveUpExecute();
    void aMoveDownExecute();
    void pmPreviewPopup();

    // Action handlers.
    void aStartExecute();
    void aStopExecute();
    void aPauseResumeExecute();
    void aSaveSearchExecute();
    void aExitExecute();
    void aSearchExecute();
    void aAdd2PrjExecute();
    void aRotateLeftExecute();
    void aRotateRightExecute();
    void aFullScrExecute();
    void aAboutExecute();
    void aHelpExecute();
    void aEmailExecute();
    void aProgSetExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void CreateStatusBar();
    void CreateTabBar();
    void CreateMenus();
    void SetActionIcons();
    void ConnectActions();
    // Applies the window's bounds the way "va.ini" stores them.
    void ApplyPlacement(const TWindowPlacement& placement);
    TWindowPlacement CurrentPlacement() const;
    // Connects an action to a handler that runs under the central error box.
    void Bind(QAction* action, void (TVanteloAlbum::*handler)());

    std::unique_ptr<Ui::TVanteloAlbum> ui;
    std::unique_ptr<TElIniFile> elifPrj_;
    std::unique_ptr<TElIniFile> elifSet_;
    TMRUList tbxMRU_;
    TStatusBar* tbxsb_ = nullptr;
    QProgressBar* pBar_ = nullptr;
    TdgStatusPanel* dgsp_ = nullptr;
    QTabBar* ts_ = nullptr;
    QMenu* mProject_ = nullptr;
    QAction* mruSeparator_ = nullptr;
    QList<QAction*> mruItems_;
    QMenu* pmPrjFiles_ = nullptr;
    QMenu* pmPreview_ = nullptr;
    std::unique_ptr<TWindowPublishHost> publishHost_;
    std::unique_ptr<TPublisher> publisher_;
    std::unique_ptr<TProjectLifecycle> lifecycle_;
    std::unique_ptr<TPictureListEditor> pictureList_;
    std::unique_ptr<TPictureSearch> search_;
    TWizardDialogFolders wizardFolders_;
    // Files dropped anywhere on the window go to jvddDrop.
    std::unique_ptr<TFileDropTarget> jvdd_;
    // Set while the Start handler runs: its copy step lets events through,
    // and a close that arrives then waits until the handler has returned.
    bool inStart_ = false;
    bool closePending_ = false;
    bool shown_ = false;
};

// The one main window.
extern TVanteloAlbum* VanteloAlbum;
