#pragma once
// The version record of a program file: an ELF note in a section of its
// own, written by the compiler into the program and read back from a file
// by name. Its two words hold the product version the way a Windows
// version resource does: major and minor in the high and low halves of the
// first, the third number and the build in those of the second. A third
// number of 0 marks a release, any other is a beta number.

#include <cstdint>

// The section that holds the note, and the note's owner name and type.
#define VA_VERSION_SECTION ".note.vantelo.version"
inline constexpr char kVersionNoteName[] = "Vantelo";
inline constexpr uint32_t kVersionNoteType = 1;

struct TVersionNote {
    uint32_t NameSize;
    uint32_t DescSize;
    uint32_t Type;
    char Name[8];  // kVersionNoteName with its terminator, padded to 4
    uint32_t ProductVersionMS;
    uint32_t ProductVersionLS;
};

constexpr TVersionNote MakeVersionNote(uint16_t major, uint16_t minor, uint16_t third, uint16_t build)
{
    return TVersionNote{sizeof(kVersionNoteName),
                        2 * sizeof(uint32_t),
                        kVersionNoteType,
                        {'V', 'a', 'n', 't', 'e', 'l', 'o', '\0'},
                        (uint32_t(major) << 16) | minor,
                        (uint32_t(third) << 16) | build};
}

// Defines the record of the program being linked; used once, in the source
// of the program's entry.
#define VA_DEFINE_VERSION_RECORD(major, minor, third, build)                                        \
    extern "C" __attribute__((section(VA_VERSION_SECTION), used, aligned(4)))                      \
    const TVersionNote va_version_record = MakeVersionNote(major, minor, third, build)
