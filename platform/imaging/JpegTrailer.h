#pragma once
// What a JPEG file holds after its picture: the bytes after the main
// picture's end marker (EOI), where a phone's motion photo keeps its video
// and a camera's multi-picture file its further pictures. A rewrite of the
// picture that changes its size puts them after the new picture as they
// were; the multi-picture index (APP2 "MPF") of the main picture, which
// locates the further pictures by offset, is corrected with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ImageCodec.h"

// How a walk of the main picture's segments and the entropy-coded data of
// every scan ended: at the end marker (End is the offset just after it),
// at the file's end inside a scan's data (a picture that lacks only its
// end marker), or at damage.
enum class TJpegWalkStop { EndMarker, FileEndInScan, Damaged };
struct TJpegWalkEnd {
    TJpegWalkStop Stop = TJpegWalkStop::Damaged;
    size_t End = 0;
};
TJpegWalkEnd WalkJpegPicture(const uint8_t* data, size_t size);

// The size of the main picture: the offset just after its EOI, found by
// the walk, which passes over bytes between segments as the decoder does.
// No value when the file is no JPEG, or its segments are damaged or end
// before EOI. Fast: no entropy decoding.
std::optional<size_t> JpegPictureEnd(const uint8_t* data, size_t size);

// Where libjpeg's decoder ends the main picture: it reads the compressed
// data of every scan through the end marker, as the lossless transform
// reads it (jpeg_read_coefficients). Raises EImageError for a damaged
// picture, and for data that ends early. The offset just after the EOI
// it stopped at; no value when the file ended before one.
std::optional<size_t> DecodedJpegPictureEnd(const std::vector<uint8_t>& file);

// The end of the main picture on which the walk and the decoder (decoded,
// from DecodedJpegPictureEnd) agree. A picture that lacks only its end
// marker ends with the file. No value when they disagree or the walk
// finds none: what follows the picture cannot be told from it then.
std::optional<size_t> AgreedJpegPictureEnd(const std::vector<uint8_t>& file, std::optional<size_t> decoded);

// Why a rewrite cannot keep what follows a JPEG's picture.
enum class TTrailerObstacle {
    None,
    // Where the picture ends cannot be found: bytes may follow it.
    EndUnknown,
    // The multi-picture index is damaged, or locates a picture that does
    // not lie after the main picture's end.
    IndexDamaged,
};

// A picture file that would lose what follows its picture if it were
// rewritten; the file is to be left as it is.
class EJpegTrailerUnkept : public EImageError {
public:
    EJpegTrailerUnkept(TTrailerObstacle obstacle, const std::string& message)
        : EImageError(message), obstacle_(obstacle)
    {
    }
    TTrailerObstacle Obstacle() const { return obstacle_; }

private:
    TTrailerObstacle obstacle_;
};

// Whether the main picture's segments hold a multi-picture index, sound or
// not.
bool JpegHoldsMPIndex(const std::vector<uint8_t>& file);

// What the multi-picture index locates: the main picture's size as the
// index gives it, and for every further picture where it lies in the file
// and its size (0 and 0 for an entry that locates nothing).
struct TMPLocations {
    size_t FirstSize = 0;
    std::vector<std::pair<size_t, size_t>> Further;
};
// No value when the file holds no index, or its index is damaged or
// locates a picture that does not lie whole after end, the main
// picture's end.
std::optional<TMPLocations> LocatedPictures(const std::vector<uint8_t>& file, size_t end);

// A segment's payload as it is, but for the multi-picture index (APP2
// "MPF"), whose MP entries' sizes and offsets read 0: two indexes that
// differ only in where they locate pictures compare equal.
std::vector<uint8_t> WithoutMPLocations(uint8_t code, std::vector<uint8_t> payload);

class TJpegTrailer {
public:
    // The file's picture ending where the walk and the decoder agree
    // (AgreedJpegPictureEnd); a picture the decoder cannot read has no
    // known end.
    explicit TJpegTrailer(const std::vector<uint8_t>& file);
    // The file's picture ending at end, as AgreedJpegPictureEnd gives it.
    TJpegTrailer(const std::vector<uint8_t>& file, std::optional<size_t> end);

    // None when the bytes after the main picture can be kept after a new
    // one, the multi-picture index corrected to locate them.
    TTrailerObstacle Obstacle() const { return obstacle_; }
    bool Movable() const { return obstacle_ == TTrailerObstacle::None; }
    // The bytes after the main picture, as they are.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // The new main picture (the old one rewritten: its segments, the index
    // among them, carried over) followed by the bytes that followed the old
    // one, exactly as they were. In the index the main picture's size and
    // the later pictures' offsets are corrected; an index that locates
    // nothing rightly, in a file with nothing after its picture, is left as
    // it is. Raises EImageError when not Movable, or when the new picture's
    // index is not the old one's.
    std::vector<uint8_t> Follow(std::vector<uint8_t> picture) const;

private:
    void Take(const std::vector<uint8_t>& file, std::optional<size_t> end);

    std::vector<uint8_t> bytes_;
    size_t end_ = 0;       // of the old main picture
    size_t mpHeader_ = 0;  // the old index's byte order field, in the file
    std::vector<uint8_t> entries_;  // the old index's MP entries
    bool correctIndex_ = false;
    TTrailerObstacle obstacle_ = TTrailerObstacle::None;
};

// The proof of a rewrite of a JPEG file (a turn): the bytes that followed
// the old picture follow the new one exactly, and the multi-picture index
// is kept (ProveJpegIndexKept). Raises ERewriteUnproven naming what
// differs.
void ProveJpegTrailerKept(const std::vector<uint8_t>& old, const std::vector<uint8_t>& rewritten);
// When the old file's multi-picture index located its further pictures
// after its picture's end (oldEnd), the rewritten file's index locates
// each of them, as it was, after the new picture's end (newEnd), and gives
// the new picture's size.
void ProveJpegIndexKept(const std::vector<uint8_t>& old, size_t oldEnd, const std::vector<uint8_t>& rewritten,
                        size_t newEnd);
