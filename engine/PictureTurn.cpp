#include "PictureTurn.h"

#include "ImageIO.h"
#include "JpegMarkers.h"
#include "JpegTransform.h"
#include "PictureRewrite.h"
#include "Rotate.h"
#include "SysUtils.h"

bool IsJpegFileName(const std::string& path)
{
    const std::string ext = LowerCaseAscii(ExtractFileExt(path));
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
}

bool TurnPictureFile(const std::string& path, TTurnDirection direction, std::string* leftBecause)
{
    if (IsJpegFileName(path)) {
        // The transform counts clockwise: 270 degrees clockwise is a
        // quarter turn counter-clockwise.
        const TJpegTransform transform =
            direction == TTurnDirection::Left ? TJpegTransform::Rotate270 : TJpegTransform::Rotate90;
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        std::vector<uint8_t> turned = ReadingPictureFile(path, [&] {
            std::vector<uint8_t> result = TransformJpeg(bytes, transform);
            ResetJpegFileExifOrientation(result);
            return result;
        });
        WriteFileBytes(path, turned);
        return true;
    }
    TBitmap bitmap;
    TImageIO io(bitmap);
    io.LoadFromFile(path);
    if (std::string why = RewriteRefusal(path, io, TRewritePurpose::Turn); !why.empty()) {
        if (leftBecause)
            *leftBecause = std::move(why);
        return false;
    }
    // Positive angles turn counter-clockwise.
    RotateBitmap(bitmap, direction == TTurnDirection::Left ? 90 : -90);
    return io.SaveToFile(path);
}
