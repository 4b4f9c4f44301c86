/*
 * Builds and runs the main window. The constructor creates the status bar, tab bar, menus, icons
 * and helper objects, then connects every action to a handler through RunGuarded. Most handlers
 * only forward to TPictureSearch, TProjectLifecycle, TPictureListEditor or TPublisher, each of
 * which gets the window by reference. FormCreate loads the window placement, recent files and
 * options from elifSet_, and the close query saves them back. The inStart_ and closePending_ flags
 * defer a close that arrives while a publish run is still inside aStartExecute.
 */
#include "uMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include "AppFolders.h"
#include "BusyCursor.h"
#include "Dialogs.h"
#include "FileDropTarget.h"
#include "HelpFeedback.h"
#include "HelpPane.h"
#include "ImageCodec.h"
#include "PathUtils.h"
#include "PictureListEditor.h"
#include "PictureSearch.h"
#include "PictureTurner.h"
#include "PrjConst.h"
#include "ProgramSettings.h"
#include "ProjectLifecycle.h"
#include "Publisher.h"
#include "ScreenFit.h"
#include "SearchInfo.h"
#include "StatusBar.h"
#include "SysInfo.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "WindowPublishHost.h"
#include "dgStatus.h"
#include "ui_uMain.h"
#include "ui_uProgrSett.h"
#include "uAbout.h"
#include "uProgrSett.h"
#include "uSet.h"
#include "uTransNag.h"
#include "uViewer.h"

// Points at the one main window while it exists; the destructor clears it only if it still points
// at that window.
TVanteloAlbum* VanteloAlbum = nullptr;

