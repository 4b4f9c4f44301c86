#include "PathUtils.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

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
    if (!Trim(path).empty() && path.back() != '/')
        path += '/';
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies one file, failing when the target exists (the system copy's
// fail-if-exists mode). Keeps the source's permission bits and times.
bool copyFileNoOverwrite(const std::string& from, const std::string& to)
{
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return false;
    struct stat st;
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
    if (out.fd < 0)
        return false;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::unlink(to.c_str());
            return false;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(out.fd, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ::unlink(to.c_str());
                return false;
            }
            done += w;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    return ::close(std::exchange(out.fd, -1)) == 0;
}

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
        if (::lstat((source + name).c_str(), &st) != 0)
            continue;
        const bool ok = S_ISDIR(st.st_mode) ? CopyFolderFiles(source + name, dest + name)
                                            : copyFileNoOverwrite(source + name, dest + name);
        if (!ok)
            return false;
    }
    return true;
}
