#include "ImageIO.h"

#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "FileOps.h"
#include "JpegWalk.h"

namespace {

std::string FileErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " \"" + ExpandFileName(path) + "\". " + FileErrorReason(path, error);
}

// The end of a JPEG's scan header within the bytes: everything its header
// reader takes stands before it. 0 when it is not among them or the
// segments before it are damaged.
size_t JpegHeaderEnd(const std::vector<uint8_t>& bytes)
{
    std::vector<TJpegSegmentSpan> segments;
    size_t scan = 0;
    const char* damage = nullptr;
    if (!WalkJpegHeader(bytes.data(), bytes.size(), segments, scan, &damage) || scan + 4 > bytes.size())
        return 0;
    const size_t end = scan + 2 + (size_t(bytes[scan + 2]) << 8 | bytes[scan + 3]);
    return end <= bytes.size() ? end : 0;
}

// A file is read whole into memory (or mapped, and decoded from there):
// one larger than any picture there is would only exhaust the memory.
void checkPictureSize(const TReadOnlyFile& file, const std::string& path)
{
    if (file.Size() > kPictureFileLimit)
        throw EFOpenError("Cannot open file \"" + ExpandFileName(path) + "\". "
                          + "File too large (a picture file may hold at most 1 GB)");
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    const TReadOnlyFile file(path);
    checkPictureSize(file, path);
    return file.ReadPrefix(SIZE_MAX);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, TFlush flush)
{
    if (const int error = WriteWholeFile(path, bytes.data(), bytes.size(), flush))
        throw EFCreateError(FileErrorText("Cannot create file", path, error));
}

namespace {

// The mapping a thread is reading from, for the bus-error handler: a page
// of it that the file no longer has (it shrank, or the disk failed) is
// replaced by a page of zeros, and the thread goes on.
struct TActiveMapping {
    uintptr_t Begin = 0;
    uintptr_t End = 0;
    volatile sig_atomic_t Faulted = 0;
};
thread_local TActiveMapping tlsMapping;
struct sigaction previousBusAction {};
uintptr_t pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    TActiveMapping& m = tlsMapping;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (address >= m.Begin && address < m.End) {
        const uintptr_t page = address & ~(pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), m.End - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED) {
            m.Faulted = 1;
            return;
        }
    }
    // Not ours: as before this handler came.
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
    } else {
        ::signal(SIGBUS, SIG_DFL);
        ::raise(SIGBUS);
    }
}

void InstallBusErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

} // namespace

TFileBuffer::~TFileBuffer() { Unmap(); }

void TFileBuffer::Unmap()
{
    if (mapped_ > 0) {
        if (tlsMapping.Begin == reinterpret_cast<uintptr_t>(data_))
            tlsMapping.Begin = tlsMapping.End = 0;
        ::munmap(const_cast<uint8_t*>(data_), mapped_);
    }
    data_ = nullptr;
    size_ = mapped_ = 0;
}

void TFileBuffer::ReadFile(const std::string& path)
{
    Unmap();
    path_ = path;
    tlsMapping.Faulted = 0;
    const TReadOnlyFile file(path);
    checkPictureSize(file, path);
    const size_t size = size_t(file.Size());
    if (size == 0)
        return;
    InstallBusErrorHandler();
    // Every page is brought in now, from the disk if need be.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Handle(), 0);
    if (map != MAP_FAILED) {
        data_ = static_cast<const uint8_t*>(map);
        size_ = mapped_ = size;
        tlsMapping.Begin = reinterpret_cast<uintptr_t>(map);
        tlsMapping.End = tlsMapping.Begin + size;
        return;
    }
    // A file system that cannot map: a copy, into memory kept for the next.
    if (size > copyCapacity_) {
        copy_.reset(new uint8_t[size]);
        copyCapacity_ = size;
    }
    size_ = file.ReadAt(0, copy_.get(), size);
    data_ = copy_.get();
}

void TFileBuffer::CheckWhole() const
{
    if (tlsMapping.Faulted)
        throw EFOpenError(FileErrorText("Cannot open file", path_, EIO));
}

TImageFileType FileTypeOfFile(const std::string& path)
{
    uint8_t head[kSignatureBytes];
    try {
        const size_t n = TReadOnlyFile(path).ReadAt(0, head, sizeof head);
        return FileTypeOfPicture(path, head, n);
    } catch (const EFOpenError&) {
        return FileTypeOfPath(path);
    }
}

void TImageIO::LoadFromFile(const std::string& path, const TDecodeRequest& request)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ReadingPictureFile(path,
                       [&] { LoadFromBuffer(bytes, FileTypeOfPicture(path, bytes.data(), bytes.size()), request); });
}

void TImageIO::LoadFromBuffer(const std::vector<uint8_t>& bytes, TImageFileType type, const TDecodeRequest& request)
{
    TBitmap bitmap;
    TPictureInfo info;
    CodecFor(type).Decode(bytes.data(), bytes.size(), request, bitmap, info);
    bitmap_ = std::move(bitmap);
    params_ = std::move(info);
}

void TImageIO::ReadInfoFromFile(const std::string& path)
{
    // Of a photo only its header is read: a JPEG's facts and markers stand
    // before its first scan. Anything else, or a header that does not end
    // within the first part, is read whole.
    constexpr size_t kHeadBytes = 256 * 1024;
    const TReadOnlyFile file(path);
    std::vector<uint8_t> bytes = file.ReadPrefix(kHeadBytes);
    if (bytes.size() == kHeadBytes) {
        const bool jpeg = FileTypeOfPicture(path, bytes.data(), bytes.size()) == TImageFileType::JPEG;
        if (const size_t end = jpeg ? JpegHeaderEnd(bytes) : 0)
            bytes.resize(end);
        else {
            checkPictureSize(file, path);
            bytes = file.ReadPrefix(SIZE_MAX);
        }
    }
    params_ = ReadingPictureFile(path, [&] {
        return CodecFor(FileTypeOfPicture(path, bytes.data(), bytes.size())).ReadInfo(bytes.data(), bytes.size());
    });
}

bool TImageIO::SaveToFile(const std::string& path) const
{
    const TImageCodec& codec = CodecFor(FileTypeOfPath(path));
    if (!codec.CanWrite())
        return false;
    WriteFileBytes(path, ReadingPictureFile(path, [&] { return codec.Encode(bitmap_, params_.Meta); }));
    return true;
}

std::vector<uint8_t> TImageIO::SaveToBuffer(TImageFileType type) const
{
    return CodecFor(type).Encode(bitmap_, params_.Meta);
}
