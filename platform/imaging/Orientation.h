#pragma once
// How a picture's pixels are stored relative to how it stands: the eight
// values of the EXIF and TIFF Orientation tag. Cameras store a portrait
// photo as the sensor saw it, landscape, and tag it with the turn (and, for
// a few, the mirror) that stands it upright.

#include <cstdint>

class TOrientation {
public:
    // Stored as it stands (tag value 1).
    constexpr TOrientation() = default;

    // The value of an Orientation tag; a value outside 1 to 8 (0 is common
    // in files from some programs) counts as 1.
    static TOrientation FromTag(int64_t tag);
    // A quarter turn, clockwise or counter-clockwise.
    static TOrientation QuarterTurn(bool clockwise);

    // The tag value that says this.
    int Tag() const;
    bool IsUpright() const { return quarters_ == 0 && !mirror_; }
    // Width and height trade places (tags 5 to 8).
    bool SwapsSides() const { return quarters_ % 2 == 1; }

    // What it does: first a mirror left to right (when MirrorsFirst), then
    // QuartersClockwise quarter turns clockwise.
    bool MirrorsFirst() const { return mirror_; }
    int QuartersClockwise() const { return quarters_; }

    // This, and after it next, as one.
    TOrientation Then(TOrientation next) const;

    bool operator==(const TOrientation& o) const { return quarters_ == o.quarters_ && mirror_ == o.mirror_; }

private:
    constexpr TOrientation(int quarters, bool mirror) : quarters_(uint8_t(quarters)), mirror_(mirror) {}

    uint8_t quarters_ = 0;
    bool mirror_ = false;
};
