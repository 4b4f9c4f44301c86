#pragma once
// Guards a stretch of work with a system-wide named lock. The object keeps
// nothing open between uses: Enter opens the lock by name and waits for it,
// Leave releases and closes it. Every wait is bounded by default and a wait
// that runs out counts as entered: a best-effort guard that never blocks its
// user for longer than the time-out.

#include <cstdint>
#include <memory>
#include <string>

class TNamedLock;

class TSyncMutex {
public:
    TSyncMutex();
    // Does not release a lock that is still entered: it stays with the
    // thread that took it until that thread ends.
    ~TSyncMutex();
    TSyncMutex(const TSyncMutex&) = delete;
    TSyncMutex& operator=(const TSyncMutex&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    const std::string& Identifier() const { return identifier_; }
    // An empty value takes the Name; "\" becomes "_"; a value equal to the
    // current identifier changes nothing.
    void SetIdentifier(const std::string& value);

    uint32_t TimeOut = 5000;
    bool WaitInfinite = false;

    // Takes the lock; true unless opening the lock or the wait failed (a
    // time-out counts as entered). An object already entered returns at
    // once.
    bool Enter();
    // Releases the lock taken by the preceding Enter and closes it.
    void Leave();

    bool Entered() const { return entered_; }

private:
    std::string name_;
    std::string identifier_;
    bool entered_ = false;
    std::unique_ptr<TNamedLock> lock_;
};

// Enter on construction, Leave on destruction: the pairing every caller
// needs, also when the guarded block raises.
class TSyncMutexGuard {
public:
    explicit TSyncMutexGuard(TSyncMutex& mutex) : mutex_(mutex) { mutex_.Enter(); }
    ~TSyncMutexGuard() { mutex_.Leave(); }
    TSyncMutexGuard(const TSyncMutexGuard&) = delete;
    TSyncMutexGuard& operator=(const TSyncMutexGuard&) = delete;

private:
    TSyncMutex& mutex_;
};
