#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "SysUtils.h"

namespace {

[[noreturn]] void raiseOpenError(const std::string& path, const std::string& text)
{
    throw EFOpenError("Cannot open file \"" + ExpandFileName(path) + "\". " + text);
}

// Empty for a regular file; else what the entry is, in the system's style.
std::string notRegularText(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return SysErrorMessage(EISDIR);
    if (S_ISFIFO(mode))
        return "Is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Is a device";
    if (S_ISSOCK(mode))
        return "Is a socket";
    return "Is not a regular file";
}

} // namespace

TReadOnlyFile::TReadOnlyFile(const std::string& path) : path_(path)
{
    // Opening some devices does something by itself: look first. The look
    // and the open are two steps, so what was opened is looked at again.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (const std::string text = notRegularText(st.st_mode); !text.empty())
            raiseOpenError(path, text);
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        raiseOpenError(path, SysErrorMessage(errno));
    if (::fstat(fd_, &status_) != 0) {
        const int error = errno;
        ::close(fd_);
        raiseOpenError(path, SysErrorMessage(error));
    }
    if (const std::string text = notRegularText(status_.st_mode); !text.empty()) {
        ::close(fd_);
        raiseOpenError(path, text);
    }
}

std::string FileErrorReason(const std::string& path, int error)
{
    if (error == kNotRegularFile) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return notRegularText(st.st_mode);
        return "Is not a regular file";
    }
    return SysErrorMessage(error);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TReadOnlyFile::~TReadOnlyFile()
{
    ::close(fd_);
}

size_t TReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count) const
{
    if (offset >= Size())
        return 0;
    count = size_t(std::min<uint64_t>(count, Size() - offset));
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseOpenError(path_, SysErrorMessage(errno));
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

std::vector<uint8_t> TReadOnlyFile::ReadPrefix(size_t limit) const
{
    // Straight into the buffer: pictures are read under the file lock, so
    // every copy counts.
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(Size(), limit)));
    bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

namespace {

bool isInside(const QString& path, const QString& folder)
{
    const QString f = QDir::cleanPath(folder) + '/';
    return QDir::cleanPath(path).startsWith(f);
}

} // namespace

bool MoveToTrash(const std::string& path)
{
    const QString target = QString::fromStdString(path);
    if (target.isEmpty() || !QFileInfo::exists(target))
        return false;
    // The trash lives in the data folder, which a fresh account may lack.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(target, &inTrash))
        return false;
    // Only a trash folder of this user counts: "Trash" in the data folder,
    // or ".Trash-uid" / ".Trash/uid" at the top of another volume.
    const QString name = QDir::cleanPath(inTrash);
    return isInside(name, data + "/Trash") || name.contains("/.Trash-") || name.contains("/.Trash/");
}

namespace {

void deleteEntry(int parentFd, const char* name)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(parentFd, name, 0);
        return;
    }
    ::fchmodat(parentFd, name, 0700, 0);
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (std::string_view(e->d_name) == "." || std::string_view(e->d_name) == "..")
            continue;
        deleteEntry(fd, e->d_name);
    }
    ::closedir(dir);
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

} // namespace

void DeleteTreeForced(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty() || p == "/")
        return;
    deleteEntry(AT_FDCWD, p.c_str());
}

namespace {
int replacedFile(const std::string& path, std::string& target);
} // namespace

bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists)
{
    std::optional<TReadOnlyFile> in;
    try {
        in.emplace(from);
    } catch (const EFOpenError&) {
        return false;
    }
    const struct stat& st = in->Status();
    std::string target = to;
    if (!failIfExists) {
        // Written over as ReplaceFileContents would: only a regular file,
        // reached through links that may be followed.
        if (replacedFile(to, target) != 0)
            return false;
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode))
            return false;
    }
    const int mode = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = ::open(target.c_str(), mode, st.st_mode & 0777);
    if (out < 0)
        return false;
    // Whatever was put there since the look is checked again.
    struct stat opened {};
    if (::fstat(out, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(out);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (uint64_t offset = 0; ok && offset < in->Size();) {
        size_t n = 0;
        try {
            n = in->ReadAt(offset, buf, sizeof buf);
        } catch (const EFOpenError&) {
            ok = false;
            break;
        }
        if (n == 0)
            break;  // it shrank meanwhile
        offset += n;
        for (size_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buf + done, n - done);
            if (w < 0 && errno != EINTR)
                ok = false;
            else if (w > 0)
                done += size_t(w);
        }
    }
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    ok = ::close(out) == 0 && ok;
    if (!ok && failIfExists)
        ::unlink(target.c_str());  // only a file this call created
    return ok;
}

namespace {

// 0, or the error code of the first write that fails.
int writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        size -= size_t(n);
    }
    return 0;
}

std::string folderOf(const std::string& path);

// Whether a write may go through the link: not when it lies in a sticky
// folder that everyone may write (such as /tmp) and belongs neither to us
// nor to the folder's owner. Anyone can leave a link there, pointing at a
// file of ours for us to write over; the system guards opens the same way
// where it is switched on (fs.protected_symlinks).
bool mayFollow(const std::string& link, const struct stat& linkStatus)
{
    if (linkStatus.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(folderOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || folder.st_uid == linkStatus.st_uid;
}

// The file a write to the path reaches. Replacing a symbolic link by a
// rename would put a plain file in its place: the file it points at is
// replaced instead, when every link on the way may be followed. 0, or
// EACCES for a link that may not be followed, ELOOP for an endless chain.
int replacedFile(const std::string& path, std::string& target)
{
    target = path;
    std::string hop = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(hop.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hops == 40)
            return ELOOP;
        if (!mayFollow(hop, st))
            return EACCES;
        std::vector<char> text(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(hop.c_str(), text.data(), text.size());
        if (n < 0 || size_t(n) >= text.size())
            break;
        const std::string next(text.data(), size_t(n));
        hop = !next.empty() && next.front() == '/' ? next : folderOf(hop) + "/" + next;
    }
    if (hop == path)
        return 0;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real)
        target = real.get();
    return 0;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target that no other file has; it is seen only
// while a write is under way.
int createTemporaryBeside(const std::string& target, mode_t mode, std::string& name)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Short enough that the name stays within the system's limit.
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
        name = folder + "." + base + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt == 100)
            return fd;
    }
}

} // namespace

int ReplaceFileContents(const std::string& path, const void* data, size_t size, TFlush flush)
{
    if (path.empty())
        return ENOENT;
    std::string target;
    if (const int error = replacedFile(path, target))
        return error;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return errno;
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        // A named pipe or a device is not opened at all: with no reader at
        // the other end the write would wait for ever, and its content is
        // not a file of ours to replace.
        if (!S_ISREG(old.st_mode))
            return kNotRegularFile;
        // A read-only file stays read-only, as when it was written in place.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return errno;
    }
    std::string temporary;
    // A new file gets the usual permissions through the creation mask.
    const int fd = createTemporaryBeside(target, exists ? 0600 : 0666, temporary);
    if (fd < 0)
        return errno;
    int error = 0;
    if (exists) {
        // The owner first: changing it may clear the set-id bits.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Another user's file becomes ours, with its permission bits.
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0)
        error = writeAll(fd, data, size);
    if (error == 0 && flush == TFlush::ToDisk && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    if (flush == TFlush::Lazily)
        return 0;
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

int WriteWholeFile(const std::string& path, const void* data, size_t size, TFlush flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? ReplaceFileContents(path, data, size, flush) : errno;
    int error = writeAll(fd, data, size);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}
