#pragma once
// What the window tests share: dialogs answered by the test instead of a
// person, and a per-test home for the settings and documents folders.

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "TestSupport.h"

namespace shelltest {

// Dialogs whose answers the test queues; every question asked is kept.
class ScriptedDialogs : public TDialogs {
public:
    struct Asked {
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    };

    ScriptedDialogs() { TDialogs::Install(this); }
    ~ScriptedDialogs() override { TDialogs::Install(nullptr); }

    std::deque<QMessageBox::StandardButton> answers;  // for message boxes; Ok/Yes default when empty
    std::deque<QStringList> openFiles;
    std::deque<QString> saveFiles;
    std::deque<QString> folders;

    // A file or folder dialog that was shown: its title and the folder it
    // opened in.
    struct Shown {
        QString title;
        QString folder;
    };

    std::vector<Asked> asked;
    std::vector<QString> errors;
    std::vector<Shown> shown;
    // The filters of the file dialogs shown.
    std::vector<QString> filters;

    QMessageBox::StandardButton MessageBox(QWidget*, const QString& text, const QString& caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                           QMessageBox::StandardButton) override
    {
        asked.push_back({text, caption, buttons, icon});
        if (answers.empty())
            return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowError(QWidget*, const QString& message) override { errors.push_back(message); }
    QStringList OpenFileNames(QWidget*, const QString& title, const QString& folder, const QString& filter,
                              bool) override
    {
        shown.push_back({title, folder});
        filters.push_back(filter);
        return Pop(openFiles);
    }
    // Answered from openFiles too.
    QString OpenFileName(QWidget*, const QString& title, const QString& folder, const QString& filter,
                         const QString&) override
    {
        shown.push_back({title, folder});
        filters.push_back(filter);
        const QStringList files = Pop(openFiles);
        return files.isEmpty() ? QString() : files.front();
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& folder, const QString& filter,
                         const QString&, bool) override
    {
        shown.push_back({title, folder});
        filters.push_back(filter);
        return Pop(saveFiles);
    }
    QString ExistingDirectory(QWidget*, const QString& title, const QString&, const QString& folder) override
    {
        shown.push_back({title, folder});
        return Pop(folders);
    }

private:
    template <typename T>
    static T Pop(std::deque<T>& queue)
    {
        if (queue.empty())
            return T();
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// Points the settings folder, the documents folder and the temporary
// folder into a scratch folder for the life of the object.
class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    std::string configHome() const { return dir_.file("config"); }
    std::string settingsFolder() const { return dir_.file("config/ZizudivOzad/Album/"); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }

private:
    testsupport::ScratchDir dir_;
    QByteArray savedConfig_;
    QByteArray savedHome_;
    QByteArray savedTmp_;
};

// A stand-in for the desktop's handler: an "xdg-open" first on PATH while
// the object lives, which records the one argument of every start.
class StandInDesktopHandler {
public:
    StandInDesktopHandler();
    ~StandInDesktopHandler();
    StandInDesktopHandler(const StandInDesktopHandler&) = delete;
    StandInDesktopHandler& operator=(const StandInDesktopHandler&) = delete;

    // The arguments recorded so far, after waiting (events served) until
    // there are count of them or timeoutMs have passed (a busy machine may
    // take seconds to start the handler).
    std::vector<std::string> Arguments(size_t count = 1, int timeoutMs = 20000) const;

private:
    testsupport::ScratchDir dir_;
    QByteArray savedPath_;
};

// The interface language value "LocalizerExt" of the per-user key: set,
// or removed when value is null; and read back as it is stored.
void SetLanguageValue(const QVariant& value);
QVariant LanguageValue();

// Runs action on the next modal dialog as soon as it shows (or on nothing
// when none shows within twenty seconds), from the event loop the dialog
// runs; the caller then opens the dialog.
void WhenModal(std::function<void(QWidget* dialog)> action);

} // namespace shelltest
