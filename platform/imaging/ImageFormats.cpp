/*
 * Decides which codec reads a picture and supplies what every codec shares. FileTypeOfPicture
 * trusts a strong signature first, then the extension for Targa and fax files, then a weak
 * signature checked against header fields, and the extension last. CodecFor maps the type to its
 * codec. ReadInfo and Decode wrap each format's stored reader, turning the bitmap and trading
 * width and height as the Orientation tag says.
 */
#include "ImageCodec.h"

#include <cstring>
#include <map>
#include <utility>

#include "CodecUtils.h"
#include "Orientation.h"
#include "Rotate.h"

namespace {

// Lengths are passed because several signatures contain zero bytes; data shorter than the
// signature never matches.
bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}

// Little-endian fields: the bytes 0x34 0x12 read as 0x1234.
uint32_t LE16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t LE32(const uint8_t* p) { return LE16(p) | LE16(p + 2) << 16; }

// Signatures that no picture of another format can begin with.
TImageFileType StrongSignature(const uint8_t* d, size_t n)
{
    if (StartsWith(d, n, "\xFF\xD8\xFF", 3))
        return TImageFileType::JPEG;
    if (StartsWith(d, n, "\x89PNG\r\n\x1A\n", 8))
        return TImageFileType::PNG;
    if (StartsWith(d, n, "GIF87a", 6) || StartsWith(d, n, "GIF89a", 6))
        return TImageFileType::GIF;
    if (StartsWith(d, n, "II*\0", 4) || StartsWith(d, n, "MM\0*", 4) || StartsWith(d, n, "II+\0", 4)
        || StartsWith(d, n, "MM\0+", 4))
        return TImageFileType::TIFF;
    if (StartsWith(d, n, "\0\0\0\x0CjP  \r\n\x87\n", 12))
        return TImageFileType::JP2;
    if (StartsWith(d, n, "\xFF\x4F\xFF\x51", 4))
        return TImageFileType::J2K;
    if (StartsWith(d, n, "\xD7\xCD\xC6\x9A", 4))
        return TImageFileType::WMF;
    // EMF needs at least 44 bytes: 1 in the first four bytes and " EMF" at offset 40.
    if (StartsWith(d, n, "\x01\0\0\0", 4) && n >= 44 && std::memcmp(d + 40, " EMF", 4) == 0)
        return TImageFileType::EMF;
    // RIFF alone is shared by other formats, so the form type at offset 8 must also say AVI.
    if (StartsWith(d, n, "RIFF", 4) && n >= 12 && std::memcmp(d + 8, "AVI ", 4) == 0)
        return TImageFileType::AVI;
    return TImageFileType::Unknown;
}

// Shorter signatures, each checked with the header fields behind it, that
// a Targa picture or a fax page could still begin with by chance.
TImageFileType WeakSignature(const uint8_t* d, size_t n)
{
    if (StartsWith(d, n, "BM", 2) && n >= 18) {
        // The 32-bit value at offset 14 must be 12 or lie between 16 and 4096; any other value
        // makes "BM" a chance match.
        const uint32_t header = LE32(d + 14);
        if (header == 12 || (header >= 16 && header <= 4096))
            return TImageFileType::BMP;
    }
    // Icons and cursors: a directory of at least one picture whose data
    // lies behind the directory.
    if (n >= 22 && LE16(d) == 0 && (LE16(d + 2) == 1 || LE16(d + 2) == 2) && LE16(d + 4) > 0) {
        const uint32_t length = LE32(d + 14), offset = LE32(d + 18);
        // Only the first entry is checked: a nonzero length and an offset at or past the
        // directory's end, 6 + 16 × count bytes, so two pictures need an offset of at least 38.
        if (length > 0 && offset >= 6 + 16 * LE16(d + 4))
            return LE16(d + 2) == 1 ? TImageFileType::ICO : TImageFileType::CUR;
    }
    // Needs 66 bytes: byte 0 must be 0x0A, and bytes 1, 2, 3 and 65 must lie in the ranges listed.
    if (n >= 66 && d[0] == 0x0A && (d[1] <= 5 && d[1] != 1) && d[2] <= 1
        && (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8) && d[65] >= 1 && d[65] <= 4)
        return TImageFileType::PCX;
    // The d[2] != 0 test is needed because strchr also finds the string's terminating zero.
    if (n >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6' && std::strchr(" \t\r\n#", d[2]) && d[2] != 0)
        return TImageFileType::PNM;
    return TImageFileType::Unknown;
}

} // namespace

