/*
 * Answers system queries portably: the processor count comes from the standard thread library,
 * special folders from Qt's standard locations, and the version kind is always okUnknown.
 */
#include "SysInfo.h"

#include <QStandardPaths>
#include <QString>
#include <thread>

#include "PathUtils.h"
#include "SysUtils.h"

int32_t GetProcessorCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count cannot be determined; 1 is reported instead,
    // so the result is never below 1.
    return n == 0 ? 1 : int32_t(n);
}

void GetSpecialFolder(int id, std::string& path)
{
    path.clear();
    QString folder;
    switch (id) {
    case CSIDL_APPDATA:
        // The config home is always defined; it is created with the
        // settings folder when missing.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        break;
    case CSIDL_PERSONAL:
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!folder.isEmpty() && !DirectoryExists(folder.toStdString()))
            folder.clear();
        break;
    default:
        break;
    }
    if (!folder.isEmpty())
        path = AddBackslash(folder.toStdString());
}

TOSKind GetOSKind() { return okUnknown; }
