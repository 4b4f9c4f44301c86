#include "OneInst.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>
#include <unistd.h>

#include "NamedLock.h"

namespace {

// Lives until the process ends: the lock is never released by hand.
TNamedLock& InstanceLock()
{
    static TNamedLock* lock = new TNamedLock;
    return *lock;
}

} // namespace

bool IsFirstInstance()
{
    TNamedLock& lock = InstanceLock();
    // A lock that cannot be made counts as no other copy running.
    if (!lock.IsOpen() && !lock.Open("VanteloAlbum"))
        return true;
    return lock.Wait(0) != TNamedLock::TWaitResult::TimedOut;
}

QString InstanceSocketName()
{
    return QStringLiteral("TVanteloAlbum-%1").arg(uint(getuid()));
}

void SendAnotherInstance()
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName(), QIODevice::WriteOnly);
    if (!socket.waitForConnected(500))
        return;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint32(WM_ANOTHERINSTANCE) << quint32(0) << quint32(0);
    socket.write(message);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
}

TInstanceListener::TInstanceListener(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // Only the holder of the instance lock gets here, so a socket left
    // behind is a dead copy's.
    QLocalServer::removeServer(InstanceSocketName());
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(InstanceSocketName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->bytesAvailable() >= 12) {
                    QDataStream in(socket);
                    quint32 message = 0, wParam = 0, lParam = 0;
                    in >> message >> wParam >> lParam;
                    ++received_;
                    emit MessageReceived(message, wParam, lParam);
                }
            });
        }
    });
}
