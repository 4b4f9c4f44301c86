#pragma once
// Lossless turns and mirrors of JPEG files, as jpegtran -rotate 90 (or
// -flip, -transpose, ...) -trim -copy all makes them: the compressed
// blocks are moved, not decoded; an incomplete block column or row that
// cannot move is dropped, and every marker is carried over.

#include <cstdint>
#include <string>
#include <vector>

#include "Orientation.h"

// Raises EImageError for a damaged picture (data that ends early included;
// corrupt data that the decoder recovers from is turned as it is).
// The transform moves the picture's pixels as the orientation says (a
// mirror left to right first, then quarter turns clockwise), in one step.
std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TOrientation transform);

// Turns the file in place. The old file stays whole under its own name
// until the turned one is complete and replaces it (WriteFileBytes); when
// the turn or the write fails it is left as it was and the error is raised.
void TransformJpegFile(const std::string& path, TOrientation transform);
