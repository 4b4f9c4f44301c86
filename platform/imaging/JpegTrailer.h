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
#include <vector>

// The size of the main picture: the offset just after its EOI, found by
// walking its segments and the entropy-coded data of every scan. No value
// when the file is no JPEG, or its segments are damaged or end before EOI.
std::optional<size_t> JpegPictureEnd(const uint8_t* data, size_t size);

class TJpegTrailer {
public:
    explicit TJpegTrailer(const std::vector<uint8_t>& file);

    // False when bytes follow the main picture and the multi-picture index
    // cannot be corrected to locate them: it is damaged, or it locates a
    // picture that does not lie after the main picture's end (or that end
    // cannot be found). Readers would lose the further pictures.
    bool Movable() const { return movable_; }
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
    std::vector<uint8_t> bytes_;
    size_t end_ = 0;       // of the old main picture
    size_t mpHeader_ = 0;  // the old index's byte order field, in the file
    std::vector<uint8_t> entries_;  // the old index's MP entries
    bool correctIndex_ = false;
    bool movable_ = true;
};
