/*
 * Reads the version record from an ELF program file and turns it into two texts: the about box's
 * version line and the feedback mail's escaped version text. TElfReader opens the file and checks
 * its identification bytes. It reads the 32- or 64-bit section header table into TSection entries,
 * finds each section's name in the section name table, and decodes the note of the first section
 * named VA_VERSION_SECTION. Every read goes through Read, which bounds offset and size by the file
 * size taken when the file is opened.
 */
#include "VersionInfo.h"

#include <QFile>
#include <bit>
#include <cstring>
#include <elf.h>
#include <vector>

#include "AppFolders.h"
#include "PathUtils.h"
#include "VersionRecord.h"

namespace {

// Section headers of either ELF class, widened to what the search needs.
struct TSection {
    // Offset of the section's name inside the section name table, not a string of its own.
    uint32_t Name = 0;
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// The program file is outside input: every offset and size is checked
// against the file before it is used.
class TElfReader {
public:
    explicit TElfReader(const QString& fileName) : file_(fileName) {}

    // Empty when the file cannot be opened, the headers fail their checks, the name-table index is
    // out of range or no section has the record's name. The first section with that name decides,
    // even when its note then fails.
    std::optional<TFileVersion> Version()
    {
        if (!file_.open(QIODevice::ReadOnly))
            return std::nullopt;
        size_ = uint64_t(file_.size());
        std::vector<TSection> sections;
        uint16_t names = 0;
        if (!ReadSections(sections, names) || names >= sections.size())
            return std::nullopt;
        const TSection& nameTable = sections[names];
        // A name table larger than 1 MiB, or one running past the end of the file, reads as empty,
        // so every section is then skipped and the result is empty.
        const std::vector<char> nameBytes = Read(nameTable.Offset, nameTable.Size, 1 << 20);
        for (const TSection& section : sections) {
            if (section.Name >= nameBytes.size())
                continue;
            const char* name = nameBytes.data() + section.Name;
            const size_t room = nameBytes.size() - section.Name;
            // A name with no terminator before the table ends is skipped, so strcmp never reads
            // past the buffer.
            if (strnlen(name, room) == room || std::strcmp(name, VA_VERSION_SECTION) != 0)
                continue;
            return Note(Read(section.Offset, section.Size, 4096));
        }
        return std::nullopt;
    }

private:
    bool ReadSections(std::vector<TSection>& sections, uint16_t& names)
    {
        const std::vector<char> ident = Read(0, EI_NIDENT, EI_NIDENT);
        if (ident.size() != EI_NIDENT || std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0)
            return false;
        // The headers are copied as raw bytes into native structs, so only files in this machine's
        // byte order can be read; the others are turned down here.
        const bool littleEndian = std::endian::native == std::endian::little;
        if (ident[EI_DATA] != (littleEndian ? ELFDATA2LSB : ELFDATA2MSB))
            return false;
        if (ident[EI_CLASS] == ELFCLASS64)
            return ReadTable<Elf64_Ehdr, Elf64_Shdr>(sections, names);
        if (ident[EI_CLASS] == ELFCLASS32)
            return ReadTable<Elf32_Ehdr, Elf32_Shdr>(sections, names);
        return false;
    }

    template <typename Header, typename SectionHeader>
    bool ReadTable(std::vector<TSection>& sections, uint16_t& names)
    {
        Header header;
        // An entry size other than the struct's would misplace every later header; a table with no
        // entries has no name table to look in.
        if (!ReadStruct(0, header) || header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0)
            return false;
        for (uint16_t i = 0; i < header.e_shnum; ++i) {
            SectionHeader section;
            // Computed in 64 bits: at most 65535 entries of at most 64 bytes each, added to a
            // header offset, cannot wrap.
            if (!ReadStruct(uint64_t(header.e_shoff) + uint64_t(i) * sizeof(SectionHeader), section))
                return false;
            sections.push_back({section.sh_name, section.sh_offset, section.sh_size});
        }
        names = header.e_shstrndx;
        return true;
    }

