#include "CabSTComps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "FileOps.h"
#include "ShellOpen.h"
#include "SysUtils.h"

int32_t LastCabOSError = 0;

namespace {

void recordError(int error)
{
    if (error != 0)
        LastCabOSError = error;
}

int fd(intptr_t hf) { return static_cast<int>(hf); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A cabinet name as a path on disk.
std::string cabNameToPath(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// A name that is absolute or climbs out with ".." would put its file
// outside the target folder.
bool leavesTargetFolder(const std::string& name)
{
    if (!name.empty() && isSeparator(name.front()))
        return true;
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return true;
    size_t start = 0;
    for (;;) {
        const size_t end = std::find_if(name.begin() + long(start), name.end(), isSeparator) - name.begin();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        if (end == name.size())
            return false;
        start = end + 1;
    }
}

// A folder path ends with "/".
std::string withTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Read-only is the absence of every write permission; clearing it gives
// the owner write permission back.
void setReadOnly(const std::string& name, bool readOnly)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || isReadOnly(st) == readOnly)
        return;
    const mode_t mode = readOnly ? st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : st.st_mode | S_IWUSR;
    ::chmod(name.c_str(), mode & 07777);
}

bool dosToLocalTime(uint16_t date, uint16_t time, time_t& result)
{
    struct tm t = {};
    t.tm_year = (date >> 9) + 80;
    t.tm_mon = ((date >> 5) & 0x0F) - 1;
    t.tm_mday = date & 0x1F;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 0x3F;
    t.tm_sec = (time & 0x1F) * 2;
    t.tm_isdst = -1;
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
        return false;
    result = std::mktime(&t);
    return result != time_t(-1);
}

} // namespace

std::string JoinCabPath(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!text.empty()) {
            const bool textHas = isSeparator(text.back());
            const bool partHas = isSeparator(part.front());
            if (textHas && partHas)
                text.pop_back();
            else if (!textHas && !partHas)
                text += '\\';
        }
        text += part;
    }
    return text;
}

namespace {

// The system error for an entry that cannot be taken as a file: a folder,
// as on the system the interface comes from, or a named pipe, a device, a
// socket (a pipe with no writer would hold open() for ever, and none of
// them is a cabinet or a file to unpack into). 0 for a regular file or
// nothing at all.
int notAFileError(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

// Opens a file to read as every other reader does (TReadOnlyFile): without
// waiting, and only when it is a regular file.
int openToRead(const std::string& name)
{
    try {
        const TReadOnlyFile file(name);
        // Its own handle, never 0: handle 0 tells the library to skip a file.
        const int f = ::fcntl(file.Handle(), F_DUPFD_CLOEXEC, 1);
        if (f == -1)
            recordError(errno);
        return f;
    } catch (const EFOpenError&) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0)
            recordError(errno);
        else if (const int error = notAFileError(st))
            recordError(error);
        else
            recordError(::access(name.c_str(), R_OK) != 0 ? errno : EIO);
        return -1;
    }
}

} // namespace

