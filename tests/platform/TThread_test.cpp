/*
 * Tests TThread with a worker that counts ten steps and sends one Synchronize call per step to the
 * main thread. The tests drive it with Resume, Suspend, Terminate and WaitFor, and pump the Qt
 * event loop so that synchronised calls, queued calls and OnTerminate can run there. They check
 * that the end handler runs on the main thread, that an exception ends the worker and is kept as
 * FatalMessage, that queued calls run in order before the end event, and that nothing reaches a
 * destroyed thread object.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TThread.h"
#include "TestSupport.h"

namespace {

// Pumps events in 10 ms slices until done holds or 20 seconds pass; on timeout it returns quietly,
// so the caller's EXPECTs report the failure instead of the test hanging.
void processUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class CountingThread : public TThread {
public:
    // The worker increments steps while the main thread reads it, hence atomic; syncedInMain is
    // changed only inside the Synchronize block.
    std::atomic<int> steps{0};
    int syncedInMain = 0;
    bool fail = false;
    std::atomic<bool> stopAtFive{false};

protected:
    void Execute() override
    {
        // Terminated is checked before each step, so Terminate at i == 4 stops the loop with
        // exactly five steps done; CheckSuspended is where a Suspend takes hold.
        for (int i = 0; i < 10 && !Terminated(); ++i) {
            CheckSuspended();
            Synchronize([this] {
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++syncedInMain;
            });
            ++steps;
            // The throw comes after ++steps at i == 2, so steps reads 3 when the thread ends.
            if (fail && i == 2)
                throw std::runtime_error("picture 3 failed");
            if (stopAtFive && i == 4)
                Terminate();
        }
    }
};

} // namespace

TEST(TThread, StartsSuspendedSynchronizesAndReportsItsEndInTheMainThread)
{
    CountingThread t;
    bool ended = false;
    bool endedInMain = false;
    t.OnTerminate = [&](TThread& self) {
        ended = true;
        endedInMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        EXPECT_EQ(&self, &t);
    };
    // A new thread object has not run Execute until Resume is called.
    EXPECT_TRUE(t.Suspended());
    EXPECT_EQ(t.steps.load(), 0);
    t.Resume();
    processUntil([&] { return ended; });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(endedInMain);
    EXPECT_EQ(t.steps.load(), 10);
    EXPECT_EQ(t.syncedInMain, 10);
    EXPECT_FALSE(t.HasFatalError());
}

TEST(TThread, AnExceptionEndsTheThreadAndIsKeptForTheHandler)
{
    CountingThread t;
    t.fail = true;
    std::string message;
    bool ended = false;
    t.OnTerminate = [&](TThread& self) {
        ended = true;
        message = self.FatalMessage();
    };
    t.Resume();
    processUntil([&] { return ended; });
    EXPECT_EQ(t.steps.load(), 3);
    EXPECT_EQ(message, "picture 3 failed");
}

TEST(TThread, TerminateAndSuspend)
{
    CountingThread t;
    t.stopAtFive = true;
    t.Resume();
    t.WaitFor();  // serves the synchronised calls meanwhile
    EXPECT_EQ(t.steps.load(), 5);

    CountingThread paused;
    paused.Resume();
    // Suspend comes right after Resume, so the worker may already be inside its first step; hence
    // the bound of one.
    paused.Suspend();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_LE(paused.steps.load(), 1);  // at most the step under way finishes
    paused.Resume();
    paused.WaitFor();
    EXPECT_EQ(paused.steps.load(), 10);
}

TEST(TThread, NoEventForAThreadObjectThatIsGone)
{
    bool called = false;
    {
        CountingThread t;
        t.OnTerminate = [&](TThread&) { called = true; };
        // The object is destroyed before any events are pumped, so a pending end event must be
        // dropped rather than reach the handler.
        t.Resume();
        t.WaitFor();
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(called);
}

class QueueingThread : public TThread {
public:
    std::vector<int>* seen = nullptr;
    std::atomic<bool> done{false};

protected:
    void Execute() override
    {
        for (int i = 0; i < 200; ++i)
            Queue([this, i] { seen->push_back(i); });
        // done is set without any synchronised call, so the worker can finish while all 200 queued
        // calls are still pending.
        done = true;  // without waiting for the main thread
    }
};

TEST(TThread, QueuedCallsRunInOrderInTheMainThreadBeforeTheEnd)
{
    std::vector<int> seen;
    size_t seenAtEnd = 0;
    bool ended = false;
    QueueingThread t;
    t.seen = &seen;
    t.OnTerminate = [&](TThread&) {
        ended = true;
        seenAtEnd = seen.size();
    };
    t.Resume();
    // The thread ends without the main thread having run a single call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Yielding instead of pumping events keeps the main thread from running queued calls, so seen
    // must still be empty here.
    while (!t.done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(t.done);
    EXPECT_TRUE(seen.empty());
    processUntil([&] { return ended; });
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
    // seenAtEnd of 200 shows every queued call ran before OnTerminate.
    EXPECT_EQ(seenAtEnd, 200u);

    // Calls of a thread object that is gone are dropped.
    std::vector<int> late;
    {
        QueueingThread gone;
        gone.seen = &late;
        gone.Resume();
        gone.WaitFor();
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(late.empty());
}

TEST(TThread, AThreadTheSystemCannotStartRaisesAndStaysUnstarted)
{
    CountingThread t;
    bool ended = false;
    t.OnTerminate = [&](TThread&) { ended = true; };
    {
        // With the start limit at 0, thread creation fails inside this scope, so Resume must throw
        // EThread; after the scope the same object resumes normally.
        testsupport::ThreadStartLimit limit(0);
        try {
            t.Resume();
            ADD_FAILURE() << "the thread started";
        } catch (const EThread& e) {
            EXPECT_EQ(e.Message().rfind("Thread creation error: ", 0), 0u) << e.Message();
            EXPECT_GT(e.Message().size(), std::string("Thread creation error: ").size());
        }
    }
    EXPECT_TRUE(t.Suspended());
    EXPECT_FALSE(t.Finished());
    t.WaitFor();  // returns at once: nothing runs
    EXPECT_EQ(t.steps.load(), 0);
    // Once the system allows it, the same object starts.
    t.Resume();
    processUntil([&] { return ended; });
    EXPECT_EQ(t.steps.load(), 10);
}

