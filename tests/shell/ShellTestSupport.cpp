#include "ShellTestSupport.h"

#include <QDir>

namespace shelltest {

ScratchHome::ScratchHome()
    : savedConfig_(qgetenv("XDG_CONFIG_HOME")), savedHome_(qgetenv("HOME")), savedTmp_(qgetenv("TMPDIR"))
{
    QDir().mkpath(QString::fromStdString(dir_.file("config")));
    QDir().mkpath(QString::fromStdString(dir_.file("home/Documents")));
    QDir().mkpath(QString::fromStdString(dir_.file("tmp")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.file("config")));
    qputenv("HOME", QByteArray::fromStdString(dir_.file("home")));
    qputenv("TMPDIR", QByteArray::fromStdString(dir_.file("tmp")));
}

ScratchHome::~ScratchHome()
{
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_CONFIG_HOME", savedConfig_);
    restore("HOME", savedHome_);
    restore("TMPDIR", savedTmp_);
}

} // namespace shelltest