std::vector<uint8_t> TImageCodec::Encode(const TBitmap&, const TPictureMeta&) const
{
    // Codecs that write override this; every other codec refuses with its format's name.
    throw EImageError(std::string("Cannot write ") + Name() + " pictures");
}

bool TImageCodec::KeepsTransparencyOf(const TBitmap& bitmap) const
{
    // By default a format drops alpha, so only a bitmap without transparent pixels counts as kept.
    return !HasTransparentPixels(bitmap);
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
    // Keys are lower case with the leading dot: "Photo.JPG" finds JPEG, and a path without a
    // listed extension gives Unknown.
    const auto it = byExt.find(LowerCaseAscii(ExtractFileExt(path)));
    return it == byExt.end() ? TImageFileType::Unknown : it->second;
}

TImageFileType FileTypeOfPicture(const std::string& path, const uint8_t* data, size_t size)
{
    const TImageFileType named = FileTypeOfPath(path);
    const TImageFileType strong = StrongSignature(data, size);
    // A strong signature overrides the name: a PNG saved as .jpg reads as PNG.
    if (strong != TImageFileType::Unknown)
        return strong;
    // The formats without a signature go by their name alone: the short
    // signatures of others could match their first bytes by chance (a
    // true-colour Targa begins like a cursor).
    if (named == TImageFileType::TGA || named == TImageFileType::FAX)
        return named;
    const TImageFileType weak = WeakSignature(data, size);
    // A weak match still beats the name, which decides only when no signature matched.
    return weak != TImageFileType::Unknown ? weak : named;
}

void EImageError::NameFile(const std::string& path)
{
    const std::string prefix = "\"" + ExpandFileName(path) + "\": ";
    // Checking for the prefix first keeps a message named twice from carrying the path twice; a
    // message shorter than the prefix never matches.
    if (Message().compare(0, prefix.size(), prefix) != 0)
        SetMessage(prefix + Message());
}

namespace {

// The size as the picture stands.
void TurnSize(TPictureInfo& info)
{
    // Quarter turns trade width and height; the other orientations leave them.
    if (TOrientation::FromTag(info.Orientation).SwapsSides())
        std::swap(info.Width, info.Height);
}

} // namespace

TPictureInfo TImageCodec::ReadInfo(const uint8_t* data, size_t size) const
{
    TPictureInfo info = ReadStoredInfo(data, size);
    TurnSize(info);
    return info;
}

void TImageCodec::Decode(const uint8_t* data, size_t size, const TDecodeRequest& request, TBitmap& bitmap,
                         TPictureInfo& info) const
{
    // The stored reader fills the bitmap as the file stores it and info with its stored size. The
    // bitmap is turned before info's sides are traded, and info.Orientation keeps the stored tag.
    DecodeStored(data, size, request, bitmap, info);
    // After a scaled decode: turning the small bitmap costs little next to
    // the decode itself.
    OrientBitmap(bitmap, TOrientation::FromTag(info.Orientation));
    TurnSize(info);
}

TPictureInfo TUnreadableCodec::ReadStoredInfo(const uint8_t*, size_t) const
{
    throw EImageError(std::string(name_) + " pictures cannot be read by this program");
}

void TUnreadableCodec::DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap&, TPictureInfo&) const
{
    // Decoding raises the same error as reading info, such as "Unknown pictures cannot be read by
    // this program".
    ReadStoredInfo(data, size);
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
    // Unknown, and any value outside the listed cases, ends here, so the result is never null.
    return unknown;
}
