#include "PictureRewrite.h"

#include "PrjConst.h"
#include "SysUtils.h"

std::string RewriteRefusal(const std::string& path, TImageFileType type, const TImageIO& io, TRewritePurpose purpose)
{
    const std::string name = ExtractFileName(path);
    const TImageCodec& writer = CodecFor(type);
    const bool turn = purpose == TRewritePurpose::Turn;
    if (!writer.CanWrite())
        return SFormatNotWritable(name, writer.Name());
    if (!turn && !writer.WritesIPTC())
        return SFormatHoldsNoSearchInfo(name, writer.Name());
    const TPictureInfo& info = io.Params();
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
