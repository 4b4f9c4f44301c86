#pragma once
// One running copy per user: the first copy holds the system-wide lock
// "VanteloAlbum" for as long as it lives; a later copy tells the first
// one's main window (message 1037 through a local socket named after the
// window class) and ends.

#include <QObject>
#include <cstdint>

class QLocalServer;

constexpr uint32_t WM_ANOTHERINSTANCE = 0x0400 + 13;  // 1037

// True when no other copy runs. The first copy's lock is held until the
// process ends; a copy that died leaves no owner behind.
bool IsFirstInstance();

// The local socket name of the main window class, per user.
QString InstanceSocketName();

// Sends message 1037 (both parameters 0) to the first copy's main window;
// nothing happens when there is none.
void SendAnotherInstance();

// The main window's end of the socket: it takes the message and, like a
// window without a handler for it, does nothing with it.
class TInstanceListener : public QObject {
    Q_OBJECT
public:
    explicit TInstanceListener(QObject* parent = nullptr);

    // How many messages arrived, for those who want to know they did.
    int Received() const { return received_; }

signals:
    void MessageReceived(uint32_t message, uint32_t wParam, uint32_t lParam);

private:
    QLocalServer* server_;
    int received_ = 0;
};
