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
#include "JpegLib.h"

namespace {

struct THandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TBufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// libjpeg reads the compressed data through once: a damaged file raises,
// and so does data that ends early, which the transform would fill with
// gray (and the original is deleted afterwards).
void CheckCompressedData(const std::vector<uint8_t>& jpeg)
{
    TJpegDecompressor d;
    jpeg_decompress_struct& cinfo = d.Info();
    d.Guard([&cinfo, &jpeg] {
        jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_read_coefficients(&cinfo);
    });
    d.CheckDataComplete();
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
    CheckCompressedData(jpeg);
    const std::unique_ptr<void, THandleCloser> handle(tjInitTransform());
    if (!handle)
        throw EImageError(std::string("Cannot turn JPEG picture: ") + tjGetErrorStr2(nullptr));
    tjtransform t{};
    t.op = transform == TJpegTransform::Rotate90 ? TJXOP_ROT90 : TJXOP_ROT270;
    t.options = TJXOPT_TRIM;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjTransform(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1, &buffer,
                               &size, &t, 0);
    const std::unique_ptr<unsigned char, TBufferFreer> owned(buffer);
    // A warning (corrupt data recovered from) still gives the picture, as
    // jpegtran does.
    if (rc != 0 && (tjGetErrorCode(handle.get()) != TJERR_WARNING || !buffer))
        throw EImageError("Cannot turn JPEG picture: " + std::string(tjGetErrorStr2(handle.get())));
    return std::vector<uint8_t>(buffer, buffer + size);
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