intptr_t CabFileOpen(const std::string& name, int flags)
{
    int oflag = O_CLOEXEC;
    switch (flags & 3) {
    case FDI_O_RDONLY:
        oflag |= O_RDONLY;
        break;
    case FDI_O_WRONLY:
        oflag |= O_WRONLY;
        break;
    default:
        oflag |= O_RDWR;
        break;
    }
    const bool create = flags & FDI_O_CREAT;
    if ((flags & FDI_O_EXCL) && create)
        oflag |= O_CREAT | O_EXCL;
    else if (flags & FDI_O_TRUNC)
        oflag |= O_TRUNC | (create ? O_CREAT : 0);
    else if (create)
        oflag |= O_CREAT;

    int f = -1;
    if ((flags & 3) == FDI_O_RDONLY && !(flags & (FDI_O_CREAT | FDI_O_TRUNC))) {
        f = openToRead(name);
        if (f == -1)
            return -1;
    } else {
        // A file to write is looked at first, and again once it is open:
        // only a regular file (or a new one) is written.
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0) {
            if (const int error = notAFileError(st)) {
                recordError(error);
                return -1;
            }
        }
        f = ::open(name.c_str(), oflag | O_NONBLOCK, 0666);
        if (f == -1) {
            recordError(errno);
            return -1;
        }
        const int error = ::fstat(f, &st) == 0 ? notAFileError(st) : errno;
        if (error != 0) {
            ::close(f);
            recordError(error);
            return -1;
        }
        ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    }
    if (f == 0) {
        // Handle 0 tells the library to skip a file, so no file may get it.
        const int moved = ::fcntl(f, F_DUPFD_CLOEXEC, 1);
        const int error = errno;
        ::close(f);
        if (moved == -1) {
            recordError(error);
            return -1;
        }
        f = moved;
    }
    if (flags & FDI_O_RANDOM)
        ::posix_fadvise(f, 0, 0, POSIX_FADV_RANDOM);
    if (flags & FDI_O_SEQUENTIAL)
        ::posix_fadvise(f, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Delete on close: the open handle keeps the data until it is closed.
    if ((flags & FDI_O_TEMPORARY) && create)
        ::unlink(name.c_str());
    if ((flags & FDI_O_APPEND) && ::lseek(f, 0, SEEK_END) == -1) {
        recordError(errno);
        ::close(f);
        return -1;
    }
    return f;
}

int CabSetFileTimeAndAttr(const std::string& name, uint16_t date, uint16_t time, uint16_t attrs)
{
    const intptr_t hf = CabFileOpen(name, FDI_O_RDWR | FDI_O_SEQUENTIAL | FDI_O_BINARY);
    if (hf == -1)
        return 0;
    time_t modified;
    if (dosToLocalTime(date, time, modified)) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
        ::futimens(fd(hf), times);
    }
    ::close(fd(hf));
    setReadOnly(name, attrs & 0x01);
    return 1;
}

void* FdiAlloc(unsigned long cb) { return std::malloc(cb); }

void FdiFree(void* pv) { std::free(pv); }

intptr_t FdiOpen(char* pszFile, int oflag, int) { return CabFileOpen(pszFile, oflag); }

unsigned int FdiRead(intptr_t hf, void* pv, unsigned int cb)
{
    const ssize_t n = ::read(fd(hf), pv, cb);
    if (n < 0) {
        recordError(errno);
        return UINT_MAX;
    }
    return static_cast<unsigned int>(n);
}

unsigned int FdiWrite(intptr_t hf, void* pv, unsigned int cb)
{
    const ssize_t n = ::write(fd(hf), pv, cb);
    if (n < 0) {
        recordError(errno);
        return UINT_MAX;
    }
    return static_cast<unsigned int>(n);
}

int FdiClose(intptr_t hf)
{
    if (::close(fd(hf)) != 0) {
        recordError(errno);
        return -1;
    }
    return 0;
}

long FdiSeek(intptr_t hf, long dist, int seektype)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (seektype < 0 || seektype > 2) {
        recordError(EINVAL);
        return -1;
    }
    const off_t position = ::lseek(fd(hf), off_t(dist), whence[seektype]);
    if (position == -1) {
        recordError(errno);
        return -1;
    }
    return long(position);
}

TSTCabReader::TSTCabReader() = default;

TSTCabReader::~TSTCabReader()
{
    try {
        DestroyFDIContext();
    } catch (const Exception&) {
        // Nothing can report it any more; the context is gone either way.
    }
}

