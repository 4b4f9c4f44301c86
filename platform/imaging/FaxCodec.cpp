// Raw CCITT Group 3 fax pages (.fax, .g3n, .g3f): one-dimensional coding,
// each line led by an EOL code, 1728 pixels wide. The data carries no
// header: its lines are counted by their EOL codes up to the end-of-page
// code (two EOLs in a row), and the data is wrapped in a TIFF made in
// memory for libtiff to decode.
#include "ImageCodec.h"

#include <cstring>

#include "CodecUtils.h"
#include "TiffFile.h"

namespace {

constexpr const char* kFormat = "FAX";
constexpr uint32_t kWidth = 1728;  // the width of an A4 fax line
constexpr size_t kLineBytes = kWidth / 8;

void PutEntry(std::vector<uint8_t>& out, uint16_t tag, uint16_t type, uint32_t value)
{
    PutU16LE(out, tag);
    PutU16LE(out, type);
    PutU32LE(out, 1);
    if (type == TIFF_SHORT) {
        PutU16LE(out, uint16_t(value));
        PutU16LE(out, 0);
    } else {
        PutU32LE(out, value);
    }
}

// The number of lines: EOL codes (eleven or more zero bits, then a one)
// that some coded data follows. An EOL can never occur inside a line.
uint32_t CountLines(const uint8_t* data, size_t size)
{
    uint32_t lines = 0;
    unsigned zeros = 0;
    bool dataSinceEol = false;
    for (size_t i = 0; i < size * 8; ++i) {
        if (!((data[i / 8] >> (7 - i % 8)) & 1)) {
            ++zeros;
            continue;
        }
        if (zeros >= 11) {
            if (lines > 0 && !dataSinceEol)
                return lines - 1;  // the end-of-page code
            ++lines;
            dataSinceEol = false;
        } else {
            dataSinceEol = true;
        }
        zeros = 0;
    }
    return dataSinceEol ? lines : lines - std::min<uint32_t>(lines, 1);
}

// A little-endian TIFF whose one strip is the fax data.
std::vector<uint8_t> WrapInTiff(const uint8_t* data, size_t size, uint32_t rows)
{
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
    const size_t ifd = (8 + size + 1) / 2 * 2;
    PutU32LE(tiff, uint32_t(ifd));
    tiff.insert(tiff.end(), data, data + size);
    tiff.resize(ifd, 0);
    PutU16LE(tiff, 10);
    PutEntry(tiff, TIFFTAG_IMAGEWIDTH, TIFF_LONG, kWidth);
    PutEntry(tiff, TIFFTAG_IMAGELENGTH, TIFF_LONG, rows);
    PutEntry(tiff, TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1);
    PutEntry(tiff, TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_CCITTFAX3);
    PutEntry(tiff, TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISWHITE);
    PutEntry(tiff, TIFFTAG_STRIPOFFSETS, TIFF_LONG, 8);
    PutEntry(tiff, TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1);
    PutEntry(tiff, TIFFTAG_ROWSPERSTRIP, TIFF_LONG, rows);
    PutEntry(tiff, TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, uint32_t(size));
    PutEntry(tiff, TIFFTAG_GROUP3OPTIONS, TIFF_LONG, 0);
    PutU32LE(tiff, 0);
    return tiff;
}

// The packed lines of the page, black bits set.
std::vector<uint8_t> DecodeLines(const uint8_t* data, size_t size)
{
    if (size == 0)
        throw ReadError(kFormat, "the file is empty");
    const uint32_t rows = CountLines(data, size);
    if (rows == 0)
        throw ReadError(kFormat, "no fax lines found");
    CheckDeclaredSize(kFormat, kWidth, rows);
    const std::vector<uint8_t> tiff = WrapInTiff(data, size, rows);
    TTiffFile file(tiff.data(), tiff.size(), kFormat);
    std::vector<uint8_t> lines;
    std::vector<uint8_t> line(size_t(std::max<tmsize_t>(TIFFScanlineSize(file.Handle()), kLineBytes)));
    // A damaged line ends the page.
    for (uint32_t row = 0; row < rows; ++row) {
        if (TIFFReadScanline(file.Handle(), line.data(), row, 0) < 0)
            break;
        lines.insert(lines.end(), line.begin(), line.begin() + kLineBytes);
    }
    if (lines.empty())
        throw ReadError(kFormat, "no fax lines could be decoded");
    return lines;
}

class TFaxCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        TPictureInfo info;
        info.Width = kWidth;
        info.Height = int32_t(DecodeLines(data, size).size() / kLineBytes);
        info.BitDepth = 1;
        return info;
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        const std::vector<uint8_t> lines = DecodeLines(data, size);
        info = TPictureInfo{};
        info.Width = kWidth;
        info.Height = int32_t(lines.size() / kLineBytes);
        info.BitDepth = 1;
        bitmap.Allocate(info.Width, info.Height, 3);
        bitmap.BitDepth = 1;
        uint8_t* out = bitmap.Pixels.data();
        for (size_t i = 0; i < size_t(info.Width) * size_t(info.Height); ++i, out += 3)
            out[0] = out[1] = out[2] = (lines[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;
    }
};

} // namespace

const TImageCodec& FaxCodec()
{
    static const TFaxCodec codec;
    return codec;
}
