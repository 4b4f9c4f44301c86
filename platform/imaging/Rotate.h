#pragma once
// Turning a bitmap by a right angle; the pixels move exactly.

#include "Bitmap.h"
#include "Orientation.h"

// Turns the bitmap by angle degrees, positive counter-clockwise: +90 or
// -90. Other angles raise EImageError.
void RotateBitmap(TBitmap& bitmap, int angle);

// Moves the pixels as the orientation says: first a mirror left to right
// when it has one, then its quarter turns clockwise. A bitmap decoded as
// its file stores it then stands as the file's Orientation tag says.
void OrientBitmap(TBitmap& bitmap, TOrientation orientation);
