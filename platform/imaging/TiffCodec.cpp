// TIFF through libtiff: the first page, any compression libtiff decodes
// (LZW and deflate among them), and the IPTC datasets of the RichTIFFIPTC
// tag (or of the Photoshop block's IPTC resource). Writing makes an
// LZW-compressed RGB or RGBA picture.
#include "ImageCodec.h"

#include <algorithm>
#include <cstring>

#include "CodecUtils.h"
#include "PhotoshopResources.h"
#include "TiffFile.h"

namespace {

constexpr const char* kFormat = "TIFF";

// The datasets of the IPTC resource of the Photoshop block (tag 34377),
// which a file may hold without the IPTC tag; none when it has none.
TIPTCList ReadPhotoshopIPTC(TIFF* tif)
{
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOSHOP, &count, &data) || !data)
        return {};
    for (const TPhotoshopResource& r : ParsePhotoshopResources(data, count, 0))
        if (r.IsIPTC)
            return ParseIIMDatasets(data + r.DataBegin, r.DataEnd - r.DataBegin);
    return {};
}

// Photoshop writes the IPTC tag as LONGs, libtiff and others as bytes; the
// element width of the tag as read says how to count it. Without the tag,
// the Photoshop block's copy is the file's IPTC data, so that a save keeps
// the datasets it holds.
TIPTCList ReadIPTC(TIFF* tif)
{
    uint32_t count = 0;
    const uint8_t* data = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_RICHTIFFIPTC, &count, &data) || !data)
        return ReadPhotoshopIPTC(tif);
    const TIFFField* field = TIFFFieldWithTag(tif, TIFFTAG_RICHTIFFIPTC);
    const int width = field ? TIFFDataWidth(TIFFFieldDataType(field)) : 1;
    const size_t size = size_t(count) * size_t(width > 0 ? width : 1);
    // libtiff hands out a tag stored as LONGs in the machine's byte order:
    // in a file of the other byte order the datasets come with every four
    // bytes reversed (their first byte, 0x1C, fourth).
    if (TIFFIsByteSwapped(tif) && size >= 4 && size % 4 == 0 && data[0] != 0x1C && data[3] == 0x1C) {
        std::vector<uint8_t> swapped(data, data + size);
        TIFFSwabArrayOfLong(reinterpret_cast<uint32_t*>(swapped.data()), tmsize_t(size / 4));
        return ParseIIMDatasets(swapped.data(), size);
    }
    return ParseIIMDatasets(data, size);
}

TPictureInfo ReadInfoOf(TIFF* tif)
{
    TPictureInfo info;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    CheckDeclaredSize(kFormat, width, height);
    info.Width = int32_t(width);
    info.Height = int32_t(height);
    const uint16_t sampleBits = TiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    info.BitDepth = sampleBits * TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    info.SampleBits = sampleBits;
    info.Cmyk = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_SEPARATED;
    info.Pages = int32_t(std::max<tdir_t>(TIFFNumberOfDirectories(tif), 1));
    info.Orientation = TiffField<uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    info.Meta.IPTC = ReadIPTC(tif);
    return info;
}

// The kind of the first extra sample: EXTRASAMPLE_ASSOCALPHA,
// EXTRASAMPLE_UNASSALPHA, or EXTRASAMPLE_UNSPECIFIED for no alpha.
uint16_t AlphaKind(TIFF* tif)
{
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || !kinds)
        return EXTRASAMPLE_UNSPECIFIED;
    return kinds[0];
}

void Unpremultiply(TBitmap& bitmap)
{
    for (size_t i = 0; i < bitmap.Pixels.size(); i += 4) {
        const unsigned a = bitmap.Pixels[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (size_t c = 0; c < 3; ++c)
            bitmap.Pixels[i + c] = uint8_t(std::min(255u, (bitmap.Pixels[i + c] * 255u + a / 2) / a));
    }
}

// Plain 8-bit RGB and grey strips are read as stored, which keeps
// unassociated alpha exact; libtiff's RGBA interface would premultiply it.
bool ReadsAsStored(TIFF* tif)
{
    const uint16_t photometric = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, 0xFFFF);
    const uint16_t samples = TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    return !TIFFIsTiled(tif) && TiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1) == 8
           && TiffField<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG
           && (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK) && samples >= colours
           && samples <= colours + 1;
}

