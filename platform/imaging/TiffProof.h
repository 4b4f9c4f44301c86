#pragma once
// The proofs of TIFF rewrites (TiffRewrite): the result is read back with
// the program's own readers and compared with the original, so that a
// library that writes a combination wrong, or a fault of the rewrite,
// cannot replace the user's file. Each raises ERewriteUnproven naming
// what differs, or EImageError when the result cannot be read.

#include <cstdint>
#include <vector>

#include "IPTCList.h"
#include "Orientation.h"

// The turned TIFF holds the original's samples turned as meant (its
// Orientation tag's turn or mirror, then turn), every one exactly, stored
// as the original stores them; every entry of the first directory but
// the picture's structure with the same type, count and value (the
// resolutions traded when the sides trade places, Orientation 1, the
// XMP packet's tiff:Orientation 1); and every byte of what the
// directories refer to besides (the EXIF, GPS and interoperability
// directories with their values, a maker note, further pages) where it
// was.
void ProveTurnedTiff(const std::vector<uint8_t>& original, TOrientation turn, const std::vector<uint8_t>& turned);

// The TIFF saved with the list as its IPTC data keeps every entry of the
// first directory but the IPTC and the Photoshop block as it was, and
// every byte that the directories refer to besides (the picture data of
// every page among them) where it was; its Photoshop block keeps every
// resource but the IPTC one byte for byte, and that one holds the list's
// datasets (a block that held none is as it was).
void ProveTiffWithIPTC(const std::vector<uint8_t>& original, const TIPTCList& list, const std::vector<uint8_t>& saved);