namespace {


QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Order matters: the progress bar from CreateStatusBar must exist before publishHost_ is built,
// and pmPreview_ from CreateMenus and search_ must exist before ConnectActions uses them.
// FormCreate runs last, once every helper is in place.
TVanteloAlbum::TVanteloAlbum(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TVanteloAlbum>()), elifPrj_(std::make_unique<TElIniFile>()),
      elifSet_(std::make_unique<TElIniFile>())
{
    VanteloAlbum = this;
    InitShellResources();
    ui->setupUi(this);
    // "MS Sans Serif" is asked for; the desktop's substitute stands in.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    CreateStatusBar();
    CreateTabBar();
    CreateMenus();
    SetActionIcons();
    search_ = std::make_unique<TPictureSearch>(*this);
    ConnectActions();

    // The three panes get a white window colour; the other panes keep the palette's default.
    for (QWidget* pane : {ui->pL, ui->pB, ui->pSearch}) {
        QPalette white = pane->palette();
        white.setColor(QPalette::Window, Qt::white);
        pane->setPalette(white);
    }
    ui->jvHP->SetCaption(tr("Search"));
    ui->jvHP->SetCaptionTop(4);
    ui->s1->setStretchFactor(0, 0);
    ui->s1->setStretchFactor(1, 1);
    ui->s2->setStretchFactor(0, 1);
    ui->s2->setStretchFactor(1, 0);
    ui->s3->setStretchFactor(0, 1);
    ui->s3->setStretchFactor(1, 0);
    // The left pane starts 177 wide and the rest takes what is left after the handle: for a window
    // 800 wide with a 5-pixel handle, the right side gets 618.
    ui->s1->setSizes({177, width() - 177 - ui->s1->handleWidth()});
    ui->s2->setSizes({400, 113});
    ui->s3->setSizes({400, 100});
    // These filters feed pane resizes to eventFilter, which lays out the panes' children by hand.
    ui->pL->installEventFilter(this);
    ui->pB->installEventFilter(this);
    ui->pSearch->installEventFilter(this);

    ui->iemv->SetThumbSize(113, 113);
    ui->iemv->SetMultiSelect(true);
    ui->enmvSearch->SetThumbSize(100, 100);
    ui->enmvSearch->SetMultiSelect(true);
    ui->lSPath->SetDirection(drFromLeft);

    publishHost_ = std::make_unique<TWindowPublishHost>(*this);
    publisher_ = std::make_unique<TPublisher>(*publishHost_);
    lifecycle_ = std::make_unique<TProjectLifecycle>(*this);
    // Each run builds a fresh wizard and returns exec's result; the wizard lives only for that
    // call.
    lifecycle_->RunWizard = [](TVanteloAlbum& window, bool newProject) {
        TfSettings wizard(&window);
        wizard.FNewProject = newProject;
        wizard.InitSettings();
        return wizard.exec();
    };
    pictureList_ = std::make_unique<TPictureListEditor>(*this);
    // The finder's callbacks go through the window's ftFound and ftSearchOver, which hand them
    // back to pictureList_.
    pictureList_->ft.OnFound = [this](const std::string& path, bool isDirectory, double size, double total,
                                      bool& valid) { ftFound(path, isDirectory, size, total, valid); };
    pictureList_->ft.OnSearchOver = [this](TXFindTool&) { ftSearchOver(); };
    // Dropped paths reach jvddDrop through RunGuarded, like the actions' handlers.
    jvdd_ = std::make_unique<TFileDropTarget>(
        *this, [this](const QStringList& paths) { RunGuarded([&] { jvddDrop(paths); }); });

    FormCreate();
}

TVanteloAlbum::~TVanteloAlbum()
{
    // Workers of a run still going stop before the window they report to.
    publisher_.reset();
    // Clears the global only if no other window has taken it over since.
    if (VanteloAlbum == this)
        VanteloAlbum = nullptr;
}

void TVanteloAlbum::FormCreate()
{
    // The settings, albums and temporary folders are filled before anything reads them below.
    InitAppFolders(SettingsFolder, AlbumsFolder, TempFolder);
    std::string documents;
    GetSpecialFolder(5, documents);
    // The default project name; its file name also goes into the window title.
    CurrentProjectPath = WithSlash(documents) + "default.vas";
    setWindowTitle(Q("Vantelo Ridud Udoruv - " + ExtractFileName(CurrentProjectPath)));
    ui->ie->SetBackground(Qt::white);
    ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    // Gives ProgramFolder a trailing separator unless it is blank; GetVersionText reads "va" from
    // this folder.
    AddSlashIfNotBlank(ProgramFolder);
    FFiles.clear();
    // Placement and recent files come first, then the two program options; both read from
    // elifSet_.
    LoadWindowSettings();
    LoadProgramOptions();
    BuildHelpPane();
    ui->lSCaption->clear();
    ui->lSKeywords->clear();
    ui->lSCategory->clear();
    ui->lSPath->SetFileName(QString());
    SetProjectDefaults();
}

void TVanteloAlbum::SetProjectDefaults()
{
    ::SetProjectDefaults(FProperties, AlbumsFolder);
}

void TVanteloAlbum::CreateStatusBar()
{
    tbxsb_ = new TStatusBar(ui->pCenter);
    tbxsb_->setObjectName(QStringLiteral("tbxsb"));
    tbxsb_->setFont(QFont(QStringLiteral("Tahoma"), 8));
    tbxsb_->setFixedHeight(22);
    // Two panels of 200; panel index 1 holds the progress bar through dgsp_.
    tbxsb_->AddPanel(200);
    tbxsb_->AddPanel(200);
    ui->lCenter->addWidget(tbxsb_);

    pBar_ = new QProgressBar(this);
    pBar_->setObjectName(QStringLiteral("pBar"));
    // Starts at 0 of 100; the publish host reads and sets value and maximum through
    // TWindowProgressBar.
    pBar_->setRange(0, 100);
    pBar_->setValue(0);
    pBar_->setTextVisible(false);
    dgsp_ = new TdgStatusPanel(this);
    dgsp_->setObjectName(QStringLiteral("dgsp"));
    dgsp_->SetPanelIndex(1);
    dgsp_->SetStatusBar(tbxsb_);
    dgsp_->SetControl(pBar_);
}

void TVanteloAlbum::CreateTabBar()
{
    ts_ = new QTabBar(ui->pnb);
    ts_->setObjectName(QStringLiteral("ts"));
    ts_->setShape(QTabBar::RoundedSouth);
    ts_->setDrawBase(false);
    ts_->setExpanding(false);
    ts_->addTab(tr("Project files"));
    ts_->addTab(tr("Search results"));
    // Tab indices match the pages of nb: 0 is the project files, 1 the search results, and
    // tsChange keeps the two in step.
    ts_->setCurrentIndex(0);
    ts_->setFixedHeight(21);
    ts_->setStyleSheet(QStringLiteral("QTabBar::tab { background: palette(button); padding: 1px 10px; }"
                                      "QTabBar::tab:selected { background: white; }"));
    ui->lPnb->addWidget(ts_);
    ui->nb->setCurrentIndex(0);
    connect(ts_, &QTabBar::currentChanged, this, [this](int index) { RunGuarded([&] { tsChange(index); }); });
}

void TVanteloAlbum::CreateMenus()
{
    // Makes a menu entry with its own caption that stands for an existing action. The proxy copies
    // the action's enabled state and icon whenever the action changes, and triggering it triggers
    // the action. Used where the menu caption differs from the toolbar's.
    auto item = [this](QMenu* menu, QAction* action, const QString& caption) {
        // A menu item with a caption of its own that stands for an action.
        // The shortcut is shown, not bound twice: it stays the action's.
        QString text = caption;
        if (!action->shortcut().isEmpty())
            text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
        QAction* proxy = menu->addAction(action->icon(), text);
        proxy->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, proxy, [proxy, action] {
            proxy->setEnabled(action->isEnabled());
            proxy->setIcon(action->icon());
        });
        connect(proxy, &QAction::triggered, action, &QAction::trigger);
        return proxy;
    };

