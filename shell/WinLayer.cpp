#include "WinLayer.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

bool lookedUp = false;
bool available = false;

} // namespace

bool InitLayeredWindows()
{
    if (!qGuiApp)
        return false;
    // Window opacity reaches the screen on these window systems; the
    // offscreen and minimal platforms draw no windows at all.
    const QString platform = QGuiApplication::platformName();
    available = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    lookedUp = true;
    return true;
}

bool LayeredWindowsSupported()
{
    if (!lookedUp && !InitLayeredWindows())
        return false;
    return available;
}

int TransparencyAlpha(uint8_t percent)
{
    return int(percent) * 255 / 100;
}

bool SetWindowTransparency(QWidget* wnd, uint8_t percent)
{
    bool ready = true;
    if (!lookedUp)
        ready = InitLayeredWindows();
    if (ready && available && wnd)
        wnd->setWindowOpacity(TransparencyAlpha(percent) / 255.0);
    return ready;
}
