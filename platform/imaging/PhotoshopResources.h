#pragma once
// Photoshop image resources: the blocks of resources that a JPEG keeps in
// its APP13 segments and a TIFF in its tag 34377, each resource signed
// "8BIM" by Photoshop (or four letters of another program's), with an id,
// a name and its data; IPTC datasets are resource 8BIM 0x0404. Saving IPTC
// data rewrites that one resource and keeps every other byte for byte.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kIPTCResource = 0x0404;

// One image resource, as offsets into the bytes it was read from:
// signature, id, name (a Pascal string padded to an even size), size,
// data, and a zero byte after data of odd size.
struct TPhotoshopResource {
    bool IsIPTC = false;
    // The resource lies in the bytes with all it declares; a cut one's
    // data runs past their end, and it is the last one read.
    bool Whole = true;
    size_t Begin = 0;  // the signature
    size_t End = 0;    // after the padding of the data
    size_t DataBegin = 0;
    size_t DataEnd = 0;  // a cut resource's is the end of the bytes
};

// The resources of data[from, size) in order. The walk ends at bytes that
// are no resource, or after a cut resource.
std::vector<TPhotoshopResource> ParsePhotoshopResources(const uint8_t* data, size_t size, size_t from);

// Appends an 8BIM 0x0404 resource holding the datasets.
void AppendIPTCResource(std::vector<uint8_t>& out, const std::vector<uint8_t>& iim);

// Appends the resources of data[0, size) with the first IPTC resource
// replaced by iim, or iim added after the last whole resource; an empty
// iim removes it. Every other resource and the bytes after the resources
// stay as they were, byte for byte; a later IPTC resource, which readers
// would take for a second set of the same datasets, goes.
void AppendResourcesWithIPTC(std::vector<uint8_t>& out, const uint8_t* data, size_t size,
                             const std::vector<uint8_t>& iim);
