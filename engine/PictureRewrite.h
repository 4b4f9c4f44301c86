#pragma once
// Turning a picture and saving its search information rewrite the user's
// own file. A PNG or a GIF is turned, and a TIFF turned or given search
// information, as stored (PngRewrite, GifRewrite, TiffRewrite): only what
// the rewrite means to change changes. Any other picture is written back into its own
// file through the writer of its format, which stores one frame or page of
// 8-bit RGB samples, some without transparency and most without IPTC data.
// A rewrite that would lose part of the picture is refused before
// anything is written.

#include <cstdint>
#include <functional>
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
// animated PNG or GIF, the pages of a TIFF, text drawn over a GIF) or
// cannot do without loss. Raises
// EImageError when the picture cannot be read.
std::string StoredRewriteRefusal(const std::string& path, TImageFileType type, const std::vector<uint8_t>& bytes,
                                 TRewritePurpose purpose);

// Checks a rewrite's result against what the rewrite meant (its samples,
// what it was to keep), reading it back with the program's own readers;
// raises EImageError (ERewriteUnproven) when it is not what was meant.
using TRewriteProof = std::function<void(const std::vector<uint8_t>& rewritten)>;

// Replaces the picture file at path by the rewritten bytes once prove has
// accepted them. A result that prove refuses, or that cannot be read back
// at all, leaves the file byte for byte as it was: the answer is false,
// and leftBecause receives the line that names the picture and says that
// it could not be written whole. Raises EFCreateError when the file
// cannot be written.
bool ReplaceWithProvenRewrite(const std::string& path, std::vector<uint8_t> rewritten, const TRewriteProof& prove,
                              TRewritePurpose purpose, std::string* leftBecause);

// What a test puts between every rewrite and its proof (a wrong sample, a
// lost byte), to see that the proof keeps the user's file; empty
// otherwise.
std::function<void(std::vector<uint8_t>&)>& RewriteTamperForTesting();
