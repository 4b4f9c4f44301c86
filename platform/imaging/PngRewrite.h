#pragma once
// Turning a PNG file without losing any of it: its samples are turned as
// stored and every chunk but the picture data comes back in its place.

#include <cstdint>
#include <vector>

#include "Orientation.h"

// The PNG file turned as the orientation says. The samples are turned as
// stored (every bit depth and colour type; the palette untouched), so the
// header keeps its bit depth, colour type and interlace method; only the
// header's width and height and the picture data (IDAT) change, and pHYs
// and sCAL trade their horizontal and vertical values when the sides
// trade places. Every other chunk, known or not, and any bytes after the
// end chunk stay byte for byte where they were. An animated PNG is not
// taken: its frames would stay unturned. Raises EImageError when the file
// cannot be read or written.
std::vector<uint8_t> TurnedPng(const std::vector<uint8_t>& png, TOrientation orientation);

// Reads the turned PNG back (libpng, the samples as stored, as the turn
// reads them) and checks it against the original: every sample turned as
// the orientation says; the header's depth, colour type, compression,
// filter and interlace method as they were, with the sides as turned; the
// picture data one stream that holds the turned rows once; every other
// chunk byte for byte in its order (pHYs and sCAL traded as the turn
// trades them), the picture data where its first chunk stood; and the
// bytes after the end chunk as they were. Raises ERewriteUnproven naming
// what differs, or EImageError when the result cannot be read.
void ProveTurnedPng(const std::vector<uint8_t>& png, const std::vector<uint8_t>& turned, TOrientation orientation);