    QMenuBar* bar = menuBar();
    mProject_ = bar->addMenu(tr("Project"));
    item(mProject_, ui->aNewPrj, tr("Create..."));
    mProject_->addAction(ui->aOpenPrj);
    mProject_->addAction(ui->aSave);
    mProject_->addAction(ui->aSaveAs);
    mProject_->addSeparator();
    QMenu* add = mProject_->addMenu(tr("Add..."));
    add->addAction(ui->aAddFolder);
    add->addAction(ui->aAddFiles);
    mProject_->addSeparator();
    item(mProject_, ui->aSettings, tr("Properties..."));
    mProject_->addSeparator();
    // MRU entries are inserted before this separator, so they sit between it and the one above,
    // just above Exit.
    mruSeparator_ = mProject_->addSeparator();
    mProject_->addAction(ui->aExit);

    QMenu* settings = bar->addMenu(tr("Settings"));
    settings->addAction(ui->aProgSet);
    QMenu* help = bar->addMenu(tr("Help"));
    help->addAction(ui->aHelp);
    help->addAction(ui->aEmail);
    help->addSeparator();
    help->addAction(ui->aAbout);

    QToolBar* tools = addToolBar(tr("Tools"));
    tools->setObjectName(QStringLiteral("TBXToolbar2"));
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setIconSize(QSize(16, 16));
    tools->addAction(ui->aNewPrj);
    tools->addAction(ui->aOpenPrj);
    tools->addAction(ui->aSave);
    tools->addSeparator();
    tools->addAction(ui->aSettings);
    tools->addSeparator();
    tools->addAction(ui->aStart);
    tools->addAction(ui->aStop);
    tools->addAction(ui->aPauseResume);

    pmPrjFiles_ = new QMenu(this);
    pmPrjFiles_->setObjectName(QStringLiteral("pmPrjFiles"));
    QMenu* addPopup = pmPrjFiles_->addMenu(tr("Add..."));
    addPopup->addAction(ui->aAddFolder);
    addPopup->addAction(ui->aAddFiles);
    pmPrjFiles_->addAction(ui->aDelFromPrj);
    ui->iemv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->iemv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmPrjFiles_->popup(ui->iemv->mapToGlobal(pos)); });

    pmPreview_ = new QMenu(this);
    pmPreview_->setObjectName(QStringLiteral("pmPreview"));
    pmPreview_->addAction(ui->aFullScr);
    pmPreview_->addSeparator();
    pmPreview_->addAction(ui->aRotateRight);
    pmPreview_->addAction(ui->aRotateLeft);
    pmPreview_->addSeparator();
    pmPreview_->addAction(ui->aMoveUp);
    pmPreview_->addAction(ui->aMoveDown);
    pmPreview_->addSeparator();
    pmPreview_->addAction(ui->aSaveSearch);
    ui->ie->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->ie, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmPreview_->popup(ui->ie->mapToGlobal(pos)); });

    // Shortcuts act on the whole window, whichever widget has the focus.
    for (QAction* action : findChildren<QAction*>())
        if (!action->shortcut().isEmpty() && !actions().contains(action))
            addAction(action);
}

void TVanteloAlbum::SetActionIcons()
{
    struct TIconOf {
        QAction* action;
        const char* theme;
        const char* fallback;
    };
    // Each action takes the desktop theme's icon if there is one, otherwise the bundled
    // ":/icons/<fallback>.svg".
    const TIconOf icons[] = {
        {ui->aNewPrj, "document-new", "new"},           {ui->aOpenPrj, "document-open", "open"},
        {ui->aSave, "document-save", "save"},           {ui->aSaveAs, "document-save-as", "saveas"},
        {ui->aSettings, "document-properties", "settings"},
        {ui->aStart, "media-playback-start", "start"},  {ui->aStop, "media-playback-stop", "stop"},
        {ui->aPauseResume, "media-playback-pause", "pause"},
        {ui->aExit, "application-exit", "exit"},        {ui->aHelp, "help-contents", "help"},
        {ui->aAbout, "help-about", "about"},            {ui->aEmail, "mail-send", "email"},
        {ui->aProgSet, "preferences-system", "progset"},
        {ui->aFullScr, "view-fullscreen", "fullscreen"},
        {ui->aRotateLeft, "object-rotate-left", "rotate-left"},
        {ui->aRotateRight, "object-rotate-right", "rotate-right"},
        {ui->aMoveUp, "go-previous", "move-up"},        {ui->aMoveDown, "go-next", "move-down"},
        {ui->aDelFromPrj, "list-remove", "remove"},     {ui->aAddFiles, "document-open", "add-files"},
        {ui->aAddFolder, "folder-open", "add-folder"},  {ui->aSearch, "edit-find", "search"},
        {ui->aAdd2Prj, "list-add", "add-to-project"},   {ui->aSaveSearch, "document-save", "save-search"},
    };
    for (const TIconOf& icon : icons) {
        const QString fallback = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon.fallback));
        icon.action->setIcon(QIcon::fromTheme(QLatin1String(icon.theme), QIcon(fallback)));
    }
}