    template <typename T>
    bool ReadStruct(uint64_t offset, T& value)
    {
        const std::vector<char> bytes = Read(offset, sizeof(T), sizeof(T));
        if (bytes.size() != sizeof(T))
            return false;
        std::memcpy(&value, bytes.data(), sizeof(T));
        return true;
    }

    // Up to limit bytes at offset; fewer (or none) when the file ends
    // before them.
    std::vector<char> Read(uint64_t offset, uint64_t size, uint64_t limit)
    {
        // size_ - offset is only taken once offset <= size_ holds, so it cannot wrap. For example,
        // with a 1000-byte file, offset 990 and size 20 fail because 20 > 10.
        if (offset > size_ || size > limit || size > size_ - offset || !file_.seek(qint64(offset)))
            return {};
        std::vector<char> bytes(size);
        if (file_.read(bytes.data(), qint64(size)) != qint64(size))
            return {};
        return bytes;
    }

    static std::optional<TFileVersion> Note(const std::vector<char>& bytes)
    {
        TVersionNote note;
        // A section shorter than the note struct gives no version; bytes after the struct are
        // ignored.
        if (bytes.size() < sizeof(note))
            return std::nullopt;
        std::memcpy(&note, bytes.data(), sizeof(note));
        // The owner name's size counts its terminator: 8 for the 7 letters. The description must
        // be exactly the two version words.
        if (note.NameSize != sizeof(kVersionNoteName) || note.DescSize != 2 * sizeof(uint32_t) ||
            note.Type != kVersionNoteType || std::memcmp(note.Name, kVersionNoteName, sizeof(kVersionNoteName)) != 0)
            return std::nullopt;
        TFileVersion version;
        // For example, ProductVersionMS 0x00010005 and ProductVersionLS 0x0003007B give major 1,
        // minor 5, beta 3, build 123.
        version.Major = uint16_t(note.ProductVersionMS >> 16);
        version.Minor = uint16_t(note.ProductVersionMS & 0xFFFF);
        version.Third = uint16_t(note.ProductVersionLS >> 16);
        version.Build = uint16_t(note.ProductVersionLS & 0xFFFF);
        return version;
    }

    QFile file_;
    uint64_t size_ = 0;
};

} // namespace

std::optional<TFileVersion> ReadFileVersion(const QString& fileName)
{
    return TElfReader(fileName).Version();
}

std::string VersionLine(const TFileVersion& version)
{
    // Version 1.5 with Third 0 gives the name followed by " v1.5"; the build number never appears
    // in this line.
    std::string line =
        "Vantelo Ridud Udoruv v" + std::to_string(version.Major) + "." + std::to_string(version.Minor);
    if (version.Third != 0)
        line += " beta " + std::to_string(version.Third);
    return line;
}

std::string VersionText(const TFileVersion& version)
{
    // 2.0 beta 3 build 7 gives "v2.0%20beta%203%20build%207"; a release leaves out the beta part.
    std::string text = "v" + std::to_string(version.Major) + "." + std::to_string(version.Minor);
    if (version.Third == 0)
        text += "%20build%20" + std::to_string(version.Build);
    else
        text += "%20beta%20" + std::to_string(version.Third) + "%20build%20" + std::to_string(version.Build);
    return text;
}

std::string GetVersionText(const std::string& programFolder)
{
    // The file read is "va" in programFolder, whatever the running file is called; a missing or
    // unreadable record gives an empty string.
    const std::optional<TFileVersion> version = ReadFileVersion(QString::fromStdString(WithSlash(programFolder) + "va"));
    return version ? VersionText(*version) : std::string();
}

std::string GetVersionText()
{
    // Uses ProgramFolder as it stands at the call; the main window's FormCreate sets it from the
    // running program's directory.
    return GetVersionText(ProgramFolder);
}
