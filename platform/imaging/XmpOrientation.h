#pragma once
// The orientation an XMP packet may hold beside a file's own tag
// (tiff:Orientation, as an attribute or as an element of its
// description). Readers that take the XMP value would turn a picture that
// a rewrite has stood upright once more.

#include <cstddef>
#include <cstdint>

// Sets every tiff:Orientation of the packet that says 2 to 8 to 1, in
// place: one digit for another, so the packet keeps its size and every
// other byte. The prefix is the one the packet binds to the TIFF
// namespace ("tiff" as a rule). Returns whether anything changed.
bool ResetXmpOrientation(uint8_t* packet, size_t size);
