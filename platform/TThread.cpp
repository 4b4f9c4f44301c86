/*
 * Implements TThread on a std::thread that runs Execute through Run, which keeps any exception's
 * text instead of letting it escape. One mutex_ guards every flag, and the single cond_ wakes
 * every kind of waiter: a suspended worker, WaitFor, and a worker waiting for its synchronised
 * call. Synchronize stores its call in pendingSync_ and posts a queued Qt event; that event and a
 * WaitFor in the main thread both call ServeSync, and whichever comes first runs the call. Posted
 * events hold weakAlive_, so they do nothing once the destructor has reset alive_.
 */
#include "TThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <system_error>
#include <utility>

#include "SysUtils.h"

namespace {

// False also when no application object exists yet, so callers treat that case separately.
bool inMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Exception and its subclasses derive from std::exception, so their user-facing message comes back
// through what(); any other thrown value gives "Unknown error".
std::string messageOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace

// fn points at the caller's function object; that is valid because Synchronize does not return
// before done is set. done is read and written under mutex_.
struct TThread::SyncCall {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    bool done = false;
};

TThread::TThread() = default;

// alive_ is reset first so that events this object already posted, including the termination
// event, do nothing when they run later. Clearing suspended_ releases a worker blocked in
// CheckSuspended.
TThread::~TThread()
{
    alive_.reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
        suspended_ = false;
    }
    cond_.notify_all();
    if (thread_.joinable()) {
        // WaitFor, not join alone: in the main thread it serves a pending Synchronize, which would
        // otherwise wait forever for the main thread blocked here.
        WaitFor();
        thread_.join();
    }
}

void TThread::Resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
        // The new thread needs the lock before it can look at started_.
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error& e) {
            // When thread creation throws, started_ stays false, so a later Resume tries again.
            throw EThread("Thread creation error: " + SysErrorMessage(e.code().value()));
        }
        started_ = true;
        return;
    }
    // Reached only after the first start; it wakes a worker blocked in CheckSuspended or
    // Synchronize.
    suspended_ = false;
    cond_.notify_all();
}

void TThread::Suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only sets the flag; the worker stops only when it reaches a suspension point. Before the
    // start or after the end it is ignored.
    if (started_ && !finished_)
        suspended_ = true;
}

bool TThread::Suspended() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !started_ || suspended_;
}

void TThread::Terminate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
}

bool TThread::Terminated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return terminated_;
}

bool TThread::Finished() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

std::string TThread::FatalMessage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fatalMessage_;
}

bool TThread::HasFatalError() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fatal_;
}

void TThread::WaitFor()
{
    const bool mainThread = inMainThread();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_)
        return;
    while (!finished_) {
        // Without this branch, the main thread blocked here and the worker waiting in Synchronize
        // would wait for each other, because the queued event cannot run meanwhile.
        if (mainThread && pendingSync_) {
            // The worker waits for the main thread: serve its call here.
            lock.unlock();
            ServeSync();
            lock.lock();
            continue;
        }
        cond_.wait(lock);
    }
}

void TThread::ServeSync()
{
    std::shared_ptr<SyncCall> call;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the call under the lock means exactly one of the two callers gets it; the other
        // finds null and returns.
        call = std::exchange(pendingSync_, nullptr);
    }
    if (!call)
        return;
    try {
        (*call->fn)();
    } catch (...) {
        call->error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that the worker's wait predicate cannot miss it between its check
        // and its wait.
        call->done = true;
    }
    cond_.notify_all();
}

void TThread::CheckSuspended()
{
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return !suspended_; });
}

void TThread::Synchronize(const std::function<void()>& fn)
{
    CheckSuspended();
    if (inMainThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    // The shared pointer keeps the call alive while ServeSync still holds it after this frame has
    // resumed.
    auto call = std::make_shared<SyncCall>();
    call->fn = &fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pendingSync_ = call;
    }
    cond_.notify_all();  // a WaitFor in the main thread serves it
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = weakAlive_] {
            if (!alive.expired())
                ServeSync();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&] { return call->done; });
    lock.unlock();
    if (call->error)
        std::rethrow_exception(call->error);
}

void TThread::Queue(std::function<void()> fn)
{
    if (inMainThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    // Posted like the termination event, so it arrives before that.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = weakAlive_, fn = std::move(fn)] {
            if (!alive.expired())
                fn();
        },
        Qt::QueuedConnection);
}

// fatal_ and fatalMessage_ are written before finished_, so anyone who sees Finished() also sees
// the error text.
void TThread::Run()
{
    try {
        Execute();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        fatal_ = true;
        fatalMessage_ = messageOf(std::current_exception());
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    cond_.notify_all();

    // Without an application object, no termination event is posted and OnTerminate never runs.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [this, alive = weakAlive_] {
                if (alive.expired() || !OnTerminate)
                    return;
                // The handler may free this thread object.
                const auto handler = OnTerminate;
                handler(*this);
            },
            Qt::QueuedConnection);
    }
}