// Every bound handler runs inside RunGuarded, and the member pointer is captured by value, so one
// lambda form serves every action.
void TVanteloAlbum::Bind(QAction* action, void (TVanteloAlbum::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
}

void TVanteloAlbum::ConnectActions()
{
    Bind(ui->aStart, &TVanteloAlbum::aStartExecute);
    Bind(ui->aStop, &TVanteloAlbum::aStopExecute);
    Bind(ui->aPauseResume, &TVanteloAlbum::aPauseResumeExecute);
    Bind(ui->aSaveSearch, &TVanteloAlbum::aSaveSearchExecute);
    Bind(ui->aExit, &TVanteloAlbum::aExitExecute);
    Bind(ui->aNewPrj, &TVanteloAlbum::aNewPrjExecute);
    Bind(ui->aOpenPrj, &TVanteloAlbum::aOpenPrjExecute);
    Bind(ui->aSave, &TVanteloAlbum::aSaveExecute);
    Bind(ui->aSaveAs, &TVanteloAlbum::aSaveAsExecute);
    Bind(ui->aSettings, &TVanteloAlbum::aSettingsExecute);
    Bind(ui->aAddFiles, &TVanteloAlbum::aAddFilesExecute);
    Bind(ui->aAddFolder, &TVanteloAlbum::aAddFolderExecute);
    Bind(ui->aDelFromPrj, &TVanteloAlbum::aDelFromPrjExecute);
    Bind(ui->aMoveUp, &TVanteloAlbum::aMoveUpExecute);
    Bind(ui->aMoveDown, &TVanteloAlbum::aMoveDownExecute);
    connect(pmPreview_, &QMenu::aboutToShow, this, [this] { RunGuarded([&] { pmPreviewPopup(); }); });
    Bind(ui->aAbout, &TVanteloAlbum::aAboutExecute);
    Bind(ui->aHelp, &TVanteloAlbum::aHelpExecute);
    Bind(ui->aEmail, &TVanteloAlbum::aEmailExecute);
    Bind(ui->aProgSet, &TVanteloAlbum::aProgSetExecute);

    Bind(ui->aSearch, &TVanteloAlbum::aSearchExecute);
    Bind(ui->aAdd2Prj, &TVanteloAlbum::aAdd2PrjExecute);
    Bind(ui->aRotateLeft, &TVanteloAlbum::aRotateLeftExecute);
    Bind(ui->aRotateRight, &TVanteloAlbum::aRotateRightExecute);
    Bind(ui->aFullScr, &TVanteloAlbum::aFullScrExecute);

    // The search button stands in for aSearch; it starts disabled, and aSearch's changes go to
    // search_->aSearchChanged.
    connect(ui->bSearch, &QPushButton::clicked, ui->aSearch, &QAction::trigger);
    connect(ui->aSearch, &QAction::changed, this, [this] { search_->aSearchChanged(); });
    ui->bSearch->setEnabled(false);
    // eSFolder is a TButtonEdit, cast so that it shares the line-edit loop; any text change in the
    // four fields calls eSChange.
    for (QLineEdit* edit : {ui->eSCaption, ui->eSWords, ui->eSCategory, static_cast<QLineEdit*>(ui->eSFolder)})
        connect(edit, &QLineEdit::textChanged, this, [this] { RunGuarded([&] { eSChange(); }); });
    connect(ui->eSFolder, &TButtonEdit::ButtonClick, this, [this] { RunGuarded([&] { eSFolderButtonClick(); }); });
    connect(ui->enmvSearch, &TThumbnailView::ImageSelect, this,
            [this](int idx) { RunGuarded([&] { enmvSearchImageSelect(idx); }); });
    connect(ui->iemv, &TThumbnailView::ImageDblClick, this, [this](int idx) { RunGuarded([&] { iemvDblClick(idx); }); });
    connect(ui->bAdd2Prj, &QPushButton::clicked, ui->aAdd2Prj, &QAction::trigger);
    // The Add to project button follows aAdd2Prj's enabled state whenever the action changes.
    connect(ui->aAdd2Prj, &QAction::changed, ui->bAdd2Prj,
            [this] { ui->bAdd2Prj->setEnabled(ui->aAdd2Prj->isEnabled()); });

    // Connected straight to the handler, without RunGuarded, unlike the other view signals.
    connect(ui->iemv, &TThumbnailView::BeforeImageDraw, this, &TVanteloAlbum::iemvBeforeImageDraw);
    connect(ui->iemv, &TThumbnailView::ImageSelect, this,
            [this](int idx) { RunGuarded([&] { iemvImageSelect(idx); }); });
    connect(ui->rv, &THelpPane::Jump, this, [this](int id) { RunGuarded([&] { rvJump(id); }); });
}

void TVanteloAlbum::EnableProjectActions()
{
    ui->aSettings->setEnabled(true);
    ui->aStart->setEnabled(true);
    ui->aSave->setEnabled(true);
    ui->aSaveAs->setEnabled(true);
}

// Only Resize events of the three panes are acted on; every event is still passed on to
// QMainWindow, so nothing is swallowed.
bool TVanteloAlbum::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == ui->pB)
            pBResize();
        else if (watched == ui->pL)
            pLResize();
        else if (watched == ui->pSearch)
            pSearchResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVanteloAlbum::pBResize()
{
    const int h = ui->pB->height();
    const int w = ui->pB->width();
    // The preview is a square 8 pixels in from the top, left and bottom; the tools take the rest
    // less 8 on each side. For a pane 600 by 113: a 97-pixel square, with the tools at x 113 and
    // 479 wide.
    const int side = h - 16;
    ui->ie->setGeometry(8, 8, side, side);
    ui->pTools->setGeometry(side + 16, 8, w - side - 24, h - 16);
}

