/*
 * Provides the test helpers: scratch folders, whole-file reads and writes through QFile, special
 * entries such as named pipes and device nodes, child programs run through QProcess, and guards
 * that change process-wide limits while they live. Each guard reads the current setting in its
 * constructor, changes it, and puts back what it saved in its destructor, so its effect ends with
 * the scope that holds it. AddressSpaceLimit and ThreadStartLimit both set the soft RLIMIT_AS, and
 * ThreadStartLimit also changes the default thread stack size. Where two such guards are nested,
 * their destructors run in reverse order and restore the older values last. Failures while making
 * things throw std::runtime_error, so a test stops at once instead of running against a half-made
 * setup.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

#include <cerrno>
#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testsupport {

ScratchDir::ScratchDir()
{
    // QTemporaryDir may fail to create the folder; throwing here means no test ever receives a
    // path that does not exist.
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a scratch folder");
}

std::string ScratchDir::path() const { return dir_.path().toStdString(); }

// relative is appended as it stands, so a leading "/" in it gives a double slash.
std::string ScratchDir::file(const std::string& relative) const { return path() + "/" + relative; }

// Every line gets CR LF, the last one too; for {"a", "b"} the result is "a\r\nb\r\n", and an empty
// list gives an empty string.
std::string crlfLines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string readFile(const std::string& path)
{
    // The file is read whole and in binary, and the copy into std::string uses the explicit size,
    // so NUL bytes inside the content are kept.
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    const QByteArray data = f.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    // Truncate makes a shorter new content replace a longer old one completely, with no old tail
    // left.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), qint64(bytes.size()));
}

bool fileExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

void makeSparseFile(const std::string& path, unsigned long long bytes)
{
    // The empty file is created first because truncate only resizes an existing file; growing it
    // leaves a hole in which the whole size reads as zero bytes.
    writeFile(path, "");
    if (::truncate(path.c_str(), off_t(bytes)) != 0)
        throw std::runtime_error("cannot make the sparse file " + path);
}

std::vector<NotAFile> makeNotFiles(const std::string& folder, const std::string& extension)
{
    const std::string pipe = folder + "/pipe" + extension;
    const std::string zero = folder + "/zero" + extension;
    // The pipe is made first and the link second, and the returned vector keeps that order, so
    // callers may take [0] as the pipe and [1] as the device link. If either name already exists
    // the call throws.
    if (::mkfifo(pipe.c_str(), 0644) != 0 || ::symlink("/dev/zero", zero.c_str()) != 0)
        throw std::runtime_error("cannot make the special files in " + folder);
    return {{pipe, "Is a named pipe"}, {zero, "Is a device"}};
}

std::vector<NotAFile> makeNotFilesToWrite(const std::string& folder, const std::string& extension)
{
    const std::string pipe = folder + "/pipe" + extension;
    if (::mkfifo(pipe.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make a named pipe in " + folder);
    std::vector<NotAFile> entries = {{pipe, "Is a named pipe"}};
    struct stat zero {};
    // Uses /dev/zero's own device numbers when it is a character device, otherwise the fixed pair
    // given here.
    const dev_t numbers = ::stat("/dev/zero", &zero) == 0 && S_ISCHR(zero.st_mode) ? zero.st_rdev : makedev(1, 5);
    const std::string device = folder + "/zero" + extension;
    // EPERM or EACCES means the process may not make device nodes; the device is then left out and
    // only the pipe is returned, while any other error throws.
    if (::mknod(device.c_str(), S_IFCHR | 0666, numbers) == 0)
        entries.push_back({device, "Is a device"});
    else if (errno != EPERM && errno != EACCES)
        throw std::runtime_error("cannot make a device node in " + folder);
    return entries;
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // Files, hidden and system entries are listed (pipes and device nodes included), folders are
    // not, and QDir::Name sorts the names.
    const QDir::Filters filter = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& n : QDir(QString::fromStdString(path)).entryList(filter, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

FileSizeLimit::FileSizeLimit(size_t bytes)
{
    // The old limits are saved whole, so the destructor puts back the soft limit exactly as it
    // was; only rlim_cur is lowered and the hard limit stays.
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0)
        throw std::runtime_error("cannot read the file size limit");
    // Past the limit a write fails with EFBIG instead of ending the process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = rlim_t(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &lower) != 0)
        throw std::runtime_error("cannot lower the file size limit");
}

// Restores the limit first and the SIGXFSZ handler second; with the handler put back while the
// limit were still low, a large write could end the process.
FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

int runProgram(const std::string& program, const std::vector<std::string>& args, std::string* out, std::string* err)
{
    QProcess p;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdString(a);
    p.start(QString::fromStdString(program), list);
    // -1 when the program could not be started within 30 seconds; the process is then given up to
    // ten minutes to finish.
    if (!p.waitForStarted(30000))
        return -1;
    p.waitForFinished(600000);
    // Output is read only after the wait, from what QProcess has buffered.
    if (out) {
        const QByteArray o = p.readAllStandardOutput();
        *out = std::string(o.constData(), size_t(o.size()));
    }
    if (err) {
        const QByteArray e = p.readAllStandardError();
        *err = std::string(e.constData(), size_t(e.size()));
    }
    // A crash also gives -1, so -1 never stands for a real exit code.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

bool haveProgram(const std::string& program)
{
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

// VA_FIXTURES_DIR is a macro the build defines.
std::string fixturesDir() { return VA_FIXTURES_DIR; }

namespace {

// 512 MiB (512 << 20 = 536870912 bytes), the stack size each new thread gets while a
// ThreadStartLimit lives.
constexpr size_t kHugeStack = size_t(512) << 20;

// The process's current address space in bytes.
unsigned long long addressSpace()
{
    // The first field of statm is the total program size in pages; 100000 pages with a 4096-byte
    // page give 409600000 bytes.
    std::ifstream status("/proc/self/statm");
    unsigned long long pages = 0;
    status >> pages;
    return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

} // namespace

// The new soft limit is what the process uses now plus moreBytes, so only the growth is bounded;
// if that total is above the hard limit, setrlimit fails and the constructor throws.
AddressSpaceLimit::AddressSpaceLimit(unsigned long long moreBytes)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    saved_ = limit.rlim_cur;
    limit.rlim_cur = addressSpace() + moreBytes;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error("cannot limit the address space");
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    // The current hard limit is read again so that only the soft limit is changed back to saved_.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = saved_;
    ::setrlimit(RLIMIT_AS, &limit);
}

// Threads created without their own attributes take the default stack size, so after this each
// such thread reserves 512 MiB of address space.
ThreadStartLimit::ThreadStartLimit(int threads)
{
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0)
        throw std::runtime_error("cannot read the default thread attributes");
    pthread_attr_getstacksize(&attr, &savedStackSize_);
    pthread_attr_setstacksize(&attr, kHugeStack);
    const int set = pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
    if (set != 0)
        throw std::runtime_error("cannot set the default thread stack size");
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    savedLimit_ = limit.rlim_cur;
    // Room for the stacks allowed and half a stack for everything else.
    limit.rlim_cur = addressSpace() + (static_cast<unsigned long long>(threads) * 2 + 1) * kHugeStack / 2;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error("cannot limit the address space");
}

ThreadStartLimit::~ThreadStartLimit()
{
    // The address space limit goes back first, then the stack size; if the default attributes
    // cannot be read, the stack size is left as it is.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = savedLimit_;
    ::setrlimit(RLIMIT_AS, &limit);
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_setstacksize(&attr, savedStackSize_);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
}

} // namespace testsupport
