#pragma once
// What a JPEG file holds after its picture: the bytes after the main
// picture's end marker (EOI), where a phone's motion photo keeps its video
// and a camera's multi-picture file its further pictures.

#include <cstddef>
#include <cstdint>
#include <optional>

// The size of the main picture: the offset just after its EOI, found by
// walking its segments and the entropy-coded data of every scan. No value
// when the file is no JPEG, or its segments are damaged or end before EOI.
std::optional<size_t> JpegPictureEnd(const uint8_t* data, size_t size);
