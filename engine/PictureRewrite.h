#pragma once
// Turning a picture and saving its search information rewrite the user's
// own file. A PNG is turned, and a TIFF turned or given search
// information, as stored (PngRewrite, TiffRewrite): only what the rewrite
// means to change changes. Any other picture is written back into its own
// file through the writer of its format, which stores one frame or page of
// 8-bit RGB samples, some without transparency and most without IPTC data.
// A rewrite that would lose part of the picture is refused before
// anything is written.

#include <cstdint>
#include <string>
#include <vector>

#include "ImageIO.h"

enum class TRewritePurpose {
    Turn,
    SearchInfo,
};

// Whether a picture of the type (what its content is) is rewritten as
// stored for the purpose, rather than through its format's writer.
bool RewritesAsStored(TImageFileType type, TRewritePurpose purpose);

// Why the picture file, loaded whole into io, cannot be written back in
// its format (type, what its content is) without losing part of it: a line
// for the user that names the picture (its file name part). Empty when the
// writer keeps all of it.
std::string RewriteRefusal(const std::string& path, TImageFileType type, const TImageIO& io, TRewritePurpose purpose);

// The same for a picture rewritten as stored (RewritesAsStored), from the
// file's bytes: what the rewrite as stored cannot keep (the frames of an
// animated PNG, the pages of a TIFF) or cannot do without loss. Raises
// EImageError when the picture cannot be read.
std::string StoredRewriteRefusal(const std::string& path, TImageFileType type, const std::vector<uint8_t>& bytes,
                                 TRewritePurpose purpose);
