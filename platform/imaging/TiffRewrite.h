#pragma once
// Rewriting a TIFF file without losing any of it: turning its picture and
// storing its IPTC datasets change only what they mean to change.
//
// Nothing that stays is moved. A TIFF's directory entries point at their
// values by offsets from the file's start, and so do the EXIF, GPS and
// interoperability directories and many a maker note inside them; moving
// a byte would break what such an offset points at. So new values and a
// new first directory (the old entries, a few of them replaced) are
// written where the old ones were freed or after the end of the file,
// and the header is pointed at the new directory. A byte range is freed
// only when no directory refers to any byte of it any more (TiffStructure
// knows every range the directories refer to); what is freed and not
// written over becomes zeros.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "IPTCList.h"
#include "Orientation.h"

// What stands in the way of turning the first page of a TIFF as stored.
enum class TTiffTurnObstacle {
    None,
    BigTiff,            // 64-bit offsets: not written here
    JpegCompressed,     // turning would encode the picture anew, with loss
    Compression,        // a compression not encoded here without loss
    SubsampledColours,  // YCbCr colours stored for blocks of pixels
    PixelBits,          // pixels of a size that cannot be moved as stored
    Layers,             // Photoshop's layers, which would stay as they were
    FurtherPictures,    // previews (or a raw file's picture) in sub-directories
};

struct TTiffTurnCheck {
    TTiffTurnObstacle Obstacle = TTiffTurnObstacle::None;
    // The compression's name (or number) for Compression.
    std::string Compression;
    // Bits of one pixel as stored (of one sample when the channels are
    // stored apart) for PixelBits.
    unsigned PixelBits = 0;
};

// Whether the file is a BigTIFF (64-bit offsets).
bool IsBigTiff(const uint8_t* data, size_t size);

// Whether the first page can be turned as stored by TurnedTiff. Raises
// EImageError when the file cannot be read.
TTiffTurnCheck CheckTiffTurn(const uint8_t* data, size_t size);

// The TIFF turned from how it stands: the turn or mirror of its
// Orientation tag and then the given turn, as one. The samples of the
// first page are turned as stored (any bit depth that CheckTiffTurn takes,
// alpha and extra channels with the colours, strips or tiles, the channels
// together or apart) and compressed again with the file's own compression
// and predictor. The new first directory holds the old entries with only
// the picture's structure replaced: width, height, the strips (a tiled
// picture becomes one in strips), Orientation 1 when the file had the
// tag, and the horizontal and vertical resolutions traded when the sides
// trade places. The new strips take the place of the old picture data
// where they fit (what is left of it becomes zeros), the rest goes after
// the end; a tail of the file that holds nothing but the old picture data
// and the old first directory with its strip locations is cut off first,
// so that turning again and again does not pile up old copies. Old picture
// data that shares a byte with anything else (a byte count larger than
// its strip) stays as it is. The XMP packet's tiff:Orientation becomes 1
// in its place. Raises EImageError when the file cannot be read or turned
// so.
std::vector<uint8_t> TurnedTiff(const std::vector<uint8_t>& tiff, TOrientation turn);

// The TIFF with the datasets of the list as its IPTC data (tag 33723), and
// in the IPTC resource of its Photoshop block (tag 34377) when that holds
// one, every other resource byte for byte: the datasets, the block and a
// new first directory (the old entries with those replaced or added in
// tag order) go where the old ones were when they fit there, else after
// the end of the file; the old ones leave no trace (zeros, or cut off at
// the end, so saving again and again does not make the file grow). Every
// other byte stays where it was; the pixels are not touched. A list
// without datasets removes the entry and the resource. Raises EImageError
// for a file whose first directory cannot be read, or a BigTIFF.
std::vector<uint8_t> TiffWithIPTC(const std::vector<uint8_t>& tiff, const TIPTCList& list);
