#include "NamedLock.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Threads of this process wait for each other at a gate per name, woken
// as soon as the holder leaves; the flock beneath only has to settle
// contention with other processes, which it does by polling.
struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

std::shared_ptr<Gate> gateOf(const std::string& name)
{
    static std::mutex mapMutex;
    static std::map<std::string, std::shared_ptr<Gate>> gates;
    std::lock_guard<std::mutex> lock(mapMutex);
    auto& g = gates[name];
    if (!g)
        g = std::make_shared<Gate>();
    return g;
}

void openGate(Gate& gate)
{
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.held = false;
    }
    gate.released.notify_one();
}

// The locks this thread owns, by name: how often it entered each, the gate
// it passed, and a duplicate of the lock file that carries the flock. The
// duplicate keeps the lock when the object that took it is closed without
// releasing it; the lock is freed when the count reaches 0 or the thread
// ends, as a kernel mutex is abandoned by its ending owner.
struct Held {
    int depth = 0;
    int fd = -1;
    std::shared_ptr<Gate> gate;
};

void freeHeld(Held& h)
{
    ::flock(h.fd, LOCK_UN);
    ::close(h.fd);
    openGate(*h.gate);
}

struct ThreadLocks {
    std::map<std::string, Held> held;
    ~ThreadLocks()
    {
        for (auto& entry : held)
            freeHeld(entry.second);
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

} // namespace

namespace {

// Makes the folder when it is missing (with its parents, private when new)
// and tells whether it is ours alone: a folder itself, not a link, owned
// by us, that only we may enter. In a folder everyone may write (/tmp)
// another user can make it first, and fill it with lock files or links
// of their choosing.
bool privateFolder(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 07777) == 0700;
}

} // namespace

std::string TNamedLock::LockFolderIn(const std::string& runtimeFolder, const std::string& homeFolder)
{
    const std::string base = runtimeFolder.empty() ? "/tmp" : runtimeFolder;
    const std::string shared = base + "/vantelo-locks-" + std::to_string(::getuid());
    if (privateFolder(shared))
        return shared;
    if (!homeFolder.empty()) {
        const std::string own = homeFolder + "/.cache/vantelo-locks";
        if (privateFolder(own))
            return own;
    }
    return std::string();
}

std::string TNamedLock::LockFolder()
{
    static const std::string folder = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* home = std::getenv("HOME");
        return LockFolderIn(runtime ? runtime : "", home ? home : "");
    }();
    return folder;
}

TNamedLock::~TNamedLock() { Close(); }

bool TNamedLock::Open(const std::string& name)
{
    Close();
    const std::string folder = LockFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + safeFileName(name);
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
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs.value_or(0));
    std::shared_ptr<Gate> gate = gateOf(name_);
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        const auto free = [&] { return !gate->held; };
        if (timeoutMs) {
            if (!gate->released.wait_until(lock, deadline, free))
                return TWaitResult::TimedOut;
        } else {
            gate->released.wait(lock, free);
        }
        gate->held = true;
    }
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            openGate(*gate);
            return TWaitResult::Failed;
        }
        if (timeoutMs && Clock::now() >= deadline) {
            openGate(*gate);
            return TWaitResult::TimedOut;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(2))
            pause *= 2;
    }
    const int carrier = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (carrier < 0) {
        ::flock(fd_, LOCK_UN);
        openGate(*gate);
        return TWaitResult::Failed;
    }
    tlsLocks.held[name_] = Held{1, carrier, gate};
    owned_ = true;
    return TWaitResult::Obtained;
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
        freeHeld(it->second);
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
