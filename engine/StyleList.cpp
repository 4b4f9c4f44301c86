/*
 * Finds the style cabinets in a folder and the files of one style, with the extension's letter
 * case not counting. StyleNames lists the folder through Qt, and StyleFilePath tries the exact
 * path before scanning the folder with readdir.
 */
#include "StyleList.h"

#include <QDir>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "SysUtils.h"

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
        // Names with no length before the extension, such as ".cab", are skipped with folders.
        if (entry.isDir() || fileName.size() <= cab.size() || !fileName.endsWith(cab, Qt::CaseInsensitive))
            continue;
        // The last four characters are dropped, so "my.blue.cab" gives "my.blue" and "UPPER.CAB"
        // gives "UPPER".
        std::string name = fileName.chopped(cab.size()).toStdString();
        // UPPER.CAB and UPPER.cab are one style: publishing opens one of them.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

namespace {

bool isFile(const std::string& path)
{
    struct stat st {};
    // Only regular files count, so a folder with a cabinet's name is never returned.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string StyleFilePath(const std::string& stylesFolder, const std::string& styleName, const std::string& ext)
{
    const std::string exact = stylesFolder + styleName + ext;
    if (isFile(exact))
        return exact;
    // The folder is taken from the joined path, so a style name that holds a subfolder is searched
    // where it resolves.
    const std::string folder = ExtractFilePath(exact);
    const std::string name = ExtractFileName(exact);
    const std::string stem = name.substr(0, name.size() - ext.size());
    const std::string lowerExt = LowerCaseAscii(ext);
    std::string found;
    // An empty folder part means the current directory.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string entry = e->d_name;
            // An entry must match the name's length and the stem byte for byte, and only its
            // extension may differ in case. For example, "UPPER.CAB" matches "UPPER" with ".cab".
            if (entry.size() != name.size() || entry.compare(0, stem.size(), stem) != 0
                || LowerCaseAscii(entry.substr(stem.size())) != lowerExt)
                continue;
            // The first in byte order, whatever order the folder lists them in.
            if ((found.empty() || entry < found) && isFile(folder + entry))
                found = entry;
        }
        ::closedir(dir);
    }
    // Without a match the exact path is returned, so the caller reports the missing file under the
    // name it asked for.
    return found.empty() ? exact : folder + found;
}
