#pragma once
// The samples of a TIFF's first page as stored, read through libtiff: how
// they are laid out and the rows of each plane, at their own depth, so
// that a turn moves them without decoding them into colours and a proof
// compares them bit for bit.

#include <cstdint>
#include <vector>

#include "PackedRows.h"
#include "TiffFile.h"

// How the first page stores its samples, as libtiff reads it.
struct TSampleLayout {
    uint32_t Width = 0, Height = 0;
    uint16_t BitsPerSample = 1, SamplesPerPixel = 1, Planar = PLANARCONFIG_CONTIG;
    uint16_t Photometric = PHOTOMETRIC_MINISBLACK, Compression = COMPRESSION_NONE;
    uint16_t Predictor = PREDICTOR_NONE, FillOrder = FILLORDER_MSB2LSB, SampleFormat = SAMPLEFORMAT_UINT;
    uint16_t Orientation = ORIENTATION_TOPLEFT;
    uint32_t FaxOptions = 0;
    std::vector<uint16_t> ExtraSamples;
    uint16_t Subsampling[2] = {1, 1};
    bool Tiled = false;
    uint32_t TileWidth = 0, TileLength = 0, RowsPerStrip = 0;

    uint16_t Planes() const { return Planar == PLANARCONFIG_SEPARATE ? SamplesPerPixel : 1; }
    unsigned PixelBits() const { return unsigned(BitsPerSample) * (Planes() == 1 ? SamplesPerPixel : 1); }
};

// Whether the compression takes a predictor.
bool PredictorApplies(uint16_t compression);

// The layout of the current directory. Raises EImageError for a size past
// what a picture may declare.
TSampleLayout SampleLayoutOf(TIFF* tif);

// The samples of the first page as stored, one set of rows per plane (one
// in all when the channels are stored together). Raises EImageError when
// libtiff cannot read them.
std::vector<TPackedRows> ReadPlanes(const TTiffFile& file, const TSampleLayout& s);
