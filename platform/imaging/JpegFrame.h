#pragma once
// The frame header of a JPEG file, read without decoding it: what a
// decoder will have to do for the picture.

#include <cstdint>
#include <optional>

class TReadOnlyFile;

struct TJpegFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    // Progressive pictures are decoded in several scans over the whole
    // picture, which costs far more than their size suggests.
    bool Progressive = false;
};

// The first frame header (SOFn) of the file, walking the segments before
// it by their lengths; only their headers are read. No value when the
// file is no JPEG or its segments are damaged before the frame header.
std::optional<TJpegFrame> ReadJpegFrame(const TReadOnlyFile& file);
