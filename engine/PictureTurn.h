#pragma once
// Turning a picture file by a right angle, in place.

#include <string>

enum class TTurnDirection {
    Left,   // counter-clockwise
    Right,  // clockwise
};

// Turns the picture in its file by 90 degrees from how it stands (a photo
// whose orientation tag stands it upright is turned from upright). What
// the file holds decides how, not its name: a JPEG is turned only by the
// lossless transform (its orientation's turn or mirror and the quarter
// turn as one): its compressed blocks are moved, not encoded anew, an
// incomplete block edge that cannot move is dropped, every marker stays as
// it was except the EXIF Orientation, which becomes 1, and what follows
// the picture (a motion photo's video, a camera's further pictures) stays
// after it, their multi-picture index corrected. A PNG, a GIF and a TIFF
// have their samples turned as stored (a TIFF from how its Orientation tag
// stands it, written with Orientation 1), and every chunk, block or tag but
// the picture's structure stays byte for byte. Any other picture is decoded,
// turned and written again in its own format. A picture that cannot be
// turned so without losing part of it (RewriteRefusal,
// StoredRewriteRefusal), or at all, and a JPEG whose index of further
// pictures cannot be corrected, are left as they were: the answer is
// false, and leftBecause receives the line that says why. The file is
// replaced only by a complete new one. Raises the imaging layer's error
// when the file cannot be read, decoded or written.
bool TurnPictureFile(const std::string& path, TTurnDirection direction, std::string* leftBecause = nullptr);
