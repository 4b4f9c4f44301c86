#pragma once
// Turning a GIF file without losing any of it: the colour indices of its
// picture are turned as stored, and every other block comes back in its
// place.

#include <cstdint>
#include <vector>

#include "Orientation.h"

// The GIF file of one picture turned as the orientation says. The colour
// indices are turned as stored: the colour tables, and so the transparent
// colour that the graphic control block names, stay as they were, and no
// colour is chosen anew. The logical screen trades its sides (its pixel
// aspect ratio turned with them) and the picture's place on it turns with
// it; the picture data is written anew. Every extension block (comments,
// applications' blocks such as XMP, the graphic control block), the
// signature, the colour tables and all that follows the last block stay
// byte for byte where they were. A picture that reaches past its logical
// screen is turned on the screen the reader shows, which holds all of it.
// A file of several pictures is not taken (the others would stay as they
// were), nor is one with text drawn over the picture (GifDrawsText). Raises
// EImageError when the file cannot be read or written.
std::vector<uint8_t> TurnedGif(const std::vector<uint8_t>& gif, TOrientation orientation);

// Whether the GIF holds a plain text block: text that readers draw on a
// grid of the logical screen, upright, which a turn cannot turn with the
// picture. Raises EImageError when the file cannot be read.
bool GifDrawsText(const std::vector<uint8_t>& gif);

// Reads the turned GIF back (giflib, as the codec reads it) and checks it
// against the original: every colour index turned as the orientation
// says, the logical screen and the picture's place as turned, and the
// signature, the colour tables, every extension block in its order and
// what follows the blocks byte for byte. Raises ERewriteUnproven naming
// what differs, or EImageError when the result cannot be read.
void ProveTurnedGif(const std::vector<uint8_t>& gif, const std::vector<uint8_t>& turned, TOrientation orientation);