void TSTCabReader::ExtractFiles(const std::string& aCabFileName, const std::string& aDstFolder, int32_t aFlags)
{
    FCabFileName = ExpandFileName(aCabFileName);
    FDstFolder = withTrailingSlash(aDstFolder);
    FSrcNames.clear();
    FDstNames.clear();
    std::string current = FCabFileName;
    std::vector<std::string> read;
    while (!current.empty()) {
        read.push_back(current);
        FNextCabinet.clear();
        FNextDisk.clear();
        FCurrentCabinet = current;
        FContinuedCabinet.clear();
        FContinued = false;

        std::string name = ExtractFileName(current);
        std::string path = ExtractFilePath(current);
        HFDI context = GetFDIContext();
        // A system error of an earlier call must not be taken for this one's.
        LastCabOSError = 0;
        const bool ok = CabIntf::FDICopy(context, name.data(), path.data(), 0, FdiNotify, nullptr, this);
        if (FCallbackError)
            std::rethrow_exception(std::exchange(FCallbackError, nullptr));
        CheckCab(ok);

        if (FContinued)
            current = FContinuedCabinet;
        else if (!AnsiSameText(FNextCabinet, current))
            current = FNextCabinet;
        else
            current.clear();
        // A missing continuation cabinet ends the extraction quietly, and
        // so does one read before: cabinets that name each other in a
        // circle would otherwise be read for ever.
        if ((aFlags & 1) || (!current.empty() && !FileExists(current))
            || std::any_of(read.begin(), read.end(), [&](const std::string& r) { return AnsiSameText(r, current); }))
            current.clear();
    }
}

HFDI TSTCabReader::GetFDIContext()
{
    CreateFDIContext();
    return FContext;
}

void TSTCabReader::CreateFDIContext()
{
    if (FContext)
        return;
    FError = ERF{};
    LastCabOSError = 0;
    FContext = CabIntf::FDICreate(FdiAlloc, FdiFree, FdiOpen, FdiRead, FdiWrite, FdiClose, FdiSeek, cpuUNKNOWN, &FError);
    CheckCab(FContext != nullptr);
}

void TSTCabReader::DestroyFDIContext()
{
    if (!FContext)
        return;
    HFDI context = std::exchange(FContext, nullptr);
    LastCabOSError = 0;
    CheckCab(CabIntf::FDIDestroy(context));
}

void TSTCabReader::CheckCab(bool Ok)
{
    if (Ok)
        return;
    FError.erfType = LastCabOSError;
    throw ESTCabinet(FError, false);
}

intptr_t TSTCabReader::FdiNotify(FDINOTIFICATIONTYPE aType, PFDINOTIFICATION aNotify)
{
    auto* reader = static_cast<TSTCabReader*>(aNotify->pv);
    try {
        return reader->HandleNotification(aType, *aNotify);
    } catch (...) {
        reader->FCallbackError = std::current_exception();
        return -1;
    }
}

intptr_t TSTCabReader::HandleNotification(FDINOTIFICATIONTYPE aType, FDINOTIFICATION& aNotify)
{
    LastCabOSError = 0;
    switch (aType) {
    case fdintCABINET_INFO:
        return CabinetInfo(aNotify);
    case fdintPARTIAL_FILE:
        return PartialFile(aNotify);
    case fdintCOPY_FILE:
        return CopyFile(aNotify);
    case fdintCLOSE_FILE_INFO:
        return CloseFile(aNotify);
    case fdintNEXT_CABINET:
        return NextCabinet(aNotify);
    default: {
        int32_t result = 0;
        if (OnUnrecognizedNotify)
            OnUnrecognizedNotify(this, aType, aNotify, result);
        return result;
    }
    }
}

intptr_t TSTCabReader::CabinetInfo(FDINOTIFICATION& aNotify)
{
    bool abort = false;
    if (!FContinuedCabinet.empty())
        FCurrentCabinet = FContinuedCabinet;
    FNextCabinet = aNotify.psz1;
    if (!FNextCabinet.empty())
        FNextCabinet = JoinCabPath({aNotify.psz3, cabNameToPath(aNotify.psz1)});
    FNextDisk = aNotify.psz2;
    if (OnCabinetInfo)
        OnCabinetInfo(this, aNotify.psz1, aNotify.psz2, aNotify.psz3, aNotify.setID, aNotify.iCabinet, abort);
    return abort ? -1 : 0;
}

