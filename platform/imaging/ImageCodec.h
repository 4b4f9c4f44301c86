#pragma once
// Picture formats behind one interface, chosen by file extension. Codecs
// read and write memory buffers only; file access is ImageIO's, so callers
// can serialise disk access apart from decoding and encoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "IPTCList.h"
#include "SysUtils.h"

// Sanity bound for one decoded bitmap (a damaged header must not make us
// allocate without limit).
constexpr uint64_t kMaxBitmapBytes = uint64_t(1) << 31;
// The most pixels a picture may declare, as other imaging libraries bound
// it: a few bytes of a damaged or hostile file must not cost gigabytes of
// memory and seconds of work. Every reader checks the declared size
// against it before it allocates anything for the pixels.
constexpr uint64_t kMaxPixels = 200'000'000;

// A picture that cannot be decoded or encoded: damaged, truncated, or a
// format this program cannot read or write. The message names the problem.
class EImageError : public Exception {
public:
    using Exception::Exception;
    // Puts the expanded path of the picture file the error was met in
    // before the text: ""PATH": TEXT". A text that begins so already is
    // left as it is.
    void NameFile(const std::string& path);
};

// A JPEG marker segment kept from a source picture: APPn (0xE0 to 0xEF) or
// COM (0xFE), payload without the length bytes.
struct TJpegMarker {
    uint8_t Code = 0;
    std::vector<uint8_t> Data;
};

// What a picture brings besides its pixels.
struct TPictureMeta {
    // The source JPEG's APPn and COM segments in file order (APP0 JFIF
    // excluded; the encoder writes its own).
    std::vector<TJpegMarker> Markers;
    // IPTC datasets, from APP13 of a JPEG or from a TIFF's IPTC tag.
    TIPTCList IPTC;
};

struct TPictureInfo {
    // The picture's own size as it stands: as stored in its file, with
    // width and height traded when its orientation turns it a quarter.
    int32_t Width = 0;
    int32_t Height = 0;
    // The Orientation tag the file stores (EXIF of a JPEG, the TIFF tag),
    // 1 when it has none. A decoded bitmap already stands as it says.
    int32_t Orientation = 1;
    int32_t BitDepth = 24;  // bits per pixel as stored
    // The most bits of one sample as stored (16 in a 16-bit PNG). Bitmaps
    // hold 8, and every writer here stores 8.
    int32_t SampleBits = 8;
    // Frames of an animation (GIF, animated PNG) and pages of a document
    // (TIFF) that the file holds. Only the first is decoded, and every
    // writer here stores one.
    int32_t Frames = 1;
    int32_t Pages = 1;
    // Colours stored as four inks (CMYK): decoded into RGB, and no writer
    // here stores inks.
    bool Cmyk = false;
    TPictureMeta Meta;
};

struct TDecodeRequest {
    // When both are above 0, a codec that can decode at a reduced scale
    // (JPEG DCT scaling) picks the smallest scale whose result, standing as
    // the picture's orientation says, still has at least this width and at
    // least this height. 0 means full size.
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
};

enum class TImageFileType {
    Unknown,
    JPEG,
    PNG,
    TIFF,
    GIF,
    JP2,  // JPEG 2000 file format
    J2K,  // JPEG 2000 code stream
    BMP,  // also DIB and RLE
    PCX,
    ICO,
    CUR,
    TGA,  // also TARGA, VDA, ICB, VST, PIX
    PNM,  // PBM, PGM, PPM, PXM
    WMF,
    EMF,
    FAX,  // raw CCITT G3: FAX, G3N, G3F
    AVI,
};

class TImageCodec {
public:
    virtual ~TImageCodec() = default;
    // A short name of the format for messages, such as "PNG".
    virtual const char* Name() const = 0;
    // Size, depth and metadata without decoding the pixels; the size as
    // the picture stands.
    TPictureInfo ReadInfo(const uint8_t* data, size_t size) const;
    // Decodes the picture, standing as its orientation says; info receives
    // what ReadInfo gives, with the picture's full size even when the
    // bitmap was decoded at a reduced scale. Every reader of pictures goes
    // through here, so a portrait photo stands in every view, thumbnail and
    // published file alike.
    void Decode(const uint8_t* data, size_t size, const TDecodeRequest& request, TBitmap& bitmap,
                TPictureInfo& info) const;

    // What the format's reader gives: the picture as its file stores it.
    virtual TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const = 0;
    // The request is for the picture as it stands; a reader that scales
    // trades its sides when the orientation does.
    virtual void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest& request, TBitmap& bitmap,
                              TPictureInfo& info) const = 0;
    virtual bool CanWrite() const { return false; }
    // Encodes the bitmap with the metadata the format can carry.
    virtual std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta& meta) const;
    // Whether the written file keeps the bitmap's transparency as it is.
    // A bitmap without transparent pixels has none to lose.
    virtual bool KeepsTransparencyOf(const TBitmap& bitmap) const;
    // Whether the written file carries the IPTC datasets of the metadata.
    virtual bool WritesIPTC() const { return false; }
};

// A format this program does not read: every call raises a clear error
// naming the format.
class TUnreadableCodec : public TImageCodec {
public:
    explicit TUnreadableCodec(const char* name) : name_(name) {}
    const char* Name() const override { return name_; }
    TPictureInfo ReadStoredInfo(const uint8_t*, size_t) const override;
    void DecodeStored(const uint8_t*, size_t, const TDecodeRequest&, TBitmap&, TPictureInfo&) const override;

private:
    const char* name_;
};

// The file type named by a path's extension (letter case ignored).
TImageFileType FileTypeOfPath(const std::string& path);
// The type whose reader reads a picture: what its first bytes show (its
// signature), and only where they show nothing (raw fax pages, Targa
// pictures), what the path's extension names. Pictures from the web often
// carry the wrong extension or none.
TImageFileType FileTypeOfPicture(const std::string& path, const uint8_t* data, size_t size);
// The most bytes from a file's start that its type is told by.
constexpr size_t kSignatureBytes = 64;
// The codec of a file type; never null (formats that cannot be read here
// have a codec that raises a clear error naming the format).
const TImageCodec& CodecFor(TImageFileType type);

// Codecs, one per file.
const TImageCodec& JpegCodec();
const TImageCodec& PngCodec();
const TImageCodec& TiffCodec();
const TImageCodec& GifCodec();
const TImageCodec& Jp2Codec();
const TImageCodec& J2kCodec();
const TImageCodec& BmpCodec();
const TImageCodec& PcxCodec();
const TImageCodec& IcoCodec();
const TImageCodec& CurCodec();
const TImageCodec& TgaCodec();
const TImageCodec& PnmCodec();
const TImageCodec& WmfCodec();
const TImageCodec& EmfCodec();
const TImageCodec& FaxCodec();
const TImageCodec& AviCodec();