void DecodeAsStored(const TTiffFile& file, TBitmap& bitmap, bool alpha)
{
    TIFF* tif = file.Handle();
    const size_t samples = TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    const bool grey = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_MINISBLACK;
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize < tmsize_t(size_t(bitmap.Width) * samples))
        file.FailRead();
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        if (TIFFReadScanline(tif, line.data(), uint32_t(y), 0) < 0)
            file.FailRead();
        uint8_t* out = bitmap.Row(y);
        const uint8_t* in = line.data();
        for (int32_t x = 0; x < bitmap.Width; ++x, in += samples) {
            out[0] = in[0];
            out[1] = grey ? in[0] : in[1];
            out[2] = grey ? in[0] : in[2];
            if (alpha)
                out[3] = in[samples - 1];
            out += bitmap.Channels;
        }
    }
}

void DecodeThroughRGBA(const TTiffFile& file, TBitmap& bitmap)
{
    TIFF* tif = file.Handle();
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message))
        throw ReadError(kFormat, message);
    std::vector<uint32_t> raster(size_t(bitmap.Width) * size_t(bitmap.Height));
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tif, 1, message))
        throw ReadError(kFormat, message);
    // The rows as the file stores them, top row first: turning and
    // mirroring as the Orientation tag says is the codec's caller's, for
    // all eight values alike (libtiff would only flip for four of them).
    image.orientation = ORIENTATION_TOPLEFT;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const int read = TIFFRGBAImageGet(&image, raster.data(), uint32_t(bitmap.Width), uint32_t(bitmap.Height));
    TIFFRGBAImageEnd(&image);
    if (!read)
        file.FailRead();
    uint8_t* out = bitmap.Pixels.data();
    for (const uint32_t pixel : raster) {
        out[0] = uint8_t(TIFFGetR(pixel));
        out[1] = uint8_t(TIFFGetG(pixel));
        out[2] = uint8_t(TIFFGetB(pixel));
        if (bitmap.HasAlpha())
            out[3] = uint8_t(TIFFGetA(pixel));
        out += bitmap.Channels;
    }
}

class TTiffCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        TTiffFile file(data, size, kFormat);
        return ReadInfoOf(file.Handle());
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        TTiffFile file(data, size, kFormat);
        TIFF* tif = file.Handle();
        info = ReadInfoOf(tif);
        const uint16_t alpha = AlphaKind(tif);
        const bool hasAlpha = alpha == EXTRASAMPLE_ASSOCALPHA || alpha == EXTRASAMPLE_UNASSALPHA;
        bitmap.Allocate(info.Width, info.Height, hasAlpha ? 4 : 3);
        bitmap.BitDepth = info.BitDepth;
        const bool asStored = ReadsAsStored(tif);
        if (asStored)
            DecodeAsStored(file, bitmap, hasAlpha);
        else
            DecodeThroughRGBA(file, bitmap);
        // libtiff's RGBA interface hands out premultiplied colours whatever
        // the file holds; stored associated alpha is premultiplied too.
        if (hasAlpha && (!asStored || alpha == EXTRASAMPLE_ASSOCALPHA))
            Unpremultiply(bitmap);
    }

    bool CanWrite() const override { return true; }
    bool KeepsTransparencyOf(const TBitmap&) const override { return true; }
    bool WritesIPTC() const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta& meta) const override
    {
        CheckEncodable(kFormat, bitmap);
        TTiffFile file(kFormat);
        TIFF* tif = file.Handle();
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.Width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.Height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bitmap.Channels));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        if (bitmap.HasAlpha()) {
            const uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
        }
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        if (!meta.IPTC.Empty()) {
            const std::vector<uint8_t> iptc = BuildIIMDatasets(meta.IPTC);
            if (!iptc.empty())
                TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, uint32_t(iptc.size()), iptc.data());
        }
        std::vector<uint8_t> line(bitmap.Stride());
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            std::memcpy(line.data(), bitmap.Row(y), line.size());
            if (TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) < 0)
                file.FailWrite();
        }
        return file.Finish();
    }
};

} // namespace

const TImageCodec& TiffCodec()
{
    static const TTiffCodec codec;
    return codec;
}
