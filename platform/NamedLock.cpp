#include "NamedLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The locks this thread owns, by name: how often it entered each, and a
// duplicate of the lock file that carries the lock. The duplicate keeps the
// lock when the object that took it is closed without releasing it; it is
// closed, and the lock freed, when the count reaches 0 or the thread ends.
struct Held {
    int depth = 0;
    int fd = -1;
};

struct ThreadLocks {
    std::map<std::string, Held> held;
    ~ThreadLocks()
    {
        for (auto& entry : held)
            ::close(entry.second.fd);
    }
};

thread_local ThreadLocks tlsLocks;

std::string safeFileName(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + ".lock";
}

bool tryLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

std::string TNamedLock::LockFolder()
{
    static const std::string folder = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string base = (runtime && *runtime) ? std::string(runtime) : "/tmp";
        std::string dir = base + "/vantelo-locks-" + std::to_string(::getuid());
        ::mkdir(dir.c_str(), 0700);
        return dir;
    }();
    return folder;
}

TNamedLock::~TNamedLock() { Close(); }

bool TNamedLock::Open(const std::string& name)
{
    Close();
    const std::string path = LockFolder() + "/" + safeFileName(name);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return false;
    name_ = name;
    return true;
}

TNamedLock::TWaitResult TNamedLock::Wait(std::optional<uint32_t> timeoutMs)
{
    if (fd_ < 0)
        return TWaitResult::Failed;
    if (owned_)
        return TWaitResult::Obtained;
    auto it = tlsLocks.held.find(name_);
    if (it != tlsLocks.held.end()) {
        ++it->second.depth;
        owned_ = true;
        return TWaitResult::Obtained;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (tryLock(fd_)) {
            const int carrier = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            if (carrier < 0) {
                ::flock(fd_, LOCK_UN);
                return TWaitResult::Failed;
            }
            tlsLocks.held[name_] = Held{1, carrier};
            owned_ = true;
            return TWaitResult::Obtained;
        }
        if (errno != EWOULDBLOCK)
            return TWaitResult::Failed;
        if (timeoutMs && Clock::now() >= deadline)
            return TWaitResult::TimedOut;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(5))
            pause *= 2;
    }
}

bool TNamedLock::Release()
{
    if (!owned_)
        return false;
    owned_ = false;
    auto it = tlsLocks.held.find(name_);
    if (it == tlsLocks.held.end())
        return false;
    if (--it->second.depth <= 0) {
        ::flock(it->second.fd, LOCK_UN);
        ::close(it->second.fd);
        tlsLocks.held.erase(it);
    }
    return true;
}

void TNamedLock::Close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    owned_ = false;
}
