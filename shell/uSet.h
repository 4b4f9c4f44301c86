#pragma once
// The project settings wizard: sets up a new album project or edits the
// open one in four pages (style, titles, encoding, album folder and table
// size; the picture list; the size rules; a last page that Finish passes
// through). It exchanges its values with the main window only through the
// project file, which it reads and writes through the main window's
// project store.

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "PictureAdmission.h"
#include "WizardDialogFolders.h"
#include "XFindTool.h"

namespace Ui {
class TfSettings;
}

class QComboBox;
class TElIniFile;

class TfSettings : public QDialog {
    Q_OBJECT
public:
    // Fills the style and encoding lists and selects the style "default".
    explicit TfSettings(QWidget* owner);
    ~TfSettings() override;

    Ui::TfSettings& UI() { return *ui; }

    // Set by the creator before InitSettings: a new project rather than
    // the open one.
    bool FNewProject = false;

    // New project: the defaults; otherwise the project file at
    // CurrentProjectPath.
    void InitSettings();
    void SetDefaults();
    // The file's values and pictures; the defaults when no file exists.
    void LoadFromProject(const std::string& Path);
    // Writes every setting and the picture list; the store's Save result.
    bool SaveToProject(const std::string& Path);
    // Raises the first failing check's message; creates the album folder.
    void ValidateSettings();

    // The picture list: appends one path, numbered by its position.
    void AppendPicture(const QString& path);
    void FillStyleList();
    void FillEncodingList();
    // The charset code of an encoding's display name from "encoding.ini";
    // "iso-8859-1" when the file, its section or the name is missing.
    std::string GetEncodingCode(const std::string& Name) const;

    // Finish: the settings are checked and written before the wizard
    // closes with OK; a failure shows its message and keeps it open.
    void accept() override;

    // Event handlers.
    void bNext();
    void bPrevClick();
    void nbPageChanged(int page);
    void bBrowseTargetClick();
    void cbIBigClick();
    void cbIResizeClick();
    void bAddFolderClick();
    void ftFound(const std::string& Foundfile, bool IsDirectory, double Filesize, double TotalSize,
                 bool& IsValidFile);
    void sbAddFilesClick();
    void sbDeleteFilesClick();
    void sbPreviewClick();
    void cbStyleChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    // True when the settings were written; errors are shown, not raised.
    bool FormCloseQuery();
    // The click of the Next / Finish button.
    void bNext2Click();
    TElIniFile& Store() const;
    // The main window's, or the wizard's own when it has none.
    TWizardDialogFolders& DialogFolders();
    std::string EncodingFile() const;

    std::unique_ptr<Ui::TfSettings> ui;
    TXFindTool ft;
    // The files an add left out, told at its end.
    TPictureAdmission admission_;
    TWizardDialogFolders ownFolders_;
    // Set while Next reads "Finish": a click then closes with OK.
    bool nextFinishes_ = false;
};

// The index of the item whose text is name: spelt exactly so if there is
// one, else equal without regard to letter case; -1 without either.
int FindListItem(const QComboBox* box, const QString& name);

// Selects the item FindListItem finds; without one the box shows no
// selection and empty text.
void SelectListItem(QComboBox* box, const QString& name);
