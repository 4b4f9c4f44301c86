// The program's entry: one copy per user, the interface language, the
// splash, then the main window until it closes.

#include <QCoreApplication>
#include <QIcon>
#include <memory>

#include "Localizer.h"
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
    if (!IsFirstInstance()) {
        // No window of this copy is ever made.
        QCoreApplication app(argc, argv);
        SendAnotherInstance();
        return 0;
    }
    TApplication app(argc, argv);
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
