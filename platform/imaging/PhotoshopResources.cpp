/*
 * Walks a block of image resources by their headers alone and rebuilds the block around new IPTC
 * datasets. ParsePhotoshopResources records where each resource and its data lie.
 * AppendResourcesWithIPTC copies each whole resource from those offsets unchanged and writes the
 * datasets through AppendIPTCResource where the first IPTC resource stood.
 */
#include "PhotoshopResources.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Photoshop signs its resources "8BIM"; other programs sign theirs with
// four letters of their own ("MeSa", "PHUT", ...).
bool IsSignature(const uint8_t* p)
{
    // Any four printable ASCII bytes count as a signature; anything else ends the walk.
    return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

std::vector<TPhotoshopResource> ParsePhotoshopResources(const uint8_t* data, size_t size, size_t from)
{
    std::vector<TPhotoshopResource> resources;
    size_t pos = from;
    // 12 bytes is the smallest resource: signature, id, an empty name's two bytes and the size.
    while (pos + 12 <= size) {
        const uint8_t* p = data + pos;
        if (!IsSignature(p))
            break;
        TPhotoshopResource r;
        r.Begin = pos;
        const uint16_t id = uint16_t(p[4] << 8 | p[5]);
        r.IsIPTC = std::memcmp(p, "8BIM", 4) == 0 && id == kIPTCResource;
        // The name is a length byte and its letters, padded to an even count: length 0 takes 2
        // bytes, 3 takes 4, 4 takes 6.
        const size_t nameField = (size_t(p[6]) + 2) & ~size_t(1);
        const size_t sizeAt = pos + 6 + nameField;
        if (sizeAt + 4 > size)
            break;
        const size_t dataSize = BigEndian32(data + sizeAt);
        r.DataBegin = sizeAt + 4;
        const size_t room = size - r.DataBegin;
        // Data of 5 bytes needs 6 bytes of room with its pad; with less, the resource is cut and
        // ends at the end of the bytes.
        r.Whole = dataSize + (dataSize & 1) <= room;
        r.DataEnd = r.DataBegin + std::min(dataSize, room);
        r.End = r.Whole ? r.DataEnd + (dataSize & 1) : size;
        resources.push_back(r);
        if (!r.Whole)
            break;
        pos = r.End;
    }
    return resources;
}

void AppendIPTCResource(std::vector<uint8_t>& out, const std::vector<uint8_t>& iim)
{
    const uint8_t head[] = {'8', 'B', 'I', 'M', kIPTCResource >> 8, kIPTCResource & 0xFF, 0, 0};
    out.insert(out.end(), std::begin(head), std::end(head));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(iim.size() >> shift));
    out.insert(out.end(), iim.begin(), iim.end());
    if (iim.size() & 1)
        out.push_back(0);
}

void AppendResourcesWithIPTC(std::vector<uint8_t>& out, const uint8_t* data, size_t size,
                             const std::vector<uint8_t>& iim)
{
    bool placed = false;
    size_t pos = 0;
    for (const TPhotoshopResource& r : ParsePhotoshopResources(data, size, 0)) {
        if (r.IsIPTC) {
            if (!placed && !iim.empty())
                AppendIPTCResource(out, iim);
            placed = true;
        } else if (r.Whole) {
            out.insert(out.end(), data + r.Begin, data + r.End);
        } else {
            break;  // what no reader can take apart stays behind the resources
        }
        pos = r.End;
    }
    if (!placed && !iim.empty())
        AppendIPTCResource(out, iim);
    // pos stops at a cut resource's start or where the walk ended, so from there on the bytes are
    // copied as they were.
    if (pos < size)
        out.insert(out.end(), data + pos, data + size);
}
