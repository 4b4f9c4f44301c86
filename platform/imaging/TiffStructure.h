#pragma once
// A classic TIFF file's directories as stored, read without libtiff: the
// entries are kept as they are, so that whatever they point at stays
// valid when a rewrite puts a new first directory beside the old one, and
// every byte range that any directory refers to is known, so that a
// rewrite never frees or writes over one of them.

#include <cstddef>
#include <cstdint>
#include <vector>

// Tags the rewrites replace, keep or follow.
enum : uint16_t {
    kTiffImageWidth = 256,
    kTiffImageLength = 257,
    kTiffStripOffsets = 273,
    kTiffOrientation = 274,
    kTiffRowsPerStrip = 278,
    kTiffStripByteCounts = 279,
    kTiffXResolution = 282,
    kTiffYResolution = 283,
    kTiffTileWidth = 322,
    kTiffTileLength = 323,
    kTiffTileOffsets = 324,
    kTiffTileByteCounts = 325,
    kTiffSubIFDs = 330,
    kTiffJpegInterchange = 513,
    kTiffJpegInterchangeLength = 514,
    kTiffXMP = 700,
    kTiffIPTC = 33723,
    kTiffPhotoshop = 34377,
    kTiffExifIFD = 34665,
    kTiffGpsIFD = 34853,
    kTiffMakerNote = 37500,
    kTiffInteropIFD = 40965,
};

enum : uint16_t {
    kTiffByte = 1,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffUndefined = 7,
    kTiffIFD = 13,
};

// Bytes of one value of a field type; 0 for a type TIFF 6 does not define.
size_t TiffTypeSize(uint16_t type);

// One entry of a directory as stored: its value field (a value of at most
// four bytes, or the offset of a longer one) in the file's byte order.
struct TTiffEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;
    uint8_t Value[4] = {};
};

// What a byte range of the file holds.
enum class TTiffSpanKind {
    Header,
    Directory,  // the entries of a directory and its link to the next
    Value,      // the value of an entry, longer than four bytes
    Data,       // picture data: strips, tiles, a JPEG thumbnail
};

// A byte range of the file, [Start, End), that a directory refers to.
struct TTiffSpan {
    uint64_t Start = 0;
    uint64_t End = 0;
    TTiffSpanKind Kind = TTiffSpanKind::Value;
    // Of the first directory itself (not of the directories it leads to).
    bool First = false;
    // The entry whose value or data it is.
    uint16_t Tag = 0;

    bool Overlaps(const TTiffSpan& o) const { return Start < o.End && o.Start < End; }
};

// A classic TIFF file and its first directory. Raises EImageError for a
// BigTIFF or a file whose first directory cannot be read.
class TClassicTiff {
public:
    explicit TClassicTiff(const std::vector<uint8_t>& bytes);

    bool BigEndian() const { return big_; }
    uint32_t FirstDirectory() const { return ifd_; }
    const std::vector<TTiffEntry>& Entries() const { return entries_; }
    uint32_t NextDirectory() const { return next_; }
    const TTiffEntry* Find(uint16_t tag) const;
    bool Has(uint16_t tag) const { return Find(tag) != nullptr; }

    uint16_t ValueU16(const uint8_t* p) const { return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    uint32_t ValueU32(const uint8_t* p) const
    {
        return big_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }

    // The bytes of an entry's value: in its value field, or where the
    // field points. Raises EImageError for a value past the end of the
    // file or of a type TIFF 6 does not define.
    std::vector<uint8_t> ValueBytes(const TTiffEntry& e) const;
    // Where a value of more than four bytes lies; false for a shorter one.
    bool ValueSpan(const TTiffEntry& e, TTiffSpan& span) const;
    // The numbers of a SHORT, LONG or IFD entry.
    std::vector<uint32_t> Numbers(const TTiffEntry& e) const;

    // Every byte range that a directory refers to: the header; the first
    // directory and every directory it leads to (the next ones, the EXIF,
    // GPS, interoperability and sub-directories), each with the values
    // its entries point at (a maker note whole) and the picture data its
    // strips, tiles or JPEG thumbnail take. False when they cannot be told
    // (a type TIFF 6 does not define, a directory past the end of the
    // file): then no byte can be known to be free.
    bool UsedSpans(std::vector<TTiffSpan>& spans) const;

private:
    const uint8_t* At(uint64_t pos, size_t count) const;
    uint16_t U16(uint64_t pos) const { return ValueU16(At(pos, 2)); }
    uint32_t U32(uint64_t pos) const { return ValueU32(At(pos, 4)); }
    bool ReadDirectory(uint64_t at, std::vector<TTiffEntry>& entries, uint32_t& next) const;

    const std::vector<uint8_t>& bytes_;
    bool big_ = false;
    uint32_t ifd_ = 0;
    std::vector<TTiffEntry> entries_;
    uint32_t next_ = 0;
};