intptr_t TSTCabReader::PartialFile(FDINOTIFICATION& aNotify)
{
    bool abort = false;
    const int index = OpenFileIndex(aNotify.psz1);
    const std::string target = index < 0 ? std::string() : FDstNames[size_t(index)];
    if (OnCopyPartialFile)
        OnCopyPartialFile(this, aNotify.psz1, aNotify.psz2, aNotify.psz3, target, abort);
    return abort ? -1 : 0;
}

intptr_t TSTCabReader::CopyFile(FDINOTIFICATION& aNotify)
{
    const std::string source = aNotify.psz1;
    if (leavesTargetFolder(source))
        throw ESTCabinet(ERF{FDIERROR_CORRUPT_CABINET, 0, 1}, false);
    bool abort = false;
    std::string target = JoinCabPath({FDstFolder, cabNameToPath(source)});
    if (OnCopyFile)
        OnCopyFile(this, source, int32_t(aNotify.cb), aNotify.date, aNotify.time, aNotify.attribs, aNotify.iFolder,
                   target, abort);
    if (abort)
        return -1;
    if (target.empty())
        return 0;
    // A folder that cannot be made shows up when the file is opened.
    const std::string folder = ExtractFilePath(target);
    if (!folder.empty())
        ForceDirectories(folder);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && isReadOnly(st)) {
        if (Options.contains(croDontOverwriteReadOnlyFiles))
            return 0;
        setReadOnly(target, false);
    }
    // An existing file is emptied first, so no tail of it outlives the
    // extraction.
    const intptr_t hf = CabFileOpen(target, FDI_O_WRONLY | FDI_O_SEQUENTIAL | FDI_O_CREAT | FDI_O_TRUNC | FDI_O_BINARY);
    if (hf == -1)
        return -1;
    FSrcNames.push_back(source);
    FDstNames.push_back(target);
    return hf;
}

intptr_t TSTCabReader::CloseFile(FDINOTIFICATION& aNotify)
{
    ::close(fd(aNotify.hf));
    bool abort = false;
    std::string target;
    const int index = OpenFileIndex(aNotify.psz1);
    if (index >= 0) {
        target = FDstNames[size_t(index)];
        FSrcNames.erase(FSrcNames.begin() + index);
        FDstNames.erase(FDstNames.begin() + index);
        CabSetFileTimeAndAttr(target, aNotify.date, aNotify.time, aNotify.attribs);
    }
    bool exec = aNotify.cb & 1;
    if (OnCloseFile)
        OnCloseFile(this, aNotify.psz1, aNotify.date, aNotify.time, aNotify.attribs, aNotify.iFolder, exec, target, abort);
    if (abort)
        return -1;
    if (exec && Options.contains(croExecuteOnExtract) && !target.empty())
        ShellOpenDocument(target);
    return 1;
}

intptr_t TSTCabReader::NextCabinet(FDINOTIFICATION& aNotify)
{
    bool abort = false;
    if (OnNextCabinet) {
        std::string path = aNotify.psz3;
        OnNextCabinet(this, aNotify.psz1, aNotify.psz2, path, aNotify.fdie, abort);
        if (!abort) {
            path = withTrailingSlash(path);
            // The library's buffer holds CB_MAX_CAB_PATH characters with the
            // terminating zero; a longer path is refused, not cut.
            if (path.size() >= CB_MAX_CAB_PATH)
                abort = true;
            else
                std::memcpy(aNotify.psz3, path.c_str(), path.size() + 1);
        }
    } else {
        abort = aNotify.fdie != FDIERROR_NONE;
    }
    FContinuedCabinet = JoinCabPath({aNotify.psz3, cabNameToPath(aNotify.psz1)});
    FContinued = true;
    return abort ? -1 : 0;
}

int TSTCabReader::OpenFileIndex(const std::string& aSrcFileName) const
{
    for (size_t i = 0; i < FSrcNames.size(); ++i)
        if (AnsiSameText(FSrcNames[i], aSrcFileName))
            return int(i);
    return -1;
}
