#include "JpegTransform.h"

#include <memory>

#include <turbojpeg.h>

#include "ImageCodec.h"
#include "ImageIO.h"
#include "JpegTrailer.h"

namespace {

struct THandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TBufferFreer {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// libjpeg's transform that does what the orientation does.
int TransformOperation(TOrientation transform)
{
    static const int byTag[8] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180, TJXOP_VFLIP,
                                 TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
    return byTag[transform.Tag() - 1];
}

// The transform of a picture whose compressed data the decoder has read
// through: a damaged file raises there, and so does data that ends early,
// which the transform would fill with gray (and the original is replaced
// afterwards).
std::vector<uint8_t> TransformReadJpeg(const std::vector<uint8_t>& jpeg, TOrientation transform)
{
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

} // namespace

std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TOrientation transform)
{
    DecodedJpegPictureEnd(jpeg);  // reads the data through, or raises
    return TransformReadJpeg(jpeg, transform);
}

std::vector<uint8_t> TransformJpegFileBytes(const std::vector<uint8_t>& file, TOrientation transform)
{
    // The decoder's end is where the transform's picture ends; what lies
    // after it is kept.
    const std::optional<size_t> decoded = DecodedJpegPictureEnd(file);
    const TJpegTrailer trailer(file, AgreedJpegPictureEnd(file, decoded));
    // Refused before the work: the file is to be left as it is.
    if (trailer.Obstacle() == TTrailerObstacle::EndUnknown)
        throw EJpegTrailerUnkept(trailer.Obstacle(), "Cannot turn JPEG picture: where it ends cannot be found, and "
                                                     "what follows it would be lost");
    if (trailer.Obstacle() == TTrailerObstacle::IndexDamaged)
        throw EJpegTrailerUnkept(trailer.Obstacle(), "Cannot turn JPEG picture: the index of the pictures that "
                                                     "follow it cannot be corrected");
    return trailer.Follow(TransformReadJpeg(file, transform));
}

void TransformJpegFile(const std::string& path, TOrientation transform)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    WriteFileBytes(path, ReadingPictureFile(path, [&] { return TransformJpegFileBytes(bytes, transform); }));
}
