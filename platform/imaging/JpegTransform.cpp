#include "JpegTransform.h"

#include <memory>

#include <turbojpeg.h>

#include "ImageCodec.h"
#include "ImageIO.h"
#include "JpegLib.h"
#include "JpegTrailer.h"

namespace {

struct THandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TBufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// libjpeg reads the compressed data through once: a damaged file raises,
// and so does data that ends early, which the transform would fill with
// gray (and the original is replaced afterwards).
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

// libjpeg's transform that does what the orientation does.
int TransformOperation(TOrientation transform)
{
    static const int byTag[8] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                                 TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
    return byTag[transform.Tag() - 1];
}

} // namespace

std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TOrientation transform)
{
    CheckCompressedData(jpeg);
    const std::unique_ptr<void, THandleCloser> handle(tjInitTransform());
    if (!handle)
        throw EImageError(std::string("Cannot turn JPEG picture: ") + tjGetErrorStr2(nullptr));
    tjtransform t{};
    t.op = TransformOperation(transform);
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

std::vector<uint8_t> TransformJpegFileBytes(const std::vector<uint8_t>& file, TOrientation transform)
{
    const TJpegTrailer trailer(file);
    // Refused before the work: the file is to be left as it is.
    if (!trailer.Movable())
        throw EJpegTrailerUnkept("Cannot turn JPEG picture: the index of the pictures that follow it cannot be corrected");
    return trailer.Follow(TransformJpeg(file, transform));
}

void TransformJpegFile(const std::string& path, TOrientation transform)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    WriteFileBytes(path, ReadingPictureFile(path, [&] { return TransformJpegFileBytes(bytes, transform); }));
}
