#include "JpegTransform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <turbojpeg.h>

#include "ImageCodec.h"
#include "ImageIO.h"

namespace {

struct THandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TBufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// One transform attempt; false with the error text when it fails.
bool RunTransform(tjhandle handle, const std::vector<uint8_t>& jpeg, int op, int flags, std::vector<uint8_t>& out)
{
    tjtransform transform{};
    transform.op = op;
    transform.options = TJXOPT_TRIM;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjTransform(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &buffer, &size,
                               &transform, flags);
    const std::unique_ptr<unsigned char, TBufferFreer> owned(buffer);
    if (rc != 0)
        return false;
    out.assign(buffer, buffer + size);
    return true;
}

std::string MoveAside(const std::string& path)
{
    for (unsigned n = 0;; ++n) {
        const std::string backup = path + std::to_string(n);
        int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename.
            struct stat st {};
            if (::lstat(backup.c_str(), &st) == 0)
                continue;
            rc = ::rename(path.c_str(), backup.c_str());
        }
        if (rc == 0)
            return backup;
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            throw EFOpenError("Cannot open file \"" + ExpandFileName(path) + "\". " + SysErrorMessage(ENOENT));
        throw EFCreateError("Cannot create file \"" + ExpandFileName(backup) + "\". " + SysErrorMessage(errno));
    }
}

} // namespace

std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TJpegTransform transform)
{
    const std::unique_ptr<void, THandleCloser> handle(tjInitTransform());
    if (!handle)
        throw EImageError(std::string("Cannot turn JPEG picture: ") + tjGetErrorStr2(nullptr));
    const int op = transform == TJpegTransform::Rotate90 ? TJXOP_ROT90 : TJXOP_ROT270;
    std::vector<uint8_t> out;
    // Warnings stop the first attempt. Data that ends early would be
    // turned into a picture with a gray lower part, and the original is
    // deleted afterwards; other warnings are recovered from, as a viewer
    // does.
    if (RunTransform(handle.get(), jpeg, op, TJFLAG_STOPONWARNING, out))
        return out;
    const std::string warning = tjGetErrorStr2(handle.get());
    if (tjGetErrorCode(handle.get()) == TJERR_WARNING && warning.find("Premature end") == std::string::npos &&
        RunTransform(handle.get(), jpeg, op, 0, out))
        return out;
    throw EImageError("Cannot turn JPEG picture: " + std::string(tjGetErrorStr2(handle.get())));
}

void TransformJpegFile(const std::string& path, TJpegTransform transform)
{
    const std::string backup = MoveAside(path);
    try {
        const std::vector<uint8_t> turned = TransformJpeg(ReadFileBytes(backup), transform);
        WriteFileBytes(path, turned);
        // The turned file keeps the old file's permissions.
        struct stat st {};
        if (::stat(backup.c_str(), &st) == 0)
            ::chmod(path.c_str(), st.st_mode & 07777);
    } catch (...) {
        ::unlink(path.c_str());
        ::rename(backup.c_str(), path.c_str());
        throw;
    }
    ::unlink(backup.c_str());
}
