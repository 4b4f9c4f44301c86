#pragma once
// Small helpers shared by the tests: scratch folders, whole-file reads and
// writes, and running peer programs.

#include <QTemporaryDir>
#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testsupport {

// A scratch folder removed with its content when the object goes.
class ScratchDir {
public:
    ScratchDir();
    // The folder's path, without a trailing slash.
    std::string path() const;
    // path() + "/" + relative.
    std::string file(const std::string& relative) const;

private:
    QTemporaryDir dir_;
};

std::string readFile(const std::string& path);
// The lines joined as a settings file holds them: each ends with CR LF.
std::string crlfLines(std::initializer_list<std::string> lines);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// A file of the given size that takes no room on the disk: a hole, which
// reads as zero bytes.
void makeSparseFile(const std::string& path, unsigned long long bytes);
// The names of the files in a folder, hidden ones included, sorted.
std::vector<std::string> folderEntries(const std::string& path);

// Lowers the size of the largest file this process may write while the
// object lives, so that a write stops half way as on a full disk, for the
// superuser too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Entries named like pictures that are no files, made in a folder: a named
// pipe that no one writes (opened the usual way, it waits for ever) and a
// link to /dev/zero (read the usual way, it never ends). Text is what a
// refused open's message ends with. For tests that only read them: a write
// through the link would reach the machine's own device.
struct NotAFile {
    std::string Path;
    std::string Text;
};
std::vector<NotAFile> makeNotFiles(const std::string& folder, const std::string& extension = ".jpg");

// The same entries for tests that write onto them, none of which leads out
// of the folder: the named pipe, and a device node of its own in the
// folder ("zero" + extension, a character device with /dev/zero's numbers),
// which only the superuser can make. Without that right the device is left
// out. A write that wrongly goes ahead replaces or fills the folder's own
// node, never the machine's device.
std::vector<NotAFile> makeNotFilesToWrite(const std::string& folder, const std::string& extension = ".jpg");

// Runs a program and waits for it; returns its exit code (-1 when it could
// not be started). Standard output is returned through out when given.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               std::string* out = nullptr, std::string* err = nullptr);

// True when the named program is found on PATH.
bool haveProgram(const std::string& program);

// While it lives, the process may take only so much more address space
// than it has: a test that would read a huge file whole fails with an
// allocation error instead of taking the machine's memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(unsigned long long moreBytes);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    unsigned long long saved_ = 0;
};

// While it lives, the system can start only so many more threads: every
// new thread's stack becomes so large that the address space left for the
// process holds only that many of them. Thread creation then really fails,
// as on a machine out of memory or threads.
class ThreadStartLimit {
public:
    explicit ThreadStartLimit(int threads);
    ~ThreadStartLimit();
    ThreadStartLimit(const ThreadStartLimit&) = delete;
    ThreadStartLimit& operator=(const ThreadStartLimit&) = delete;

private:
    size_t savedStackSize_ = 0;
    unsigned long long savedLimit_ = 0;
};

// The folder of shared fixtures (tests/fixtures in the source tree).
std::string fixturesDir();

} // namespace testsupport
