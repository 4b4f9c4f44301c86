/*
 * Decides how a picture file is rewritten in place and whether that rewrite would lose part of it,
 * then writes the result only once a proof has accepted it. RewritesAsStored chooses between the
 * format's own stored rewrite and the format's writer. RewriteRefusal or StoredRewriteRefusal then
 * gives the first reason to refuse as a line for the user, or an empty string when there is none.
 * ReplaceWithProvenRewrite comes last: it runs the test hook, then the proof, then the write.
 */
#include "PictureRewrite.h"

#include "GifRewrite.h"
#include "PrjConst.h"
#include "RewriteProof.h"
#include "SysUtils.h"
#include "TiffRewrite.h"

// A TIFF is rewritten as stored for both purposes, a PNG or a GIF only for turning. A PNG given
// search information therefore goes through its writer and RewriteRefusal.
bool RewritesAsStored(TImageFileType type, TRewritePurpose purpose)
{
    return type == TImageFileType::TIFF
           || ((type == TImageFileType::PNG || type == TImageFileType::GIF) && purpose == TRewritePurpose::Turn);
}

// The checks run in a fixed order and the first hit is returned, so a 3-page CMYK picture reports
// only its pages.
std::string RewriteRefusal(const std::string& path, TImageFileType type, const TImageIO& io, TRewritePurpose purpose)
{
    const std::string name = ExtractFileName(path);
    const TImageCodec& writer = CodecFor(type);
    const bool turn = purpose == TRewritePurpose::Turn;
    if (!writer.CanWrite())
        return SFormatNotWritable(name, writer.Name());
    // Only saving search information needs the writer to store IPTC; a turn skips this check.
    if (!turn && !writer.WritesIPTC())
        return SFormatHoldsNoSearchInfo(name, writer.Name());
    const TPictureInfo& info = io.Params();
    // The lost count is one less than the count because one frame is written: 4 frames reports 3
    // lost.
    if (info.Frames > 1)
        return turn ? STurnLosesFrames(name, info.Frames, info.Frames - 1)
                    : SSaveInfoLosesFrames(name, info.Frames, info.Frames - 1);
    if (info.Pages > 1)
        return turn ? STurnLosesPages(name, info.Pages, info.Pages - 1)
                    : SSaveInfoLosesPages(name, info.Pages, info.Pages - 1);
    if (info.SampleBits > 8)
        return turn ? STurnLosesSampleBits(name, info.SampleBits) : SSaveInfoLosesSampleBits(name, info.SampleBits);
    if (info.Cmyk)
        return turn ? STurnLosesInks(name) : SSaveInfoLosesInks(name);
    if (!writer.KeepsTransparencyOf(io.Bitmap()))
        return turn ? STurnLosesTransparency(name) : SSaveInfoLosesTransparency(name);
    return {};
}

std::string StoredRewriteRefusal(const std::string& path, TImageFileType type, const std::vector<uint8_t>& bytes,
                                 TRewritePurpose purpose)
{
    const std::string name = ExtractFileName(path);
    // Search information goes into the first directory alone: every page
    // and every sample stays as it is.
    if (purpose == TRewritePurpose::SearchInfo)
        return IsBigTiff(bytes.data(), bytes.size()) ? SSaveInfoBigTiff(name) : std::string();
    // Only the first frame or page is turned.
    const TPictureInfo info = CodecFor(type).ReadStoredInfo(bytes.data(), bytes.size());
    if (info.Frames > 1)
        return STurnLosesFrames(name, info.Frames, info.Frames - 1);
    if (info.Pages > 1)
        return STurnLosesPages(name, info.Pages, info.Pages - 1);
    // A GIF with at most one frame is refused only for drawn text; a PNG that gets past the frame
    // and page checks gets an empty answer below.
    if (type == TImageFileType::GIF)
        return GifDrawsText(bytes) ? STurnLeavesDrawnText(name) : std::string();
    if (type != TImageFileType::TIFF)
        return {};
    const TTiffTurnCheck check = CheckTiffTurn(bytes.data(), bytes.size());
    switch (check.Obstacle) {
    case TTiffTurnObstacle::None: return {};
    case TTiffTurnObstacle::BigTiff: return STurnBigTiff(name);
    case TTiffTurnObstacle::JpegCompressed: return STurnReencodesJpeg(name);
    case TTiffTurnObstacle::Compression: return STurnCompressionNotWritable(name, check.Compression);
    case TTiffTurnObstacle::SubsampledColours: return STurnSubsampledColours(name);
    case TTiffTurnObstacle::PixelBits: return STurnPixelBits(name, int(check.PixelBits));
    case TTiffTurnObstacle::Layers: return STurnLeavesLayers(name);
    case TTiffTurnObstacle::FurtherPictures: return STurnLeavesFurtherPictures(name);
    }
    // Reached only when Obstacle holds a value outside the listed cases.
    return {};
}

// One hook per process, created on the first call; a test assigns through the returned reference,
// and the hook stays set for later rewrites until it is reset.
std::function<void(std::vector<uint8_t>&)>& RewriteTamperForTesting()
{
    static std::function<void(std::vector<uint8_t>&)> tamper;
    return tamper;
}

bool ReplaceWithProvenRewrite(const std::string& path, std::vector<uint8_t> rewritten, const TRewriteProof& prove,
                              TRewritePurpose purpose, std::string* leftBecause)
{
    // The hook runs before the proof, so the proof judges the altered bytes.
    if (const auto& tamper = RewriteTamperForTesting())
        tamper(rewritten);
    try {
        prove(rewritten);
    } catch (const EImageError&) {
        // What differs is a fault of the writer, not of the picture: the
        // user learns that the file was kept, and it is.
        if (leftBecause)
            *leftBecause = purpose == TRewritePurpose::Turn ? STurnNotWrittenWhole(ExtractFileName(path))
                                                            : SSaveInfoNotWrittenWhole(ExtractFileName(path));
        return false;
    }
    // Exceptions other than EImageError pass out of prove uncaught; on every path the file is
    // untouched until this write.
    WriteFileBytes(path, rewritten);
    return true;
}
