#pragma once
// The parts of a cabinet's own header and file table that libmspack keeps
// to itself: the version, the set numbers and each file's raw folder index,
// which tells whether a file begins in this cabinet or continues into the
// next one.

#include <cstdint>
#include <string>
#include <vector>

#include "FdiContext.h"

namespace cablib {

struct CabHeader {
    uint32_t cbCabinet = 0;
    uint32_t coffFiles = 0;
    uint8_t versionMinor = 0;
    uint8_t versionMajor = 0;
    uint16_t cFolders = 0;
    uint16_t cFiles = 0;
    uint16_t flags = 0;
    uint16_t setID = 0;
    uint16_t iCabinet = 0;
};

struct CabEntry {
    std::string name;
    uint32_t size = 0;
    uint16_t folder = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint16_t attribs = 0;
};

struct CabTable {
    CabHeader header;
    std::vector<CabEntry> files;
};

// Header flag: the cabinet holds reserved areas.
constexpr uint16_t kCabReservePresent = 0x0004;

// Reads the fixed header at the handle's position; false when the bytes
// there are not a cabinet header.
bool ReadCabHeader(const FdiContext& context, intptr_t hf, CabHeader& header);

// Opens the cabinet file and reads its header and file table.
FDIERROR ReadCabTable(const FdiContext& context, const std::string& fileName, CabTable& table);

bool ContinuedFromPrev(uint16_t folder);
bool ContinuedToNext(uint16_t folder);

} // namespace cablib
