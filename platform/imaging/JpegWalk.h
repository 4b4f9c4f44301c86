#pragma once
// Walking the markers of a JPEG file as libjpeg's decoder reads them.
// Between segments the decoder passes over whatever is no marker: bytes up
// to the next 0xFF (it warns of "extraneous bytes before marker" and goes
// on), 0xFF fill bytes before a marker's code, and FF 00. Cameras and
// editors leave such bytes; a walk that stopped at them would not find the
// segments, nor the picture's end, that the decoder finds.

#include <cstddef>
#include <cstdint>
#include <vector>

// The offset of the code of the next marker from pos on, as the decoder
// finds it between segments; size when the file ends first.
size_t NextJpegMarker(const uint8_t* data, size_t size, size_t pos);

// A segment before a JPEG's first scan, as offsets into the file: its
// marker (the 0xFF just before its code), its payload (after the length
// field) and its end.
struct TJpegSegmentSpan {
    uint8_t Code = 0;
    size_t Marker = 0;
    size_t Data = 0;
    size_t End = 0;
};

// The segments before the first scan, in file order, and where the scan's
// marker starts. Markers without a length (restarts, TEM) are passed over
// there, as the decoder passes them. False when the file is no JPEG or its
// segments are damaged: damage then says what is wrong, and segments holds
// those before the damage.
bool WalkJpegHeader(const uint8_t* data, size_t size, std::vector<TJpegSegmentSpan>& segments, size_t& scan,
                    const char** damage);
