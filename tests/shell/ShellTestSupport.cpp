/*
 * Gives the window tests a scratch environment and hooks into the running program. ScratchHome
 * points XDG_CONFIG_HOME, HOME, TMPDIR and the per-user QSettings path into a scratch folder and
 * puts them back when destroyed. StandInDesktopHandler puts a shell-script xdg-open first on PATH
 * that writes each start to its own file, and Arguments polls those files. SetLanguageValue and
 * LanguageValue write and read the language value through a QSettings made for each call.
 * WhenModal polls on a timer for the next modal dialog.
 */
#include "ShellTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <sys/stat.h>

#include "Localizer.h"
#include <QSettings>

namespace shelltest {

ScratchHome::ScratchHome()
    : savedConfig_(qgetenv("XDG_CONFIG_HOME")), savedHome_(qgetenv("HOME")), savedTmp_(qgetenv("TMPDIR"))
{
    // The folders are made before the variables point at them, so code reading the variables finds
    // folders that exist; home/Documents gives a documents folder under the new HOME.
    QDir().mkpath(QString::fromStdString(dir_.file("config")));
    QDir().mkpath(QString::fromStdString(dir_.file("home/Documents")));
    QDir().mkpath(QString::fromStdString(dir_.file("tmp")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.file("config")));
    qputenv("HOME", QByteArray::fromStdString(dir_.file("home")));
    qputenv("TMPDIR", QByteArray::fromStdString(dir_.file("tmp")));
    // The per-user key of the program (the interface language) lives in
    // the config home too; Qt works its folder out once per process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.file("config")));
}

ScratchHome::~ScratchHome()
{
    // qgetenv gives a null array only for an unset variable, so an unset variable is removed again
    // while one set to empty is put back empty.
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", savedConfig_);
    restore("HOME", savedHome_);
    restore("TMPDIR", savedTmp_);
    // With XDG_CONFIG_HOME unset or empty, the settings path falls back to HOME plus "/.config":
    // HOME=/home/u gives "/home/u/.config".
    const QByteArray config = savedConfig_.isEmpty() ? savedHome_ + "/.config" : savedConfig_;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLocal8Bit(config));
}

StandInDesktopHandler::StandInDesktopHandler() : savedPath_(qgetenv("PATH"))
{
    const std::string bin = dir_.file("bin");
    QDir().mkpath(QString::fromStdString(bin));
    // One record file per start, so that starts running side by side do
    // not mix their records.
    const std::string start = dir_.file("start.");
    // The script fails and writes an error file unless it gets exactly one argument. It writes
    // into start.<pid>.tmp and then renames that to start.<pid>, so a reader never picks up a
    // half-written record.
    testsupport::writeFile(bin + "/xdg-open",
                           "#!/bin/sh\n"
                           "[ $# -eq 1 ] || { echo \"$# arguments\" > '" + dir_.file("error") + "'; exit 1; }\n"
                           "printf '%s' \"$1\" > '" + start + "'$$.tmp\n"
                           "mv '" + start + "'$$.tmp '" + start + "'$$\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    // Prepended, so this xdg-open is found before any other on PATH.
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + savedPath_);
}

StandInDesktopHandler::~StandInDesktopHandler()
{
    qputenv("PATH", savedPath_);
}

std::vector<std::string> StandInDesktopHandler::Arguments(size_t count, int timeoutMs) const
{
    std::vector<std::string> arguments;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        arguments.clear();
        for (const std::string& name : testsupport::folderEntries(dir_.path()))
            if (name.rfind("start.", 0) == 0 && name.find(".tmp") == std::string::npos)
                arguments.push_back(testsupport::readFile(dir_.file(name)));
        // An error record counts toward count, so a wrong call ends the wait early instead of
        // running into the timeout.
        if (testsupport::fileExists(dir_.file("error")))
            arguments.push_back("error: " + testsupport::readFile(dir_.file("error")));
        // With count 2 and one record found, the loop reads the folder again every 10 ms until a
        // second record appears or the deadline passes.
        if (arguments.size() >= count || deadline.hasExpired())
            return arguments;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

namespace {
// A new QSettings for each call, freed after use, built from the same organization and application
// names as the program's localizer.
std::unique_ptr<QSettings> LanguageKey()
{
    return std::make_unique<QSettings>(QString::fromLatin1(TKLocUtils::kOrganization),
                                       QString::fromLatin1(TKLocUtils::kApplication));
}
} // namespace

void SetLanguageValue(const QVariant& value)
{
    const auto key = LanguageKey();
    if (value.isNull())
        key->remove(QString::fromLatin1(TKLocUtils::kValueName));
    else
        key->setValue(QString::fromLatin1(TKLocUtils::kValueName), value);
    // sync writes the change out at once, so a QSettings made later sees it.
    key->sync();
}

QVariant LanguageValue()
{
    return LanguageKey()->value(QString::fromLatin1(TKLocUtils::kValueName));
}

void WhenModal(std::function<void(QWidget* dialog)> action)
{
    auto* timer = new QTimer;
    // Shared so that every copy of the lambda reads one deadline fixed when WhenModal was called.
    auto deadline = std::make_shared<QDeadlineTimer>(20000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog && !deadline->hasExpired())
            return;
        // The timer stops before action runs, so it cannot fire again if action spins an event
        // loop. Once twenty seconds pass with no dialog, it stops without calling action.
        timer->stop();
        timer->deleteLater();
        if (dialog)
            action(dialog);
    });
    timer->start(10);
}

} // namespace shelltest
