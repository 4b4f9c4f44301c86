/*
 * Runs the project settings wizard: a page stack with Back and Next, where Next becomes Finish on
 * page 2, for a project's target folder, thumbnail and image sizes, style, index grid, titles,
 * encoding and picture list. InitSettings fills the controls either with defaults or from the
 * project file, using the main window's project store. Finish, or accept, validates the controls
 * and then writes them all back to that same store. Pictures come from a folder search, a file
 * dialog or the project's Files section. The style preview window is created on demand and deleted
 * when its button is pressed again, when the first page is left, or when the dialog is destroyed.
 */
#include "uSet.h"

#include <QApplication>
#include <QComboBox>
#include <QShowEvent>

#include "AppFolders.h"
#include "BusyCursor.h"
#include "ControlTags.h"
#include "Dialogs.h"
#include "ElIniFile.h"
#include "MakerAddresses.h"
#include "PathUtils.h"
#include "PictureFilter.h"
#include "PictureListEditor.h"
#include "PrjConst.h"
#include "ProjectFile.h"
#include "ProfileFile.h"
#include "StyleList.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "ui_uSet.h"
#include "uMain.h"
#include "uThemePreview.h"

namespace {


// The lists of "encoding.ini" come through buffers of these sizes.
constexpr size_t kEncodingNamesBuffer = 16384;
constexpr size_t kEncodingCodeBuffer = 2048;
// Charset that GetEncodingCode returns when the encoding name is not a key in "encoding.ini".
constexpr const char* kDefaultCharset = "iso-8859-1";

// The controls that Resize Images enables.
constexpr int kImageSizeTag = 3;

// fromStdString reads the bytes as UTF-8, and toStdString writes UTF-8.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

// A handler run under the central error box.
template <typename Handler>
auto Guarded(Handler handler)
{
    // Drops whatever arguments the signal carries, so one wrapper fits clicked(bool),
    // toggled(bool) and currentTextChanged(QString) alike.
    return [handler](auto&&...) { RunGuarded(handler); };
}

// Checks or unchecks one of a pair of radio buttons the way a radio group
// does: checking one unchecks the other, unchecking leaves the other alone.
void SetRadio(QAbstractButton* button, bool on)
{
    if (on) {
        button->setChecked(true);
        return;
    }
    // Qt refuses to uncheck an auto-exclusive button while it is the checked one, so exclusivity
    // is lifted only for this one call.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

// Returns the exact match if there is one, else the first match that ignores case, else -1. With
// items "Upper" and "upper", the name "upper" gives 1, while "UPPER" gives 0 because only a
// case-insensitive match exists.
int FindListItem(const QComboBox* box, const QString& name)
{
    // Two items may differ only in letter case ("upper" and "UPPER" are two
    // styles): the one spelt exactly so wins.
    int folded = -1;
    for (int i = 0; i < box->count(); ++i) {
        const QString item = box->itemText(i);
        if (item == name)
            return i;
        if (folded < 0 && item.compare(name, Qt::CaseInsensitive) == 0)
            folded = i;
    }
    return folded;
}

void SelectListItem(QComboBox* box, const QString& name)
{
    const int index = FindListItem(box, name);
    box->setCurrentIndex(index);
    // With no match the selection is cleared, and an editable box would still show its old text,
    // so that text is emptied.
    if (index < 0)
        box->setEditText(QString());
}

TfSettings::TfSettings(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TfSettings>())
{
    InitShellResources();
    ui->setupUi(this);
    setFixedSize(640, 418);
    // "MS Sans Serif" is asked for; the desktop's substitute stands in.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    ui->iDecor->setPixmap(QPixmap(QStringLiteral(":/icons/wizard-side.svg")));
    for (QWidget* header : {ui->pHeader0, ui->pHeader1, ui->pHeader2, ui->pHeader3}) {
        QPalette white = header->palette();
        white.setColor(QPalette::Window, Qt::white);
        header->setPalette(white);
    }

    // The maker's link: bold Verdana in the application workspace colour,
    // tracked in the program's link colours.
    ui->lbUrl->setText(QString::fromLatin1(kMakerWebAddress));
    ui->lbUrl->SetURL(QString::fromLatin1(kMakerWebAddress));
    ui->lbUrl->SetFontColor(QApplication::palette().color(QPalette::Dark));
    ui->lbUrl->Loaded();

    ui->iemvPrjFiles->SetThumbSize(98, 98);
    ui->iemvPrjFiles->SetMultiSelect(true);

    // Each file or folder the search finds is passed to ftFound.
    ft.OnFound = [this](const std::string& Foundfile, bool IsDirectory, double Filesize, double TotalSize,
                        bool& IsValidFile) { ftFound(Foundfile, IsDirectory, Filesize, TotalSize, IsValidFile); };

    connect(ui->bNext2, &QPushButton::clicked, this, Guarded([this] { bNext2Click(); }));
    connect(ui->bPrev, &QPushButton::clicked, this, Guarded([this] { bPrevClick(); }));
    connect(ui->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->nb, &QStackedWidget::currentChanged, this, [this](int page) { nbPageChanged(page); });
    connect(ui->bBrowseTarget, &QToolButton::clicked, this, Guarded([this] { bBrowseTargetClick(); }));
    connect(ui->cbIBig, &QCheckBox::toggled, this, Guarded([this] { cbIBigClick(); }));
    connect(ui->cbIResize, &QCheckBox::toggled, this, Guarded([this] { cbIResizeClick(); }));
    connect(ui->sbAddFolder, &QToolButton::clicked, this, Guarded([this] { bAddFolderClick(); }));
    connect(ui->sbAddFiles, &QToolButton::clicked, this, Guarded([this] { sbAddFilesClick(); }));
    connect(ui->sbDeleteFiles, &QToolButton::clicked, this, Guarded([this] { sbDeleteFilesClick(); }));
    connect(ui->sbPreview, &QToolButton::clicked, this, Guarded([this] { sbPreviewClick(); }));
    connect(ui->cbStyle, &QComboBox::currentTextChanged, this, Guarded([this] { cbStyleChange(); }));

    // currentChanged does not fire for the page already shown, so the Back button and the Next
    // caption are set once by hand.
    nbPageChanged(ui->nb->currentIndex());
    // Filling and selecting cbStyle fires currentTextChanged, which reaches cbStyleChange; that
    // handler does nothing until a preview window exists.
    FormCreate();
}

TfSettings::~TfSettings()
{
    FormDestroy();
}

void TfSettings::FormCreate()
{
    fThemePreview = nullptr;
    FillStyleList();
    FillEncodingList();
    SelectListItem(ui->cbStyle, QStringLiteral("default"));
}

void TfSettings::FormDestroy()
{
    if (fThemePreview) {
        delete fThemePreview;
        fThemePreview = nullptr;
    }
}

void TfSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program run FormShow; shows the window system makes, such as a
    // restore, are skipped.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfSettings::FormShow()
{
    // toggled fires only when the check actually changes, so a loaded value equal to the form's
    // default would leave the sized controls untouched; this applies the current state once.
    cbIResizeClick();
}

TElIniFile& TfSettings::Store() const
{
    // Without a main window there is no project store, so this throws instead of returning.
    if (!VanteloAlbum)
        throw Exception("The project store is not available.");
    return VanteloAlbum->elifPrj();
}

TWizardDialogFolders& TfSettings::DialogFolders()
{
    // Without the main window, the dialog's own folders remember where its dialogs last opened.
    return VanteloAlbum ? VanteloAlbum->WizardFolders() : ownFolders_;
}

// ---------------------------------------------------------------- values

void TfSettings::InitSettings()
{
    if (FNewProject)
        SetDefaults();
    else
        LoadFromProject(CurrentProjectPath);
}

void TfSettings::SetDefaults()
{
    ui->eTarget->setText(Q(AlbumsFolder));
    ui->eThmb->setValue(120);
    SetRadio(ui->rbW, true);
    SetRadio(ui->rbH, false);
    ui->cbIResize->setChecked(true);
    ui->cbIBig->setChecked(true);
    ui->eImg->setValue(800);
    SelectListItem(ui->cbStyle, QStringLiteral("default"));
    ui->eRow->setValue(4);
    ui->eCol->setValue(4);
    ui->eTitle->setText(QStringLiteral("NoTitle"));
    ui->eName->setText(QStringLiteral("NoName"));
    // The first listed encoding is the default; with an empty list the box is left with nothing
    // selected and no text.
    if (ui->cbEncoding->count() > 0) {
        ui->cbEncoding->setCurrentIndex(0);
    } else {
        ui->cbEncoding->setCurrentIndex(-1);
        ui->cbEncoding->setEditText(QString());
    }
}

void TfSettings::LoadFromProject(const std::string& Path)
{
    // A project file that does not exist gets the same defaults as a new project.
    if (!FileExists(Path)) {
        SetDefaults();
        return;
    }
    TElIniFile& store = Store();
    // Points the store at the file and reads it, replacing whatever the store held before.
    store.SetPath(Path);
    store.Load();
    // Values beyond a number control's range show, and are written back,
    // as the nearest end of that range.
    ui->eTarget->setText(Q(store.ReadString("General", "TargetFolder", "")));
    ui->eThmb->setValue(store.ReadInteger("Thumbnails", "Size", 120));
    SetRadio(ui->rbW, store.ReadBool("Album", "UseWidth", true));
    // The two flags are applied one after another. If both are true, rbH ends up checked and rbW
    // unchecked; if both are false, neither button is checked.
    SetRadio(ui->rbH, store.ReadBool("Album", "UseHeight", false));
    ui->cbIBig->setChecked(store.ReadBool("Album", "Big", false));
    ui->cbIResize->setChecked(store.ReadBool("Image", "Resize", true));
    ui->eImg->setValue(store.ReadInteger("Image", "Size", 800));
    SelectListItem(ui->cbStyle, Q(store.ReadString("Style", "Name", "default")));
    ui->eRow->setValue(store.ReadInteger("Index", "Row", 4));
    ui->eCol->setValue(store.ReadInteger("Index", "Col", 4));
    ui->eTitle->setText(Q(store.ReadString("Gallery", "Title", "NoTitle")));
    ui->eName->setText(Q(store.ReadString("Gallery", "Name", "NoName")));
    SelectListItem(ui->cbEncoding, Q(store.ReadString("Encoding", "Name", "Western (Latin1)")));

    // Cleared first so that loading again does not add to the earlier list.
    ui->iemvPrjFiles->Clear();
    // Keys "0", "1" and so on are read until the first one that is missing; with keys 0, 1 and 3,
    // only two pictures load.
    for (int i = 0;; ++i) {
        bool found = false;
        const std::string path = store.ReadString("Files", std::to_string(i), "", &found);
        if (!found)
            break;
        AppendPicture(Q(path));
    }
}

bool TfSettings::SaveToProject(const std::string& Path)
{
    TElIniFile& store = Store();
    store.SetPath(Path);
    // Remembered before writing, so later saves go to the same file.
    CurrentProjectPath = Path;
    store.WriteString("General", "TargetFolder", Trim(S(ui->eTarget->text())));
    store.WriteInteger("Thumbnails", "Size", ui->eThmb->value());
    store.WriteBool("Album", "UseWidth", ui->rbW->isChecked());
    store.WriteBool("Album", "UseHeight", ui->rbH->isChecked());
    store.WriteBool("Image", "Resize", ui->cbIResize->isChecked());
    store.WriteBool("Album", "Big", ui->cbIBig->isChecked());
    store.WriteInteger("Image", "Size", ui->eImg->value());
    store.WriteString("Style", "Name", S(ui->cbStyle->currentText()));
    store.WriteInteger("Index", "Row", ui->eRow->value());
    store.WriteInteger("Index", "Col", ui->eCol->value());
    store.WriteString("Gallery", "Title", S(ui->eTitle->text()));
    store.WriteString("Gallery", "Name", S(ui->eName->text()));
    // The name is written together with its charset from "encoding.ini"; a name not found there
    // gets kDefaultCharset.
    const std::string encoding = S(ui->cbEncoding->currentText());
    store.WriteString("Encoding", "Name", encoding);
    store.WriteString("Encoding", "Code", GetEncodingCode(encoding));
    // The whole section is removed and rewritten, so a shorter list leaves no old keys behind for
    // LoadFromProject to read.
    store.ClearKey("Files");
    for (int i = 0; i < ui->iemvPrjFiles->ImageCount(); ++i)
        store.WriteString("Files", std::to_string(i), Trim(S(ui->iemvPrjFiles->ImageFileName(i))));
    return store.Save();
}

void TfSettings::ValidateSettings()
{
    // A blank folder raises "Unable to create directory" here.
    if (!ForceDirectories(Trim(S(ui->eTarget->text()))))
        throw Exception(SCannotCreateAlbumFolder());
    // The box is editable and keeps its list position while its text is
    // typed over; the text is what gets written and published, so it must
    // name a listed style. A name typed in other letter case is taken as
    // the listed one, whose cabinet the publishing opens, unless a listed
    // name is spelt exactly so.
    const QString typed = Q(Trim(S(ui->cbStyle->currentText())));
    // An empty or unlisted name is an error. A name listed only in other letter case is taken as
    // that listed item.
    const int style = typed.isEmpty() ? -1 : FindListItem(ui->cbStyle, typed);
    if (style < 0)
        throw Exception(SGalleryStyleAbsent());
    // The box is set to the listed spelling, so typing "DEFAULT" while only "default" is listed
    // writes "default".
    ui->cbStyle->setCurrentIndex(style);
    ui->cbStyle->setEditText(ui->cbStyle->itemText(style));
    if (Trim(S(ui->eTitle->text())).empty())
        throw Exception(SGalleryHeaderAbsent());
    if (Trim(S(ui->eName->text())).empty())
        throw Exception(SGalleryNameAbsent());
    if (ui->eRow->value() < 1)
        throw Exception(SEnterRows());
    if (ui->eCol->value() < 1)
        throw Exception(SEnterColumns());
}

// ---------------------------------------------------------------- closing

void TfSettings::accept()
{
    // QDialog::accept runs only when FormCloseQuery returns true; otherwise the dialog stays open.
    if (FormCloseQuery())
        QDialog::accept();
}

bool TfSettings::FormCloseQuery()
{
    return RunGuarded([this] {
        ValidateSettings();
        // A project with no path yet is saved under the unnamed project's path.
        if (CurrentProjectPath.empty())
            CurrentProjectPath = UnnamedProjectPath();
        SaveToProject(CurrentProjectPath);
    });
}

// ---------------------------------------------------------------- pages

void TfSettings::bNext2Click()
{
    // Finish moves on to the last page first, as Next does; the close is
    // tried from there.
    const bool finish = nextFinishes_;
    // The flag is read before bNext because a page change runs nbPageChanged, which sets the flag
    // again.
    bNext();
    if (finish)
        accept();
}

void TfSettings::bNext()
{
    // Leaving the first page deletes any open style preview.
    if (ui->nb->currentIndex() == 0 && fThemePreview) {
        delete fThemePreview;
        fThemePreview = nullptr;
    }
    const int next = ui->nb->currentIndex() + 1;
    // On the last page, Next leaves the page as it is.
    if (next < ui->nb->count())
        ui->nb->setCurrentIndex(next);
}

void TfSettings::bPrevClick()
{
    const int previous = ui->nb->currentIndex() - 1;
    if (previous >= 0)
        ui->nb->setCurrentIndex(previous);
}

void TfSettings::nbPageChanged(int page)
{
    ui->bPrev->setEnabled(page != 0);
    // Page 2 turns Next into Finish.
    nextFinishes_ = page == 2;
    ui->bNext2->setText(Q(nextFinishes_ ? SFinish() : SNextPage()));
}

void TfSettings::bBrowseTargetClick()
{
    TDialogFolder& start = DialogFolders().AlbumFolder;
    const QString folder = TDialogs::Current().ExistingDirectory(this, tr("Select Folder"), QString(), start.Start());
    // An empty result means the dialog was cancelled, so the remembered folder and the target stay
    // as they were.
    if (folder.isEmpty())
        return;
    start.FolderChosen(folder);
    ui->eTarget->setText(folder);
}

void TfSettings::cbIBigClick()
{
    // A checked Big disables the choice between width and height.
    const bool free = !ui->cbIBig->isChecked();
    ui->rbW->setEnabled(free);
    ui->rbH->setEnabled(free);
}

void TfSettings::cbIResizeClick()
{
    // Enables or disables every control tagged kImageSizeTag together with the Resize Images
    // check.
    EnableControlsByTag(this, kImageSizeTag, ui->cbIResize->isChecked());
}

// ---------------------------------------------------------------- picture list

void TfSettings::AppendPicture(const QString& path)
{
    TPictureListEditor::AppendPicture(*ui->iemvPrjFiles, S(path));
}

void TfSettings::bAddFolderClick()
{
    TDialogFolder& start = DialogFolders().AddFolder;
    const QString folder = TDialogs::Current().ExistingDirectory(this, tr("Select Folder"), QString(), start.Start());
    if (folder.isEmpty())
        return;
    start.FolderChosen(folder);
    // During the search the busy cursor shows, Next is disabled and thumbnail redraws wait;
    // TFinally's destructor undoes the last two even if the search throws.
    TBusyCursor busy;
    ui->bNext2->setEnabled(false);
    ui->iemvPrjFiles->LockUpdate();
    struct TFinally {
        TfSettings& wizard;
        ~TFinally()
        {
            wizard.ui->iemvPrjFiles->UnlockUpdate();
            wizard.ui->bNext2->setEnabled(true);
        }
    } finally{*this};
    ft.SubDirectorySearch = ui->cbSubFolders->isChecked();
    // Searches the chosen folder, and its subfolders when the box is checked, for these picture
    // masks; ftFound decides which files are kept.
    ft.Search(S(folder), {"*.jpg", "*.png", "*.bmp", "*.pcx", "*.tif", "*.wmf", "*.emf", "*.ico", "*.cur", "*.gif"});
    // Report is called once, after the whole batch has been admitted.
    admission_.Report(this);
}

void TfSettings::ftFound(const std::string& Foundfile, bool IsDirectory, double, double, bool&)
{
    // A folder whose name happens to match a mask holds no picture.
    if (!IsDirectory && admission_.Admit(Foundfile))
        AppendPicture(Q(Foundfile));
}

void TfSettings::sbAddFilesClick()
{
    ui->bNext2->setEnabled(false);
    struct TFinally {
        QWidget* next;
        ~TFinally() { next->setEnabled(true); }
    } finally{ui->bNext2};
    TDialogFolder& start = DialogFolders().AddFiles;
    const QStringList files =
        TDialogs::Current().OpenFileNames(this, tr("Open"), start.Start(), PictureOpenFilter(), true);
    // Only the first chosen file sets where the next file dialog opens.
    if (!files.isEmpty())
        start.FileChosen(files.front());
    // Each file passes through admission_, just as the files of a folder search do.
    for (const QString& file : files)
        if (admission_.Admit(file))
            AppendPicture(file);
    admission_.Report(this);
}

void TfSettings::sbDeleteFilesClick()
{
    if (ShowMessage(this, Q(SConfirmDeleteFiles()), Q(SAttention()), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Warning) != QMessageBox::Yes)
        return;
    const QList<int> selected = ui->iemvPrjFiles->SelectedImages();
    // Deletes from the last selected entry to the first, so for an ascending selection such as {2,
    // 5}, index 5 goes before 2 and no index still to be deleted shifts.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        ui->iemvPrjFiles->DeleteImage(*it);
}

// ---------------------------------------------------------------- lists

void TfSettings::FillStyleList()
{
    ui->cbStyle->clear();
    for (const std::string& name : StyleNames(ProgramFolder + "styles/"))
        ui->cbStyle->addItem(Q(name));
}

std::string TfSettings::EncodingFile() const
{
    std::string folder = ProgramFolder;
    AddSlashIfNotBlank(folder);
    return folder + "encoding.ini";
}

void TfSettings::FillEncodingList()
{
    ui->cbEncoding->clear();
    // One list item per key name in the "encoding" section, read through a buffer of
    // kEncodingNamesBuffer.
    for (const std::string& name : TProfileFile(EncodingFile()).KeyNames("encoding", kEncodingNamesBuffer))
        ui->cbEncoding->addItem(Q(name));
}

std::string TfSettings::GetEncodingCode(const std::string& Name) const
{
    return TProfileFile(EncodingFile()).ReadString("encoding", Name, kDefaultCharset, kEncodingCodeBuffer);
}

// ---------------------------------------------------------------- style preview

void TfSettings::sbPreviewClick()
{
    // The Preview button toggles the window: a second press deletes it.
    if (fThemePreview) {
        delete fThemePreview;
        fThemePreview = nullptr;
        return;
    }
    fThemePreview = new TfThemePreview(this);
    // Opens the preview beside the dialog's right frame edge, level with the dialog's top.
    fThemePreview->SetPreviewPosition(x() + frameGeometry().width(), y());
    // A picture that cannot be read is reported; the window still opens.
    struct TShowAtEnd {
        ~TShowAtEnd()
        {
            if (fThemePreview)
                fThemePreview->show();
        }
    } show;
    // Loads the preview picture of the style currently chosen.
    cbStyleChange();
}

void TfSettings::cbStyleChange()
{
    if (!fThemePreview)
        return;
    // Loads the ".jpg" named after the style from the program's styles folder.
    fThemePreview->LoadPreviewPicture(
        StyleFilePath(WithSlash(ProgramFolder) + "styles/", S(ui->cbStyle->currentText()), ".jpg"));
}
