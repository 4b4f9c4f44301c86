/*
 * Opens a document by starting xdg-open, looked up on PATH, as a detached process with the
 * document as its only argument; nothing starts when xdg-open is not found.
 */
#include "ShellOpen.h"

#include <QProcess>
#include <QStandardPaths>

std::string FindDesktopHandler()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString();
}

bool StartDetached(const std::string& program, const std::string& argument)
{
    return QProcess::startDetached(QString::fromStdString(program), {QString::fromStdString(argument)});
}

bool ShellOpenDocument(const std::string& document)
{
    const std::string handler = FindDesktopHandler();
    return !handler.empty() && StartDetached(handler, document);
}
