/*
 * Reads a cabinet's fixed header and its file table through the caller's open, read, seek and
 * close callbacks, without libmspack. ReadCabTable opens the file, reads the 36-byte header at its
 * start and accepts only major version 1. It then seeks to the table offset and reads a block
 * bounded by both the file's end and the largest table that cFiles entries could take. parseFiles
 * splits that block into entries of 16 fixed bytes, each followed by a NUL-terminated name.
 * ContinuedFromPrev and ContinuedToNext classify an entry's raw folder index.
 */
#include "CabTable.h"

#include <cstring>

namespace cablib {

namespace {

// Little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Each byte is widened to 32 bits before shifting, so the top byte's shift by 24 is not done in
// int.
uint32_t get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr unsigned kHeaderSize = 36;
constexpr unsigned kFileEntrySize = 16;

// Closes a handle opened through the caller's callbacks.
class Handle {
public:
    // hf may be -1 when the open failed; the destructor then closes nothing. The context is held
    // by reference and must outlive the handle.
    Handle(const FdiContext& context, intptr_t hf) : context_(context), hf_(hf) {}
    ~Handle()
    {
        if (hf_ != -1)
            context_.pfnclose(hf_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    intptr_t get() const { return hf_; }

private:
    const FdiContext& context_;
    intptr_t hf_;
};

// Appends count entries to files, or returns false when the block ends before count entries are
// complete. Bytes 4 to 7 of each fixed part are not read.
bool parseFiles(const std::vector<unsigned char>& bytes, unsigned count, std::vector<CabEntry>& files)
{
    size_t pos = 0;
    files.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // pos never exceeds bytes.size(): after each name it stops one past the NUL, which lies
        // inside the block. So this subtraction cannot wrap.
        if (bytes.size() - pos < kFileEntrySize)
            return false;
        const unsigned char* p = bytes.data() + pos;
        CabEntry entry;
        entry.size = get32(p);
        entry.folder = get16(p + 8);
        entry.date = get16(p + 10);
        entry.time = get16(p + 12);
        entry.attribs = get16(p + 14);
        pos += kFileEntrySize;
        const auto* name = bytes.data() + pos;
        // The search is bounded by the bytes left, so a name cut off by the end of the block
        // counts as corrupt.
        const auto* end = static_cast<const unsigned char*>(std::memchr(name, 0, bytes.size() - pos));
        if (!end)
            return false;
        entry.name.assign(reinterpret_cast<const char*>(name), size_t(end - name));
        pos += entry.name.size() + 1;
        files.push_back(std::move(entry));
    }
    return true;
}

} // namespace

bool ContinuedFromPrev(uint16_t folder) { return folder == IFOLD_CONTINUED_FROM_PREV || folder == IFOLD_CONTINUED_PREV_AND_NEXT; }

bool ContinuedToNext(uint16_t folder) { return folder == IFOLD_CONTINUED_TO_NEXT || folder == IFOLD_CONTINUED_PREV_AND_NEXT; }

bool ReadCabHeader(const FdiContext& context, intptr_t hf, CabHeader& header)
{
    unsigned char b[kHeaderSize];
    // The header is read from the handle's current position, which ReadCabTable has just opened at
    // the file's start.
    if (!ReadExact(context, hf, b, kHeaderSize) || std::memcmp(b, "MSCF", 4) != 0)
        return false;
    header.cbCabinet = get32(b + 8);
    header.coffFiles = get32(b + 16);
    header.versionMinor = b[24];
    header.versionMajor = b[25];
    header.cFolders = get16(b + 26);
    header.cFiles = get16(b + 28);
    header.flags = get16(b + 30);
    header.setID = get16(b + 32);
    header.iCabinet = get16(b + 34);
    return true;
}

FDIERROR ReadCabTable(const FdiContext& context, const std::string& fileName, CabTable& table)
{
    Handle file(context, context.pfnopen(const_cast<char*>(fileName.c_str()), FDI_O_RDONLY | FDI_O_BINARY,
                                         FDI_S_IREAD | FDI_S_IWRITE));
    if (file.get() == -1)
        return FDIERROR_CABINET_NOT_FOUND;
    if (!ReadCabHeader(context, file.get(), table.header))
        return FDIERROR_NOT_A_CABINET;
    // Any other major version is refused; the minor version is not checked.
    if (table.header.versionMajor != 1)
        return FDIERROR_UNKNOWN_CABINET_VERSION;
    // The table holds at most this many bytes: every name ends within
    // CB_MAX_FILENAME bytes.
    const long length = context.pfnseek(file.get(), 0, 2);
    // The length comes from seeking to the end (origin 2). A table offset past the end, or a
    // failed seek back to it, means the cabinet is corrupt.
    if (length < 0 || static_cast<unsigned long>(length) < table.header.coffFiles
        || context.pfnseek(file.get(), long(table.header.coffFiles), 0) == -1)
        return FDIERROR_CORRUPT_CABINET;
    // For example, if 100 bytes follow the table offset and the bound is larger, only those 100
    // bytes are read. A huge cFiles is thus capped by the file's size, and a small one by the
    // bound.
    const size_t most = size_t(table.header.cFiles) * (kFileEntrySize + CB_MAX_FILENAME);
    const size_t available = size_t(length) - table.header.coffFiles;
    std::vector<unsigned char> bytes(most < available ? most : available);
    // ReadExact demands the full count, so a short read is also reported as corruption.
    if (!ReadExact(context, file.get(), bytes.data(), static_cast<unsigned int>(bytes.size()))
        || !parseFiles(bytes, table.header.cFiles, table.files))
        return FDIERROR_CORRUPT_CABINET;
    return FDIERROR_NONE;
}

} // namespace cablib
