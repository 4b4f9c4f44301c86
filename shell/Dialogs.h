#pragma once
// Every message box, file dialog and folder dialog of the program goes
// through one object, so that the windows can be driven without a person:
// tests install answers of their own in place of the real dialogs.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A standard message box; answers the button pressed.
    virtual QMessageBox::StandardButton MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::Icon icon,
                                                   QMessageBox::StandardButton defaultButton) = 0;
    // The central error box: the message of an error that left a handler.
    virtual void ShowError(QWidget* owner, const QString& message) = 0;

    // Empty or an empty list when the user cancels.
    virtual QStringList OpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                      const QString& filter, bool multiSelect) = 0;
    // One file to open, chosen or typed; it need not exist (opening it
    // reports what is wrong), and a typed name without an extension gets
    // defaultSuffix. Empty when the user cancels.
    virtual QString OpenFileName(QWidget* owner, const QString& title, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    // Asks before replacing an existing file when confirmOverwrite is set.
    virtual QString SaveFileName(QWidget* owner, const QString& title, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix, bool confirmOverwrite) = 0;
    virtual QString ExistingDirectory(QWidget* owner, const QString& title, const QString& prompt,
                                      const QString& folder) = 0;

    // The dialogs in use: the real ones unless a test installed others.
    static TDialogs& Current();
    // Installs dialogs for the time being; nullptr gives back the real ones.
    // The caller keeps ownership.
    static void Install(TDialogs* dialogs);
};

// The folder where a file or folder dialog opens: the user's pictures
// folder at first, then, for the rest of the session, the folder the same
// dialog was last used in.
class TDialogFolder {
public:
    QString Start() const;
    // A file was chosen: its folder is where the dialog opens next.
    void FileChosen(const QString& file);
    // A folder was chosen: the dialog opens there next.
    void FolderChosen(const QString& folder);

private:
    QString last_;
};

// The user's pictures folder (XDG), or the home folder when there is none.
QString PicturesFolder();

// Shorthands over the dialogs in use.
QMessageBox::StandardButton ShowMessage(QWidget* owner, const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
void ShowErrorBox(QWidget* owner, const QString& message);
