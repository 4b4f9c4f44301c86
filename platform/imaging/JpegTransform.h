#pragma once
// Lossless 90-degree turns of JPEG files, as jpegtran -rotate 90 (or 270)
// -trim -copy all makes them: the compressed blocks are moved, not
// decoded; an incomplete block column or row that cannot move is dropped,
// and every marker is carried over.

#include <cstdint>
#include <string>
#include <vector>

// Both counted clockwise (the imaging library's transform codes 6 and 8).
enum class TJpegTransform { Rotate90, Rotate270 };

// Raises EImageError for a damaged picture (data that ends early included;
// corrupt data that the decoder recovers from is turned as it is).
std::vector<uint8_t> TransformJpeg(const std::vector<uint8_t>& jpeg, TJpegTransform transform);

// Turns the file in place. The old file stays whole under its own name
// until the turned one is complete and replaces it (WriteFileBytes); when
// the turn or the write fails it is left as it was and the error is raised.
void TransformJpegFile(const std::string& path, TJpegTransform transform);
