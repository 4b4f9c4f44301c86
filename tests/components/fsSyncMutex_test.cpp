/*
 * Tests a named lock, TSyncMutex, and the TNamedLock it rests on, across threads, separate objects
 * and a second process. Each test takes a name unique to its process so tests do not share locks,
 * and lockIsFree probes a lock from a fresh thread with a zero wait. The tests show that a
 * time-out still counts as entered without owning the lock, and that a destroyed object's lock
 * stays taken until its thread ends. The last tests check where lock files may live: only in a
 * folder private to the user, else a fallback, else none.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

#include "NamedLock.h"
#include "TestSupport.h"
#include "fsSyncMutex.h"

namespace {

using Clock = std::chrono::steady_clock;

// The process ID plus a counter keeps names apart between tests and between runs of the binary at
// the same time.
std::string uniqueName(const char* base)
{
    static int counter = 0;
    return std::string(base) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// True when nobody holds the lock of that name at this moment.
bool lockIsFree(const std::string& name)
{
    bool free = false;
    // The probe must run on another thread, because the lock lets its owning thread in again: a
    // probe from the holder's own thread would always find it free.
    std::thread([&] {
        TNamedLock probe;
        // A zero wait never blocks, and an obtained lock is released at once, so the probe leaves
        // nothing held.
        if (probe.Open(name) && probe.Wait(0u) == TNamedLock::TWaitResult::Obtained) {
            free = true;
            probe.Release();
        }
    }).join();
    return free;
}

long msSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

TEST(SyncMutexIdentifier, FollowsTheSettingRules)
{
    TSyncMutex m;
    EXPECT_EQ(m.Identifier(), "");  // the name arrives after construction
    // TimeOut is in milliseconds, as the wait tests below measure.
    EXPECT_EQ(m.TimeOut, 5000u);
    EXPECT_FALSE(m.WaitInfinite);

    m.SetName("smCount");
    m.SetIdentifier("");  // equal to the current (empty) value: nothing happens
    EXPECT_EQ(m.Identifier(), "");

    // Backslashes become underscores, so A\B\C gives A_B_C.
    m.SetIdentifier("A\\B\\C");
    EXPECT_EQ(m.Identifier(), "A_B_C");
    m.SetIdentifier("");  // now different: the Name stands in
    EXPECT_EQ(m.Identifier(), "smCount");
}

TEST(SyncMutex, IdentifiersWithBackslashShareOneLock)
{
    const std::string base = uniqueName("share");
    // After the backslash is replaced, both identifiers name one lock, so while a holds it the A_B
    // lock shows as taken.
    TSyncMutex a, b;
    a.SetIdentifier(base + "A\\B");
    b.SetIdentifier(base + "A_B");
    b.TimeOut = 0;
    a.Enter();
    EXPECT_FALSE(lockIsFree(base + "A_B"));
    a.Leave();
    EXPECT_TRUE(lockIsFree(base + "A_B"));
}

TEST(SyncMutex, ThreadsExcludeEachOther)
{
    const std::string name = uniqueName("threads");
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // A new object each round, so exclusion has to come from the shared name, not from
                // one object.
                TSyncMutex m;
                m.SetIdentifier(name);
                m.WaitInfinite = true;
                ASSERT_TRUE(m.Enter());
                // fetch_add returns the count before the add, so a nonzero value means another
                // thread was inside at the same moment; 4 threads enter 50 times each.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
                m.Leave();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(SyncMutex, TimeOutCountsAsEnteredWithoutOwning)
{
    const std::string name = uniqueName("timeout");
    TSyncMutex holder;
    holder.SetIdentifier(name);
    holder.Enter();

    std::thread([&] {
        TSyncMutex other;
        other.SetIdentifier(name);
        other.TimeOut = 0;  // never waits
        // Enter reports success even when it gives up waiting, and Entered is true, yet the holder
        // keeps the lock.
        EXPECT_TRUE(other.Enter());
        EXPECT_TRUE(other.Entered());
        other.Leave();
        EXPECT_FALSE(other.Entered());

        other.TimeOut = 150;
        const auto start = Clock::now();
        EXPECT_TRUE(other.Enter());
        // With TimeOut 150, giving up comes only after the full 150 ms wait.
        EXPECT_GE(msSince(start), 150);
        other.Leave();
    }).join();

    EXPECT_FALSE(lockIsFree(name));  // the holder still owns it
    holder.Leave();
    EXPECT_TRUE(lockIsFree(name));
}

TEST(SyncMutex, SecondEnterOnTheSameObjectReturnsAtOnce)
{
    const std::string name = uniqueName("twice");
    TSyncMutex m;
    m.SetIdentifier(name);
    m.WaitInfinite = true;
    EXPECT_TRUE(m.Enter());
    EXPECT_TRUE(m.Enter());  // would block for ever if it waited again
    // One Leave frees the lock after two Enters, so the second Enter on an already entered object
    // is not counted.
    m.Leave();
    EXPECT_TRUE(lockIsFree(name));
}

TEST(SyncMutex, LockIsReentrantForItsOwningThread)
{
    // A kernel mutex lets its owner in again; two objects in one thread
    // must not deadlock each other.
    const std::string name = uniqueName("reentrant");
    TSyncMutex outer, inner;
    outer.SetIdentifier(name);
    inner.SetIdentifier(name);
    inner.WaitInfinite = true;
    outer.Enter();
    EXPECT_TRUE(inner.Enter());
    inner.Leave();
    // inner's Leave does not free the lock that outer still holds.
    EXPECT_FALSE(lockIsFree(name));
    outer.Leave();
    EXPECT_TRUE(lockIsFree(name));
}

TEST(SyncMutex, DestroyedWhileEnteredStaysHeldUntilTheThreadEnds)
{
    const std::string name = uniqueName("abandoned");
    std::atomic<bool> destroyed{false}, finish{false};
    std::thread owner([&] {
        auto m = std::make_unique<TSyncMutex>();
        m->SetIdentifier(name);
        m->Enter();
        // Destroying an entered object does not release the lock; the thread keeps owning it until
        // the thread ends.
        m.reset();
        destroyed = true;
        while (!finish)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!destroyed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(lockIsFree(name));
    finish = true;
    owner.join();
    // Abandoned by its ending owner: the next holder obtains it.
    EXPECT_TRUE(lockIsFree(name));
}

TEST(SyncMutex, SecondProcessHoldsTheLockUntilKilled)
{
    const std::string name = uniqueName("process");
    QProcess holder;
    // LOCK_HOLDER_PATH is a helper program that takes the named lock and prints entered once it
    // holds it.
    holder.start(LOCK_HOLDER_PATH, {QString::fromStdString(name)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "entered");

    TSyncMutex m;
    m.SetIdentifier(name);
    m.TimeOut = 300;
    const auto start = Clock::now();
    EXPECT_TRUE(m.Enter());  // the time-out counts as entered
    EXPECT_GE(msSince(start), 300);
    m.Leave();
    // Leaving after a time-out releases nothing: the other process still holds the lock.
    EXPECT_FALSE(lockIsFree(name));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));

    // The dead holder's lock is obtained at once, without waiting.
    TNamedLock probe;
    ASSERT_TRUE(probe.Open(name));
    EXPECT_EQ(probe.Wait(0u), TNamedLock::TWaitResult::Obtained);
    probe.Release();
}

namespace {

// lstat does not follow links, so a link shows as a link; returning 0 on failure makes every mode
// check fail.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(TNamedLock, ALockFolderMadeBeforeUsByAnyoneElseIsNotUsed)
{
    // Without a runtime folder the locks went to a folder of a fixed name
    // in a folder everyone may write; here one that anyone may enter was
    // made there first.
    testsupport::ScratchDir shared;
    testsupport::ScratchDir home;
    const std::string planted = shared.path() + "/vantelo-locks-" + std::to_string(::getuid());
    // chmod follows mkdir because the mode given to mkdir is narrowed by the umask.
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    const std::string own = home.path() + "/.cache/vantelo-locks";
    // The folder is chosen once per process: a fresh one chooses here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In threadsafe style the child re-runs the test binary, so it chooses its folder afresh and
    // its setenv calls stay out of this process. It exits with 0 only when the folder under HOME
    // was chosen, the lock opened there, the other folder stayed empty and the chosen folder has
    // mode 0700.
    EXPECT_EXIT(
        {
            ::setenv("XDG_RUNTIME_DIR", shared.path().c_str(), 1);
            ::setenv("HOME", home.path().c_str(), 1);
            TNamedLock lock;
            const bool opened = lock.Open("VanteloAlbum");
            const bool plantedUnused = testsupport::folderEntries(planted).empty();
            std::_Exit(TNamedLock::LockFolder() == own && opened && plantedUnused && (modeOf(own) & 07777) == 0700
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TNamedLock, TheLockFolderIsOursAloneOrAnotherOneIsTaken)
{
    // Giving a folder to another user with chown needs the superuser, so that case is skipped
    // otherwise.
    const bool superuser = ::geteuid() == 0;
    struct FolderCase {
        const char* what;
        bool needsSuperuser;  // only the superuser can give a folder away
        // Prepares what stands at the name in the shared folder.
        std::function<void(const std::string& name, const std::string& elsewhere)> prepare;
        bool taken;
    };
    const FolderCase cases[] = {
        {"missing: made private", false, [](const std::string&, const std::string&) {}, true},
        {"ours and private", false, [](const std::string& n, const std::string&) { ::mkdir(n.c_str(), 0700); }, true},
        {"anyone may enter", false,
         [](const std::string& n, const std::string&) {
             ::mkdir(n.c_str(), 0755);
             ::chmod(n.c_str(), 0755);
         },
         false},
        {"a link to a private folder", false,
         [](const std::string& n, const std::string& elsewhere) {
             ::mkdir(elsewhere.c_str(), 0700);
             ::symlink(elsewhere.c_str(), n.c_str());
         },
         false},
        {"a plain file", false, [](const std::string& n, const std::string&) { testsupport::writeFile(n, ""); },
         false},
        {"another user's", true,
         [](const std::string& n, const std::string&) {
             ::mkdir(n.c_str(), 0700);
             ::chown(n.c_str(), 4321, 4321);
         },
         false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsSuperuser && !superuser)
            continue;
        testsupport::ScratchDir shared;
        testsupport::ScratchDir home;
        const std::string name = shared.path() + "/vantelo-locks-" + std::to_string(::getuid());
        c.prepare(name, shared.path() + "/elsewhere");
        const std::string own = home.path() + "/.cache/vantelo-locks";
        // LockFolderIn takes the shared and home folders directly, so unlike LockFolder the choice
        // can be made many times in one process.
        const std::string chosen = TNamedLock::LockFolderIn(shared.path(), home.path());
        EXPECT_EQ(chosen, c.taken ? name : own);
        // Whatever is chosen must be a real folder, not a link, with exactly mode 0700.
        EXPECT_EQ(modeOf(chosen) & (S_IFMT | 07777), S_IFDIR | 0700);
        // The fallback is held to the same terms; with neither, no folder.
        if (!c.taken) {
            // Widening the fallback to 0777 leaves no acceptable folder, so the empty name comes
            // back.
            ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
            EXPECT_EQ(TNamedLock::LockFolderIn(shared.path(), home.path()), "");
        }
    }
}
