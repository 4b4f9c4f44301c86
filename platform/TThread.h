#pragma once
// A worker thread in the manner the program's workers expect: created
// suspended, started by Resume, Synchronize runs a call in the main thread
// and waits for it, Queue hands one over without waiting, and the
// termination event is delivered in the main thread after Execute has
// ended. Execute's exceptions never leave the
// thread: the message is kept for the termination handler to read.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SysUtils.h"

// A thread that cannot be started: "Thread creation error: " and the
// system's text.
class EThread : public Exception {
public:
    using Exception::Exception;
};

class TThread {
public:
    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Asks the thread to stop, lets a suspended thread go on, and waits.
    // The termination event of a thread object being destroyed is dropped.
    virtual ~TThread();

    // Starts the thread the first time (raising EThread when the system
    // cannot start it; the object then stays unstarted); afterwards lets a
    // suspended thread go on.
    void Resume();
    // Suspends the thread at its next suspension point (CheckSuspended and
    // Synchronize are such points).
    void Suspend();
    bool Suspended() const;

    // Sets the stop request that Execute polls through Terminated().
    void Terminate();
    bool Terminated() const;

    // Waits until Execute has ended. In the main thread, the thread's
    // synchronised calls are served meanwhile (no other events are).
    void WaitFor();
    bool Finished() const;

    // The message of the exception that ended Execute, empty when it ended
    // normally.
    std::string FatalMessage() const;
    bool HasFatalError() const;

    // Runs in the main thread once Execute has ended; never runs when the
    // thread object is gone before the event is delivered.
    std::function<void(TThread&)> OnTerminate;

protected:
    virtual void Execute() = 0;

    // Runs fn in the main thread and waits until it has run. An exception
    // raised by fn is raised again here, in this thread.
    void Synchronize(const std::function<void()>& fn);
    // Hands fn to the main thread and goes on without waiting; calls queued
    // by one thread run in the order queued, and all of them before its
    // termination event. Dropped when the thread object is gone before they
    // run. fn must not raise.
    void Queue(std::function<void()> fn);
    // Blocks while the thread is suspended.
    void CheckSuspended();

private:
    struct SyncCall;
    void Run();
    // Runs the pending synchronised call, if any, in the calling (main)
    // thread.
    void ServeSync();

    struct Alive {};
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
    // Read by the worker while the destructor may reset alive_.
    const std::weak_ptr<Alive> weakAlive_{alive_};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    bool started_ = false;
    bool suspended_ = false;
    bool terminated_ = false;
    bool finished_ = false;
    std::string fatalMessage_;
    bool fatal_ = false;
    std::shared_ptr<SyncCall> pendingSync_;
};
