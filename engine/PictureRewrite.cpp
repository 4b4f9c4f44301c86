#include "PictureRewrite.h"

#include "PrjConst.h"
#include "SysUtils.h"

namespace {

// The format's name as messages give it; for an extension that names no
// format, the extension itself.
std::string FormatName(const std::string& path)
{
    const TImageFileType type = FileTypeOfPath(path);
    const std::string ext = ExtractFileExt(path);
    if (type == TImageFileType::Unknown && ext.size() > 1)
        return UpperCaseAscii(ext.substr(1));
    return CodecFor(type).Name();
}

} // namespace

std::string RewriteRefusal(const std::string& path, const TImageIO& io, TRewritePurpose purpose)
{
    const std::string name = ExtractFileName(path);
    const TImageCodec& writer = CodecFor(FileTypeOfPath(path));
    const bool turn = purpose == TRewritePurpose::Turn;
    if (!writer.CanWrite())
        return SFormatNotWritable(name, FormatName(path));
    if (!turn && !writer.WritesIPTC())
        return SFormatHoldsNoSearchInfo(name, FormatName(path));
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
