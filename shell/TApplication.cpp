/*
 * Catches exceptions thrown while Qt delivers an event and shows them in the central error box
 * over the active window, so the event loop keeps running.
 */
#include "TApplication.h"

#include <QWidget>

#include "Dialogs.h"

// Outside any namespace, as the resource initialiser must be.
void InitShellResources()
{
    Q_INIT_RESOURCE(icons);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowUnknownException();
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void ShowException(const std::exception& error)
{
    ShowErrorBox(QApplication::activeWindow(), QString::fromUtf8(error.what()));
}

void ShowUnknownException()
{
    ShowErrorBox(QApplication::activeWindow(), QStringLiteral("Unknown error"));
}
