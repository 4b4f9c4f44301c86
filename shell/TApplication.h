#pragma once
// The program's application object. An exception that leaves an action or
// event handler ends up here, in the one central error box, instead of
// tearing the event loop down.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a handler and shows the message of any error leaving it in the
// central error box; for code that runs outside an event (start-up steps,
// calls from tests). Answers false when an error was shown.
template <typename F>
bool RunGuarded(F&& handler);

// Makes the shell's pictures and icons available (they live in a static
// library, whose resources are not set up by themselves).
void InitShellResources();

// The central error box itself, for errors caught elsewhere.
void ShowException(const std::exception& error);
void ShowUnknownException();

template <typename F>
bool RunGuarded(F&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowUnknownException();
    }
    return false;
}
