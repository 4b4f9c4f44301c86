/*
 * Maintains trailing "/" on folder paths and copies a folder tree file by file. CopyFolderFiles
 * recurses into sub-folders, normalising both paths with AddSlash so that entry names can simply
 * be appended.
 */
#include "PathUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "FileOps.h"
#include "SysUtils.h"

void AddSlash(std::string& path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
}

std::string WithSlash(const std::string& path)
{
    std::string s = path;
    AddSlash(s);
    return s;
}

std::string AddBackslash(const std::string& path) { return WithSlash(path); }

void AddSlashIfNotBlank(std::string& path)
{
    // Trim only decides whether to append; the slash goes onto the untrimmed path, so "a " becomes
    // "a /" and "  " is left unchanged.
    if (!Trim(path).empty() && path.back() != '/')
        path += '/';
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

bool CopyFolderFiles(std::string source, const std::string& target)
{
    AddSlash(source);
    const std::string dest = WithSlash(target);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(source.c_str()));
    if (!dir)
        return true;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // lstat, not stat: a link to a folder is not S_ISDIR here, so the walk never recurses
        // through it.
        if (::lstat((source + name).c_str(), &st) != 0)
            continue;
        const bool ok = S_ISDIR(st.st_mode) ? CopyFolderFiles(source + name, dest + name)
                                            : CopyFileContents(source + name, dest + name, true);
        if (!ok)
            return false;
    }
    return true;
}
