#include "XFindTool.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// The entries of a folder, without "." and "..", in byte-wise name order so
// that every run reports the same sequence whatever the file system keeps.
// A folder that cannot be listed has no entries.
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Letter case does not count in names, as on the Windows file systems the
// masks come from.
std::u32string FoldedName(const std::string& s)
{
    const QList<uint> ucs4 = QString::fromStdString(s).toCaseFolded().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// "*" takes any run of characters, "?" exactly one; the whole name must match.
bool WildMatch(const std::u32string& name, const std::u32string& mask)
{
    if (mask == U"*.*")  // the Windows spelling of "every name", dot or not
        return true;
    size_t n = 0, m = 0, starM = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == U'*') {
            starM = m++;
            starN = n;
        } else if (starM != std::u32string::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

struct Entry {
    bool isDirectory = false;
    int64_t size = 0;  // 0 for folders
};

// A link is reported as what it points to; a dangling one as a file.
Entry StatEntry(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return {true, 0};
    return {false, int64_t(st.st_size)};
}

// Only real folders are entered: following linked folders could loop for ever.
bool IsRealFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void TXFindTool::Search(const std::string& Folder, const std::vector<std::string>& Masks)
{
    totalBytes_ = 0;
    totalKb_ = 0;
    if (Masks.empty())
        return;
    SearchFolder(Folder, Masks);
    if (OnSearchOver)
        OnSearchOver(*this);
}

void TXFindTool::SearchFolder(std::string folder, const std::vector<std::string>& masks)
{
    if (OnDirectoryChanged)
        OnDirectoryChanged(folder);
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    for (const std::string& mask : masks) {
        const std::u32string foldedMask = FoldedName(mask);
        for (const std::string& name : ListFolder(folder)) {
            if (!WildMatch(FoldedName(name), foldedMask))
                continue;
            const std::string path = folder + name;
            const Entry entry = StatEntry(path);
            const int64_t previousBytes = totalBytes_;
            totalBytes_ += entry.size;
            totalKb_ = double(totalBytes_) / 1024;
            // Keeps the window live during long searches.
            QCoreApplication::processEvents();
            bool isValidFile = true;
            if (entry.isDirectory) {
                if (name[0] != '.' && OnFound)
                    OnFound(path, true, 0, totalKb_, isValidFile);
            } else if (OnFound) {
                OnFound(path, false, double(entry.size) / 1024, totalKb_, isValidFile);
                if (!isValidFile)
                    totalBytes_ = previousBytes;
            }
        }
    }

    if (!SubDirectorySearch)
        return;
    for (const std::string& name : ListFolder(folder)) {
        QCoreApplication::processEvents();
        if (name[0] != '.' && IsRealFolder(folder + name))
            SearchFolder(folder + name, masks);
    }
}