void TVanteloAlbum::pLResize()
{
    const int w = ui->pL->width();
    // The caption strip is 22 high across the full width; the edits keep their y and height with
    // 16 pixels of margin on each side, and the Search button stays 16 from the right edge.
    ui->jvHP->setGeometry(0, 0, w, 22);
    for (QWidget* edit : {static_cast<QWidget*>(ui->eSCaption), static_cast<QWidget*>(ui->eSWords),
                          static_cast<QWidget*>(ui->eSCategory), static_cast<QWidget*>(ui->eSFolder)})
        edit->setGeometry(16, edit->y(), w - 32, edit->height());
    ui->bSearch->move(w - ui->bSearch->width() - 16, ui->bSearch->y());
}

void TVanteloAlbum::pSearchResize()
{
    // The button stays 8 from the right edge, and the path label ends 90 short of it: a pane 500
    // wide with a button 75 wide gives left 417 and a label 327 wide.
    const int left = ui->pSearch->width() - ui->bAdd2Prj->width() - 8;
    ui->bAdd2Prj->move(left, ui->bAdd2Prj->y());
    ui->lSPath->resize(left - 90, ui->lSPath->height());
}

void TVanteloAlbum::tsChange(int index)
{
    ui->nb->setCurrentIndex(index);
}

// ---------------------------------------------------------------- va.ini

TWindowPlacement TVanteloAlbum::CurrentPlacement() const
{
    // MView and LView record the preview pane's height and the left pane's width, which
    // ApplyPlacement gives back to the splitters.
    TWindowPlacement placement;
    placement.Left = x();
    placement.Top = y();
    placement.Width = width();
    placement.Height = height();
    placement.MView = ui->pB->height();
    placement.LView = ui->pL->width();
    return placement;
}

void TVanteloAlbum::ApplyPlacement(const TWindowPlacement& placement)
{
    // The saved place may be on a screen that is gone, or larger than the
    // screen there is now.
    const QRect fitted = FitOnScreen(QRect(placement.Left, placement.Top, placement.Width, placement.Height),
                                     AvailableScreenAreas());
    resize(fitted.size());
    move(fitted.topLeft());
    QList<int> horizontal = ui->s1->sizes();
    // The other side gets the splitter's total less the saved size, floored at 0: for sizes {177,
    // 411} and LView 200 that is 388.
    const int restH = std::max(0, horizontal.value(0) + horizontal.value(1) - placement.LView);
    ui->s1->setSizes({placement.LView, restH});
    QList<int> vertical = ui->s2->sizes();
    const int restV = std::max(0, vertical.value(0) + vertical.value(1) - placement.MView);
    ui->s2->setSizes({restV, placement.MView});
    // Until the window is shown the splitters have no room of their own;
    // the panes then keep their sizes because only the other side stretches.
    ui->pL->resize(placement.LView, ui->pL->height());
    ui->pB->resize(ui->pB->width(), placement.MView);
}

void TVanteloAlbum::LoadWindowSettings()
{
    TWindowPlacement placement;
    std::vector<std::string> recent;
    if (!::LoadWindowSettings(*elifSet_, placement, recent)) {
        // The design place and size, applied as the window system places
        // windows (the frame's corner at left, top).
        ApplyPlacement({355, 285, 593, 409, 113, 177});
        return;
    }
    ApplyPlacement(placement);
    // Saved paths are appended in their stored order, then the menu entries are rebuilt from them.
    for (const std::string& path : recent)
        tbxMRU_.Append(path);
    UpdateMRUItems();
}

void TVanteloAlbum::LoadProgramOptions()
{
    ::LoadProgramOptions(*elifSet_, FRenameFiles, FClearFolder);
}

void TVanteloAlbum::SaveProgramOptions()
{
    ::SaveProgramOptions(*elifSet_, FRenameFiles, FClearFolder);
}

