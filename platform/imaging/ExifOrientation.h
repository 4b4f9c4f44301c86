#pragma once
// The Orientation tag of a JPEG's EXIF.

#include <vector>

#include "ImageCodec.h"

// The value of the Orientation tag in IFD0 of the first EXIF segment (APP1
// "Exif") among the markers; 1 when there is none, or the EXIF is damaged
// or holds a value no camera writes.
int ExifOrientationTag(const std::vector<TJpegMarker>& markers);
