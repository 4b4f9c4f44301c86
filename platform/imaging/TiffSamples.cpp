/*
 * Reads how the first page stores its samples from libtiff's tags, taking TIFF's default wherever
 * a tag is absent, and then reads each plane's rows at their stored depth without decoding them
 * into colours. SampleLayoutOf runs on libtiff's current directory and its layout is what
 * ReadPlanes uses to size the row buffers and to step through strips or tiles. Strips are decoded
 * straight into the rows; tiles go through one tile buffer whose rows are copied into place.
 */
#include "TiffSamples.h"

#include <algorithm>
#include <cstring>

#include "CodecUtils.h"
#include "ImageCodec.h"

namespace {

constexpr const char* kFormat = "TIFF";

} // namespace

// LZW and both Deflate codes take a predictor; for any other compression the layout keeps
// PREDICTOR_NONE even when the file holds the tag.
bool PredictorApplies(uint16_t compression)
{
    return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE
           || compression == COMPRESSION_DEFLATE;
}

TSampleLayout SampleLayoutOf(TIFF* tif)
{
    TSampleLayout s;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.Width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.Height);
    // Checked before anything else is read, so a declared size past the limit raises EImageError
    // here instead of sizing buffers later.
    CheckDeclaredSize(kFormat, s.Width, s.Height);
    s.BitsPerSample = TiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    s.SamplesPerPixel = TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    s.Planar = TiffField<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    s.Photometric = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    s.Compression = TiffField<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (PredictorApplies(s.Compression))
        s.Predictor = TiffField<uint16_t>(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    s.FillOrder = TiffField<uint16_t>(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    s.SampleFormat = TiffField<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    s.Orientation = TiffField<uint16_t>(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Fax options come from the Group 3 or Group 4 tag that matches the compression; every other
    // compression leaves them 0.
    if (s.Compression == COMPRESSION_CCITTFAX3)
        s.FaxOptions = TiffField<uint32_t>(tif, TIFFTAG_GROUP3OPTIONS, 0);
    if (s.Compression == COMPRESSION_CCITTFAX4)
        s.FaxOptions = TiffField<uint32_t>(tif, TIFFTAG_GROUP4OPTIONS, 0);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // The kinds of the extra samples are copied out of libtiff's array; without the tag the list
    // stays empty.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
        s.ExtraSamples.assign(extra, extra + extraCount);
    if (s.Photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &s.Subsampling[0], &s.Subsampling[1]);
    s.Tiled = TIFFIsTiled(tif);
    if (s.Tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &s.TileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &s.TileLength);
    } else {
        // 0 is no count of rows: read as one strip, as libtiff does.
        s.RowsPerStrip = std::min(TiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, s.Height), s.Height);
        if (s.RowsPerStrip == 0)
            s.RowsPerStrip = s.Height;
    }
    return s;
}

std::vector<TPackedRows> ReadPlanes(const TTiffFile& file, const TSampleLayout& s)
{
    TIFF* tif = file.Handle();
    std::vector<TPackedRows> planes(s.Planes());
    for (TPackedRows& plane : planes) {
        plane.Width = s.Width;
        plane.Height = s.Height;
        plane.PixelBits = s.PixelBits();
    }
    // The size of all planes together is checked before any row buffer is resized.
    if (planes[0].RowBytes() * s.Height * planes.size() > kMaxBitmapBytes)
        throw ReadError(kFormat, "the picture is too large");
    const size_t rowBytes = planes[0].RowBytes();
    for (uint16_t p = 0; p < s.Planes(); ++p) {
        TPackedRows& plane = planes[p];
        plane.Bytes.resize(rowBytes * s.Height);
        if (!s.Tiled) {
            // Strips are numbered plane after plane, so plane p starts at strip p * perPlane:
            // Height 100 and 30 rows per strip give 4 strips per plane, the last of 10 rows, and
            // plane 2 starts at strip 8.
            const uint32_t perPlane = (s.Height + s.RowsPerStrip - 1) / s.RowsPerStrip;
            for (uint32_t strip = 0; strip < perPlane; ++strip) {
                const uint32_t top = strip * s.RowsPerStrip;
                // The last strip asks for only the rows left, so any byte count other than the one
                // asked for is a read failure.
                const tmsize_t size = tmsize_t(std::min(s.RowsPerStrip, s.Height - top) * rowBytes);
                if (TIFFReadEncodedStrip(file.Handle(), p * perPlane + strip, plane.Row(top), size) != size)
                    file.FailRead();
            }
            continue;
        }
        // Tiles are 16 pixels wide or a multiple of it (CheckLayout takes
        // no other width that would not start on a byte).
        const size_t tileRowBytes = (size_t(s.TileWidth) * s.PixelBits() + 7) / 8;
        std::vector<uint8_t> tile(tileRowBytes * s.TileLength);
        for (uint32_t y = 0; y < s.Height; y += s.TileLength)
            for (uint32_t x = 0; x < s.Width; x += s.TileWidth) {
                if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, p), tile.data(), tmsize_t(tile.size()))
                    != tmsize_t(tile.size()))
                    file.FailRead();
                // Exact because tile widths are multiples of 16 pixels: x 32 at 24 bits per pixel
                // starts at byte 96.
                const size_t left = size_t(x) * s.PixelBits() / 8;
                // An edge tile copies only up to the row's end: with 8-bit rows of 40 bytes and
                // tiles 32 wide, the second tile copies min(32, 8) = 8 bytes.
                const size_t bytes = std::min(tileRowBytes, rowBytes - left);
                // Tile rows below the picture's bottom are left out.
                for (uint32_t r = 0; r < s.TileLength && y + r < s.Height; ++r)
                    std::memcpy(plane.Row(y + r) + left, tile.data() + r * tileRowBytes, bytes);
            }
    }
    return planes;
}

