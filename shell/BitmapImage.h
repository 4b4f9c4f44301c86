#pragma once
// Our bitmaps at the Qt boundary: pictures that widgets draw.

#include <QImage>

#include "Bitmap.h"

// A deep copy in the formats Qt draws and scales fastest: RGB32 for an RGB
// bitmap, ARGB32 for one with alpha. An empty bitmap gives a null image.
QImage BitmapToQImage(const TBitmap& bitmap);

// The bitmap's samples seen as an image without copying them (RGB888 or
// RGBA8888). Valid only while the bitmap lives and keeps its pixels.
QImage BitmapAsQImage(const TBitmap& bitmap);