void TVanteloAlbum::SaveWindowSettings()
{
    ::SaveWindowSettings(*elifSet_, CurrentPlacement(), tbxMRU_.Items());
}

void TVanteloAlbum::UpdateMRUItems()
{
    // The old MRU entries are removed before rebuilding, so that repeated calls never leave
    // duplicates in the menu.
    for (QAction* action : mruItems_) {
        mProject_->removeAction(action);
        // The item chosen may be the one whose signal is running.
        action->deleteLater();
    }
    mruItems_.clear();
    const std::vector<std::string>& items = tbxMRU_.Items();
    for (int i = 0; i < int(items.size()); ++i) {
        auto* action = new QAction(Q(TMRUList::Caption(i, items[size_t(i)])), mProject_);
        action->setToolTip(Q(items[size_t(i)]));
        action->setData(Q(items[size_t(i)]));
        mProject_->insertAction(mruSeparator_, action);
        // The entry's index is captured when it is built, so RecentItemChosen gets the position
        // the item had in tbxMRU_ at the last rebuild.
        connect(action, &QAction::triggered, this, [this, i] { RunGuarded([&] { lifecycle_->RecentItemChosen(i); }); });
        mruItems_ << action;
    }
}

// ---------------------------------------------------------------- the window's life

void TVanteloAlbum::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TVanteloAlbum::FormShow()
{
    // The pane layouts run on the first show only; FreeSplash runs on every show.
    if (!shown_) {
        shown_ = true;
        // The splitters know their room now: the panes take their sizes.
        pBResize();
        pLResize();
        pSearchResize();
    }
    FreeSplash();
}

