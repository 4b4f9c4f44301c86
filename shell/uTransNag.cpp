/*
 * Makes the start-up splash, a frameless top-most window of fixed size centred on the primary
 * screen and made partly transparent where layered windows are supported. ShowSplash creates and
 * paints it at once; FreeSplash deletes it and clears the global pointer.
 */
#include "uTransNag.h"

#include <QApplication>
#include <QScreen>

#include "TApplication.h"
#include "WinLayer.h"
#include "ui_uTransNag.h"

TfTransNag* fTransNag = nullptr;

TfTransNag::TfTransNag(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfTransNag>())
{
    InitShellResources();
    ui->setupUi(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(400, 261);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    FormCreate();
}

TfTransNag::~TfTransNag() = default;

void TfTransNag::FormCreate()
{
    if (LayeredWindowsSupported())
        SetWindowTransparency(this, 90);
}

void ShowSplash()
{
    fTransNag = new TfTransNag;
    fTransNag->show();
    fTransNag->repaint();
    // Lets the splash paint before the caller goes on with slow work, while user input waits
    // unprocessed.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FreeSplash()
{
    if (fTransNag) {
        delete fTransNag;
        fTransNag = nullptr;
    }
}
