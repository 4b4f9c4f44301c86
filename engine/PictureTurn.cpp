#include "PictureTurn.h"

#include "GifRewrite.h"
#include "ImageIO.h"
#include "JpegMarkers.h"
#include "JpegTrailer.h"
#include "JpegTransform.h"
#include "Orientation.h"
#include "PictureRewrite.h"
#include "PngRewrite.h"
#include "PrjConst.h"
#include "RewriteProof.h"
#include "Rotate.h"
#include "SysUtils.h"
#include "TiffProof.h"
#include "TiffRewrite.h"

namespace {

// The JPEG turned from how it stands: the orientation's own turn or mirror
// and the user's quarter turn as one lossless transform, so the blocks move
// once; the result stands as stored, Orientation 1. What follows the
// picture in the file comes after it as it was.
std::vector<uint8_t> TurnedJpeg(const std::vector<uint8_t>& jpeg, TOrientation turn)
{
    const TOrientation stands = TOrientation::FromTag(JpegCodec().ReadInfo(jpeg.data(), jpeg.size()).Orientation);
    std::vector<uint8_t> result = TransformJpegFileBytes(jpeg, stands.Then(turn));
    ResetJpegFileExifOrientation(result);
    return result;
}

// The least a result must do: read back as a picture of its format.
void ReadsBack(const std::vector<uint8_t>& rewritten, TImageFileType type)
{
    CodecFor(type).ReadStoredInfo(rewritten.data(), rewritten.size());
}

// The picture turned as stored, by its format's own rewrite.
std::vector<uint8_t> TurnedAsStored(TImageFileType type, const std::vector<uint8_t>& bytes, TOrientation turn)
{
    switch (type) {
    case TImageFileType::PNG: return TurnedPng(bytes, turn);
    case TImageFileType::GIF: return TurnedGif(bytes, turn);
    default: return TurnedTiff(bytes, turn);
    }
}

// How a picture turned as stored is checked against the original bytes
// (which must outlive the proof) before it replaces them.
TRewriteProof StoredTurnProof(TImageFileType type, const std::vector<uint8_t>& bytes, TOrientation turn)
{
    switch (type) {
    case TImageFileType::PNG:
        return [&bytes, turn](const std::vector<uint8_t>& r) { ProveTurnedPng(bytes, r, turn); };
    case TImageFileType::GIF:
        return [&bytes, turn](const std::vector<uint8_t>& r) { ProveTurnedGif(bytes, r, turn); };
    default:
        return [&bytes, turn](const std::vector<uint8_t>& r) { ProveTurnedTiff(bytes, turn, r); };
    }
}

} // namespace

bool TurnPictureFile(const std::string& path, TTurnDirection direction, std::string* leftBecause)
{
    const TOrientation turn = TOrientation::QuarterTurn(direction == TTurnDirection::Right);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // By what the file holds: a JPEG named .png (common in downloads) is
    // turned losslessly and stays a JPEG, instead of becoming a PNG four
    // times its size without its EXIF and IPTC.
    const TImageFileType type = FileTypeOfPicture(path, bytes.data(), bytes.size());
    if (type == TImageFileType::JPEG) {
        std::vector<uint8_t> turned;
        try {
            turned = ReadingPictureFile(path, [&] { return TurnedJpeg(bytes, turn); });
        } catch (const EJpegTrailerUnkept& e) {
            if (leftBecause)
                *leftBecause = e.Obstacle() == TTrailerObstacle::EndUnknown
                                   ? STurnPictureEndUnknown(ExtractFileName(path))
                                   : STurnLosesFollowingPictures(ExtractFileName(path));
            return false;
        }
        return ReplaceWithProvenRewrite(
            path, std::move(turned),
            [&](const std::vector<uint8_t>& r) {
                ReadsBack(r, type);
                ProveJpegTrailerKept(bytes, r);
            },
            TRewritePurpose::Turn, leftBecause);
    }
    if (RewritesAsStored(type, TRewritePurpose::Turn)) {
        // The samples turned as stored; every chunk, tag or block but the
        // picture's structure stays as it was.
        std::string why =
            ReadingPictureFile(path, [&] { return StoredRewriteRefusal(path, type, bytes, TRewritePurpose::Turn); });
        if (!why.empty()) {
            if (leftBecause)
                *leftBecause = std::move(why);
            return false;
        }
        std::vector<uint8_t> turned = ReadingPictureFile(path, [&] { return TurnedAsStored(type, bytes, turn); });
        return ReplaceWithProvenRewrite(path, std::move(turned), StoredTurnProof(type, bytes, turn),
                                        TRewritePurpose::Turn, leftBecause);
    }
    TBitmap bitmap;
    TImageIO io(bitmap);
    ReadingPictureFile(path, [&] { io.LoadFromBuffer(bytes, type); });
    if (std::string why = RewriteRefusal(path, type, io, TRewritePurpose::Turn); !why.empty()) {
        if (leftBecause)
            *leftBecause = std::move(why);
        return false;
    }
    // The bitmap stands as the file says; it is written as it now stands.
    OrientBitmap(bitmap, turn);
    return ReplaceWithProvenRewrite(
        path, ReadingPictureFile(path, [&] { return io.SaveToBuffer(type); }),
        [&](const std::vector<uint8_t>& r) { ProveWrittenBitmap(bitmap, r, type); }, TRewritePurpose::Turn,
        leftBecause);
}
