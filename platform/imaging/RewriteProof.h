#pragma once
// A rewrite of a user's picture is read back and compared with what it
// meant before it may replace the file: the user has one copy, and a
// library that writes a rare combination wrong, or a fault of ours, must
// not reach it. Each rewrite of a format proves its own result (its
// samples, the entries, chunks or bytes it meant to keep) and raises
// ERewriteUnproven, naming what differs, when the result is not what was
// meant.

#include <cstdint>
#include <string>
#include <vector>

#include "ImageCodec.h"
#include "Orientation.h"

class ERewriteUnproven : public EImageError {
public:
    using EImageError::EImageError;
};

// Raises ERewriteUnproven "<what> differs" unless same.
void ProveSame(bool same, const std::string& what);

// The bitmap written through a format's writer (type) reads back from its
// bytes, decoded by the format's reader, with the same size and the same
// samples: every colour of every pixel that is not wholly transparent,
// and the transparency. Raises ERewriteUnproven, or the reader's error.
void ProveWrittenBitmap(const TBitmap& meant, const std::vector<uint8_t>& written, TImageFileType type);

// Where the pixel (x, y) of a width x height picture lands when the
// picture is turned as the orientation says: mirrored left to right first
// when it mirrors, then turned a quarter clockwise at a time. Worked out
// here apart from the code that moves the pixels, so that a fault there
// shows in the proof instead of repeating in it.
struct TPixelPlace {
    uint32_t X = 0, Y = 0;
};
TPixelPlace TurnedPixelPlace(TOrientation orientation, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
