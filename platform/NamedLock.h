#pragma once
// A system-wide lock known by its name, shared by threads and processes:
// an exclusive flock on a per-name lock file in a folder of the user's own
// (see LockFolderIn).
// Every open is its own open file, so two openers exclude each other even
// in one process; a holder that dies releases its lock with its process,
// and a thread that ends releases what it still holds. Like a kernel mutex
// the lock is re-entrant for the thread that owns it.

#include <cstdint>
#include <optional>
#include <string>

class TNamedLock {
public:
    enum class TWaitResult { Obtained, TimedOut, Failed };

    TNamedLock() = default;
    TNamedLock(const TNamedLock&) = delete;
    TNamedLock& operator=(const TNamedLock&) = delete;
    // Closes without releasing: a lock still held stays held by the calling
    // thread until that thread ends.
    ~TNamedLock();

    // Opens (creating when missing) the lock of that name; false when the
    // lock file cannot be opened.
    bool Open(const std::string& name);
    bool IsOpen() const { return fd_ >= 0; }
    // Waits for the lock: without limit when timeoutMs is empty.
    TWaitResult Wait(std::optional<uint32_t> timeoutMs);
    // Releases the lock when this object holds it; false otherwise.
    bool Release();
    // Closes the lock file; a held lock is kept by the thread (see above).
    void Close();

    // The folder holding the lock files: LockFolderIn for XDG_RUNTIME_DIR
    // and HOME, chosen once.
    static std::string LockFolder();
    // runtimeFolder (or /tmp when it is empty) + "/vantelo-locks-UID",
    // made when missing; taken only when it is a folder, not a link, owned
    // by this user with mode 0700. Otherwise homeFolder +
    // "/.cache/vantelo-locks", on the same terms. Empty when neither is
    // ours: no lock opens then.
    static std::string LockFolderIn(const std::string& runtimeFolder, const std::string& homeFolder);

private:
    int fd_ = -1;
    std::string name_;
    bool owned_ = false;
};
