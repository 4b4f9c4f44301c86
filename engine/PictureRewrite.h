#pragma once
// Turning a picture and saving its search information write a picture
// other than a JPEG back into its own file through the writer of its
// format. The writers store one frame or page of 8-bit RGB samples, some
// without transparency and most without IPTC data; a rewrite that would
// lose part of the picture is refused before anything is written.

#include <string>

#include "ImageIO.h"

enum class TRewritePurpose {
    Turn,
    SearchInfo,
};

// Why the picture file, loaded whole into io, cannot be written back in
// its format (type, what its content is) without losing part of it: a line
// for the user that names the picture (its file name part). Empty when the
// writer keeps all of it.
std::string RewriteRefusal(const std::string& path, TImageFileType type, const TImageIO& io, TRewritePurpose purpose);
