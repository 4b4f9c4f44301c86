#include "StyleList.h"

#include <QDir>

std::vector<std::string> StyleNames(const std::string& stylesFolder)
{
    std::vector<std::string> names;
    const QDir folder(QString::fromStdString(stylesFolder));
    if (stylesFolder.empty() || !folder.exists())
        return names;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
    const QString cab = QStringLiteral(".cab");
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        if (entry.isDir() || fileName.size() <= cab.size() || !fileName.endsWith(cab, Qt::CaseInsensitive))
            continue;
        names.push_back(fileName.chopped(cab.size()).toStdString());
    }
    return names;
}
