#pragma once
// Lossless turns and mirrors of JPEG files, as jpegtran -rotate 90 (or
// -flip, -transpose, ...) -trim -copy all makes them: the compressed
// blocks are moved, not decoded; an incomplete block column or row that
// cannot move is dropped, and every marker is carried over.

#include <cstdint>
#include <string>
#include <vector>

#include "ImageCodec.h"
#include "JpegTrailer.h"
#include "Orientation.h"

// Raises EImageError for a damaged picture (data that ends early included;
// corrupt data that the decoder recovers from is turned as it is).
// The transform moves the picture's pixels as the orientation says (a
// mirror left to right first, then quarter turns clockwise), in one step.
// The result is the picture alone: what follows its end in the file is
// not part of it.
std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TOrientation transform);

// A user's picture file transformed whole: the main picture as
// TransformJpeg makes it, then every byte that followed the picture's end
// (a motion photo's video, a camera's further pictures) as it was, with
// the multi-picture index corrected to locate them. The picture ends where
// the decoder and the walk agree (AgreedJpegPictureEnd). Raises
// EJpegTrailerUnkept when that cannot be done: the end cannot be found, or
// the index cannot be corrected.
std::vector<uint8_t> TransformJpegFileBytes(const std::vector<uint8_t>& file, TOrientation transform);

// Transforms the file in place, whole (TransformJpegFileBytes). The old
// file stays whole under its own name until the transformed one is
// complete and replaces it (WriteFileBytes); when the transform or the
// write fails it is left as it was and the error is raised.
void TransformJpegFile(const std::string& path, TOrientation transform);
