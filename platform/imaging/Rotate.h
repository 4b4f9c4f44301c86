#pragma once
// Turning a bitmap by a right angle; the pixels move exactly.

#include "Bitmap.h"

// Turns the bitmap by angle degrees, positive counter-clockwise: +90 or
// -90. Other angles raise EImageError.
void RotateBitmap(TBitmap& bitmap, int angle);
