/*
 * Routes every dialog call through TDialogs::Current(). That call answers the installed object or,
 * when none is installed, a single TSystemDialogs that shows the real Qt dialogs. The file and
 * folder methods run a QFileDialog modally and turn a cancel, or an accepted dialog with no
 * selection, into an empty result. TDialogFolder remembers the last folder one dialog used and
 * falls back on PicturesFolder(). ShowMessage and ShowErrorBox go through Current(), so an
 * installed object answers them too.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The real dialogs; each call blocks in exec() until the user closes the dialog.
class TSystemDialogs : public TDialogs {
public:
    QMessageBox::StandardButton MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                           QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, caption, text, buttons, owner);
        // NoButton leaves the default to QMessageBox's own choice.
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        // exec() answers the StandardButton value of the pressed button, so the cast gives it back
        // unchanged.
        return QMessageBox::StandardButton(box.exec());
    }

    void ShowError(QWidget* owner, const QString& message) override
    {
        // The caption is the application's display name, with a single Ok button.
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok,
                        owner);
        box.exec();
    }

    QStringList OpenFileNames(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                              bool multiSelect) override
    {
        if (multiSelect)
            return QFileDialog::getOpenFileNames(owner, title, folder, filter);
        // The single-select dialog answers an empty name on cancel; it becomes an empty list so
        // both branches answer alike.
        const QString name = QFileDialog::getOpenFileName(owner, title, folder, filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }

    QString OpenFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override
    {
        QFileDialog dialog(owner, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Any name is taken: one that does not exist is for the opening to
        // report.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString SaveFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix, bool confirmOverwrite) override
    {
        QFileDialog dialog(owner, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // The option is the negation: confirmOverwrite true clears DontConfirmOverwrite, so Qt
        // asks before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString ExistingDirectory(QWidget* owner, const QString& title, const QString& prompt,
                              const QString& folder) override
    {
        QFileDialog dialog(owner, title, folder);
        // Directory mode with ShowDirsOnly lets only folders be chosen and hides files from the
        // listing.
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // The prompt stands where the dialog shows the chosen name.
        if (!prompt.isEmpty())
            dialog.setLabelText(QFileDialog::FileName, prompt);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
};

// Made on first use and kept until the program ends; Current() falls back on it.
TSystemDialogs& SystemDialogs()
{
    static TSystemDialogs dialogs;
    return dialogs;
}

// The dialogs a caller installed, not owned here; nullptr means the real ones.
TDialogs* installed = nullptr;

} // namespace

TDialogs& TDialogs::Current()
{
    return installed ? *installed : SystemDialogs();
}

void TDialogs::Install(TDialogs* dialogs)
{
    installed = dialogs;
}

QString TDialogFolder::Start() const
{
    // A remembered folder that has since gone away is passed over: with last_ "/tmp/x" deleted,
    // the dialog opens in the pictures folder.
    if (!last_.isEmpty() && QFileInfo(last_).isDir())
        return last_;
    return PicturesFolder();
}

void TDialogFolder::FileChosen(const QString& file)
{
    // An empty name (a cancelled dialog) keeps the previous folder; for "/home/u/pic/a.jpg" the
    // next start is "/home/u/pic".
    if (!file.isEmpty())
        last_ = QFileInfo(file).absolutePath();
}

void TDialogFolder::FolderChosen(const QString& folder)
{
    // Unlike FileChosen, the chosen folder itself is kept, made absolute.
    if (!folder.isEmpty())
        last_ = QFileInfo(folder).absoluteFilePath();
}

QString PicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An empty location, or one that is not an existing folder, falls back on the home folder.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QMessageBox::StandardButton ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QMessageBox::StandardButton defaultButton)
{
    return TDialogs::Current().MessageBox(owner, text, caption, buttons, icon, defaultButton);
}

void ShowErrorBox(QWidget* owner, const QString& message)
{
    TDialogs::Current().ShowError(owner, message);
}