void TVanteloAlbum::closeEvent(QCloseEvent* event)
{
    if (inStart_) {
        // The Start handler is still on the stack (its copy step lets
        // events through): stop the run and close once it has returned.
        publisher_->Stop();
        closePending_ = true;
        event->ignore();
        return;
    }
    // A settings file that cannot be written does not keep the window
    // open: the error is shown, the window closes all the same. Only the
    // question about an unsaved project can keep it.
    bool canClose = false;
    // FormCloseQuery sets canClose before it saves anything, so a failed settings write after that
    // still lets the window close.
    RunGuarded([&] { FormCloseQuery(canClose); });
    if (canClose) {
        // A search under way ends with the window.
        search_->Stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void TVanteloAlbum::FormCloseQuery(bool& CanClose)
{
    // Everything after this needs the user's consent; on a refusal nothing is torn down or saved.
    CanClose = lifecycle_->QueryClose();
    if (!CanClose)
        return;
    // Workers of a run under way stop, and are waited for, before the
    // temporary album folder they may be reading goes.
    publisher_.reset();
    // A fresh publisher replaces the old one, so publisher_ is never null for the handlers that
    // may still run.
    publisher_ = std::make_unique<TPublisher>(*publishHost_);
    ::DeleteAlbumTempFolder();
    SaveProgramOptions();
    SaveWindowSettings();
}

void TVanteloAlbum::aExitExecute()
{
    close();
}

// ---------------------------------------------------------------- help, about, program settings

void TVanteloAlbum::aAboutExecute()
{
    TfAbout about(this);
    about.exec();
}

void TVanteloAlbum::aHelpExecute()
{
    OpenHelp();
}

void TVanteloAlbum::aEmailExecute()
{
    SendFeedback();
}

// The options take the dialog's values only when it is accepted; they reach the settings file when
// the window closes.
void TVanteloAlbum::aProgSetExecute()
{
    TfPrgSet dialog(this, ui->aHelp);
    dialog.UI().cbRename->setChecked(FRenameFiles);
    dialog.UI().cbClearTrgDir->setChecked(FClearFolder);
    if (dialog.exec() == QDialog::Accepted) {
        FRenameFiles = dialog.UI().cbRename->isChecked();
        FClearFolder = dialog.UI().cbClearTrgDir->isChecked();
    }
}

// ---------------------------------------------------------------- view, preview, help pane

void TVanteloAlbum::iemvBeforeImageDraw(int idx)
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    if (!ui->iemv->ImageOriginalInfo(idx, width, height, bitDepth))
        return;
    // Text such as "1024x768x24bit"; it is only set when it differs, so redrawing a thumbnail does
    // not update it again.
    const QString info = QStringLiteral("%1x%2x%3bit").arg(width).arg(height).arg(bitDepth);
    if (ui->iemv->ImageInfoText(idx) != info)
        ui->iemv->SetImageInfoText(idx, info);
}

void TVanteloAlbum::iemvImageSelect(int idx)
{
    TBusyCursor busy;
    // Choosing a picture that cannot be read shows its placeholder and
    // empty search information; the error belongs to what the user then
    // does with it (turning it, saving into it).
    ui->ie->ShowFile(ui->iemv->ImageFileName(idx).toStdString());
    // The search fields show the information of the picture just loaded into the preview.
    ShowSearchInfo();
}

void TVanteloAlbum::BuildHelpPane()
{
    // The three jump texts are added in the order that rvJump's ids follow: 0 turns pictures left,
    // 1 turns them right and 2 saves the search information.
    THelpPane& rv = *ui->rv;
    rv.AddNL(Q(SRotateHint()), THelpPane::tsBuildInHint, THelpPane::psInfo);
    rv.AddNL(Q(SUse()), THelpPane::tsNormal, THelpPane::psDefault);
    rv.Add(Q(SLeft()), THelpPane::tsJump);
    rv.Add(Q(SSlash()), THelpPane::tsNormal);
    rv.Add(Q(SRight()), THelpPane::tsJump);
    rv.Add(Q(SRotateButtons()), THelpPane::tsNormal);
    rv.AddNL(Q(SSearchHint()), THelpPane::tsBuildInHint, THelpPane::psInfo);
    rv.AddNL(Q(SEnterName()), THelpPane::tsNormal, THelpPane::psDefault);
    FInfoNameEdit = new QLineEdit;
    FInfoNameEdit->setObjectName(QStringLiteral("FInfoNameEdit"));
    rv.AddControlNL(FInfoNameEdit, THelpPane::psDefault);
    rv.AddNL(Q(SEnterKeywords()), THelpPane::tsNormal, THelpPane::psDefault);
    FInfoKeywordsEdit = new QLineEdit;
    FInfoKeywordsEdit->setObjectName(QStringLiteral("FInfoKeywordsEdit"));
    rv.AddControlNL(FInfoKeywordsEdit, THelpPane::psDefault);
    rv.AddNL(Q(SEnterCategory()), THelpPane::tsNormal, THelpPane::psDefault);
    FInfoCategoryEdit = new QLineEdit;
    FInfoCategoryEdit->setObjectName(QStringLiteral("FInfoCategoryEdit"));
    rv.AddControlNL(FInfoCategoryEdit, THelpPane::psDefault);
    rv.AddNL(Q(SSaveInfoClick()), THelpPane::tsNormal, THelpPane::psDefault);
    rv.Add(Q(SSaveInfoHere()), THelpPane::tsJump);
    rv.Add(QStringLiteral("."), THelpPane::tsNormal);
    rv.Format();
}

void TVanteloAlbum::rvJump(int id)
{
    // Nothing happens with an empty project view; unknown ids are ignored.
    if (ui->iemv->ImageCount() == 0)
        return;
    switch (id) {
    case 0:
        TurnSelectedPictures(*ui->iemv, *ui->ie, TTurnDirection::Left);
        break;
    case 1:
        TurnSelectedPictures(*ui->iemv, *ui->ie, TTurnDirection::Right);
        break;
    case 2:
        SaveSearchInfo();
        break;
    default:
        break;
    }
}

void TVanteloAlbum::aRotateLeftExecute()
{
    rvJump(0);
}

void TVanteloAlbum::aRotateRightExecute()
{
    rvJump(1);
}

void TVanteloAlbum::aFullScrExecute()
{
    // The viewer shows what the preview holds, so it follows the last selection.
    ShowViewer(*ui->ie, this);
}

void TVanteloAlbum::iemvDblClick(int)
{
    // A double click acts as the Full screen action, whichever picture is clicked.
    ui->aFullScr->trigger();
}

// ---------------------------------------------------------------- picture search

void TVanteloAlbum::eSChange()
{
    // The picture search handlers here all forward to search_.
    search_->eSChange();
}

void TVanteloAlbum::eSFolderButtonClick()
{
    search_->eSFolderButtonClick();
}

void TVanteloAlbum::aSearchExecute()
{
    search_->aSearchExecute();
}

void TVanteloAlbum::enmvSearchImageSelect(int idx)
{
    search_->enmvSearchImageSelect(idx);
}

void TVanteloAlbum::aAdd2PrjExecute()
{
    search_->aAdd2PrjExecute();
}

// ---------------------------------------------------------------- search information

void TVanteloAlbum::ShowSearchInfo()
{
    // The three fields show the name, keywords and category drawn from the preview picture's IPTC
    // data.
    const TSearchInfo info = SearchInfoOf(ui->ie->Params().Meta.IPTC);
    FInfoNameEdit->setText(Q(info.Name));
    FInfoKeywordsEdit->setText(Q(info.Keywords));
    FInfoCategoryEdit->setText(Q(info.Category));
}

void TVanteloAlbum::SaveSearchInfo()
{
    // With no pictures in the view there is nothing to write to.
    if (ui->iemv->ImageCount() == 0)
        return;
    // The fields are read once, so every selected picture gets the same three values.
    const std::string name = FInfoNameEdit->text().toStdString();
    const std::string keywords = FInfoKeywordsEdit->text().toStdString();
    const std::string category = FInfoCategoryEdit->text().toStdString();
    std::vector<std::string> left;
    try {
        TBusyCursor busy;
        std::string written;
        for (int idx : ui->iemv->SelectedImages()) {
            const std::string path = ui->iemv->ImageFileName(idx).toStdString();
            // The picture's markers are rewritten; a JPEG's compressed data
            // stays byte for byte, so no quality is lost.
            std::string why;
            if (!SaveSearchInfoToFile(path, name, keywords, category, &why) && !why.empty())
                left.push_back(why);
            written = path;
        }
        // The preview ends on the last picture written, as after a
        // selection; the ones before it would only be decoded to be
        // replaced.
        if (!written.empty())
            ui->ie->LoadFromFile(written);
    } catch (...) {
        // The pictures skipped so far are still reported before the exception goes on.
        ShowPicturesLeftAsTheyAre(this, left);
        throw;
    }
    ShowPicturesLeftAsTheyAre(this, left);
}

void TVanteloAlbum::aSaveSearchExecute()
{
    SaveSearchInfo();
}

// ---------------------------------------------------------------- the project

void TVanteloAlbum::aNewPrjExecute()
{
    // The project handlers below only forward to lifecycle_.
    lifecycle_->aNewPrjExecute();
}

bool TVanteloAlbum::NewProject()
{
    return lifecycle_->NewProject();
}

void TVanteloAlbum::aOpenPrjExecute()
{
    lifecycle_->aOpenPrjExecute();
}

void TVanteloAlbum::tbxMRUClick(const std::string& FileName)
{
    lifecycle_->tbxMRUClick(FileName);
}

void TVanteloAlbum::aSaveExecute()
{
    lifecycle_->aSaveExecute();
}

void TVanteloAlbum::aSaveAsExecute()
{
    lifecycle_->aSaveAsExecute();
}

void TVanteloAlbum::aSettingsExecute()
{
    lifecycle_->aSettingsExecute();
}

bool TVanteloAlbum::ValidateProject()
{
    return lifecycle_->ValidateProject();
}

bool TVanteloAlbum::SaveProject(const std::string& path)
{
    return lifecycle_->SaveProject(path);
}

bool TVanteloAlbum::LoadProject(const std::string& path)
{
    return lifecycle_->LoadProject(path);
}

void TVanteloAlbum::ReadProjectFileList()
{
    lifecycle_->ReadProjectFileList();
}

void TVanteloAlbum::FillThumbnailView(const TFileList& list)
{
    lifecycle_->FillThumbnailView(list);
}

// ---------------------------------------------------------------- editing the picture list

void TVanteloAlbum::aAddFilesExecute()
{
    // The picture-list handlers below only forward to pictureList_.
    pictureList_->aAddFilesExecute();
}

void TVanteloAlbum::aAddFolderExecute()
{
    pictureList_->aAddFolderExecute();
}

void TVanteloAlbum::ftFound(const std::string& Foundfile, bool IsDirectory, double Filesize, double TotalSize,
                            bool& IsValidFile)
{
    pictureList_->ftFound(Foundfile, IsDirectory, Filesize, TotalSize, IsValidFile);
}

void TVanteloAlbum::ftSearchOver()
{
    pictureList_->ftSearchOver();
}

void TVanteloAlbum::jvddDrop(const QStringList& paths)
{
    pictureList_->jvddDrop(paths);
}

bool TVanteloAlbum::IsSupportedImageExt(const std::string& ext)
{
    return TPictureListEditor::IsSupportedImageExt(ext);
}

void TVanteloAlbum::aDelFromPrjExecute()
{
    pictureList_->aDelFromPrjExecute();
}

void TVanteloAlbum::aMoveUpExecute()
{
    pictureList_->aMoveUpExecute();
}

void TVanteloAlbum::aMoveDownExecute()
{
    pictureList_->aMoveDownExecute();
}

void TVanteloAlbum::pmPreviewPopup()
{
    pictureList_->pmPreviewPopup();
}

// ---------------------------------------------------------------- publishing

void TVanteloAlbum::aStartExecute()
{
    // A second Start during a run is ignored.
    if (publisher_->Busy())
        return;
    inStart_ = true;
    struct TLeave {
        TVanteloAlbum& window;
        // Runs on every way out of Start, exceptions included. A close asked for during the run is
        // posted with a zero-time timer, so it only runs once this handler has left the stack.
        ~TLeave()
        {
            window.inStart_ = false;
            if (window.closePending_) {
                window.closePending_ = false;
                QTimer::singleShot(0, &window, &QWidget::close);
            }
        }
    } leave{*this};
    publisher_->Start(FProperties, FRenameFiles, FClearFolder);
}

void TVanteloAlbum::aStopExecute()
{
    // A Stop with no run under way is left to the publisher.
    publisher_->Stop();
}

void TVanteloAlbum::aPauseResumeExecute()
{
    // The Pause caption is switched by the publisher through the host's SetPaused.
    publisher_->PauseResume();
}
