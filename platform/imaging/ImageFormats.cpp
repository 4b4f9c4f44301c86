#include "ImageCodec.h"

#include <map>

std::vector<uint8_t> TImageCodec::Encode(const TBitmap&, const TPictureMeta&) const
{
    throw EImageError(std::string("Cannot write ") + Name() + " pictures");
}

TImageFileType FileTypeOfPath(const std::string& path)
{
    static const std::map<std::string, TImageFileType> byExt = {
        {".jpg", TImageFileType::JPEG},   {".jpeg", TImageFileType::JPEG}, {".jpe", TImageFileType::JPEG},
        {".png", TImageFileType::PNG},    {".tif", TImageFileType::TIFF},  {".tiff", TImageFileType::TIFF},
        {".gif", TImageFileType::GIF},    {".jp2", TImageFileType::JP2},   {".j2k", TImageFileType::J2K},
        {".jpc", TImageFileType::J2K},    {".j2c", TImageFileType::J2K},   {".bmp", TImageFileType::BMP},
        {".dib", TImageFileType::BMP},    {".rle", TImageFileType::BMP},   {".pcx", TImageFileType::PCX},
        {".ico", TImageFileType::ICO},    {".cur", TImageFileType::CUR},   {".tga", TImageFileType::TGA},
        {".targa", TImageFileType::TGA},  {".vda", TImageFileType::TGA},   {".icb", TImageFileType::TGA},
        {".vst", TImageFileType::TGA},    {".pix", TImageFileType::TGA},   {".pbm", TImageFileType::PNM},
        {".pgm", TImageFileType::PNM},    {".ppm", TImageFileType::PNM},   {".pxm", TImageFileType::PNM},
        {".wmf", TImageFileType::WMF},    {".emf", TImageFileType::EMF},   {".fax", TImageFileType::FAX},
        {".g3n", TImageFileType::FAX},    {".g3f", TImageFileType::FAX},   {".avi", TImageFileType::AVI},
    };
    const auto it = byExt.find(LowerCaseAscii(ExtractFileExt(path)));
    return it == byExt.end() ? TImageFileType::Unknown : it->second;
}

TPictureInfo TUnreadableCodec::ReadInfo(const uint8_t*, size_t) const
{
    throw EImageError(std::string(name_) + " pictures cannot be read by this program");
}

void TUnreadableCodec::Decode(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap&, TPictureInfo&) const
{
    ReadInfo(data, size);
}

const TImageCodec& CodecFor(TImageFileType type)
{
    static const TUnreadableCodec unknown("Unknown");
    switch (type) {
    case TImageFileType::JPEG: return JpegCodec();
    case TImageFileType::PNG: return PngCodec();
    case TImageFileType::TIFF: return TiffCodec();
    case TImageFileType::GIF: return GifCodec();
    case TImageFileType::JP2: return Jp2Codec();
    case TImageFileType::J2K: return J2kCodec();
    case TImageFileType::BMP: return BmpCodec();
    case TImageFileType::PCX: return PcxCodec();
    case TImageFileType::ICO: return IcoCodec();
    case TImageFileType::CUR: return CurCodec();
    case TImageFileType::TGA: return TgaCodec();
    case TImageFileType::PNM: return PnmCodec();
    case TImageFileType::WMF: return WmfCodec();
    case TImageFileType::EMF: return EmfCodec();
    case TImageFileType::FAX: return FaxCodec();
    case TImageFileType::AVI: return AviCodec();
    case TImageFileType::Unknown: break;
    }
    return unknown;
}
