// The program's entry: one copy per user, the interface language, the
// splash, then the main window until it closes.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <memory>
#include <vector>

#include "Localizer.h"
#include "MemoryReuse.h"
#include "OneInst.h"
#include "TApplication.h"
#include "VersionRecord.h"
#include "uMain.h"
#include "uTransNag.h"

// The program's version, from the build's version, read back from the
// program file by the about box and the feedback mail.
VA_DEFINE_VERSION_RECORD(VA_VERSION_MAJOR, VA_VERSION_MINOR, VA_VERSION_THIRD, VA_VERSION_BUILD);

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    if (!IsFirstInstance()) {
        // No window of this copy is ever made.
        QCoreApplication app(argc, argv);
        SendAnotherInstance();
        return 0;
    }
    // Docks and task bars tell the program's windows by their window class
    // and group them with the launcher whose desktop entry names that class
    // (StartupWMClass): both parts of the class are the entry's name,
    // whatever the program file is called. The first part comes from the
    // window system's "-name" option, the second is the application name
    // when the first window, the splash, is made.
    char nameOption[] = "-name";
    char windowClass[] = "vantelo-album";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), {nameOption, windowClass});
    arguments.push_back(nullptr);
    int argumentCount = int(arguments.size()) - 1;
    TApplication app(argumentCount, arguments.data());
    QCoreApplication::setApplicationName(QString::fromLatin1(windowClass));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(windowClass));
    Localizer().Start();
    ShowSplash();
    QCoreApplication::setApplicationName(QStringLiteral("Vantelo Ridud Udoruv"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    int result = 0;
    {
        std::unique_ptr<TVanteloAlbum> window;
        if (!RunGuarded([&] { window = std::make_unique<TVanteloAlbum>(); })) {
            FreeSplash();
            return 1;
        }
        TInstanceListener listener(window.get());
        window->show();
        result = app.exec();
    }
    FreeSplash();
    return result;
}
