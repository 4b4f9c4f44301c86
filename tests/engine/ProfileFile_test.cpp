// INI files read by the system profile rules: "encoding.ini" and the like.

#include <gtest/gtest.h>

#include "ProfileFile.h"
#include "StyleList.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(ProfileFile, ReadsByTheProfileRules)
{
    ScratchDir dir;
    const std::string file = dir.file("test.ini");
    // The file starts with a UTF-8 byte order mark and has a key before any section. It mixes LF
    // and CRLF line ends and has a header without "]". It repeats the section as "[Sec]", "[ sec]"
    // and "[SEC]".
    writeFile(file, "\xEF\xBB\xBF"
                    "top=level\n"
                    "[Sec]\r\n"
                    "\tkey one\t=  spaced value  \r\n"
                    "single='quoted'\r\n"
                    "half=\"open\r\n"
                    "bare line\r\n"
                    "[broken header\r\n"
                    "empty=\r\n"
                    "KEY ONE=second\r\n"
                    "[ sec]\r\n"
                    "other=x\r\n"
                    "[SEC]\r\n"
                    "late=never\r\n");
    const TProfileFile profile(file);
    // The expected keys come only from the first "[Sec]" block. The line "bare line" with no "="
    // and the line "[broken header" both count as keys. The tab before "key one" is dropped, and
    // "KEY ONE" is listed again beside "key one".
    EXPECT_EQ(profile.KeyNames("sec", 16384),
              (std::vector<std::string>{"key one", "single", "half", "bare line", "[broken header", "empty",
                                        "KEY ONE"}));
    struct Case {
        const char* key;
        const char* value;
    };
    // The section " SEC " matches "[Sec]" without regard to case or outer blanks. The first of two
    // keys that differ only in case wins, so "Key One" gives "spaced value", not "second". Paired
    // single quotes are removed and a lone double quote stays. "empty=" gives "" and not the
    // default. "late", which sits in the later "[SEC]" block, gives the default, as does "top",
    // which is outside any section.
    for (const Case& c : {Case{"Key One", "spaced value"}, Case{"single", "quoted"}, Case{"half", "\"open"},
                          Case{"bare line", "<def>"}, Case{"empty", ""}, Case{"late", "<def>"},
                          Case{"top", "<def>"}, Case{"  ", "<def>"}})
        EXPECT_EQ(profile.ReadString(" SEC ", c.key, "<def>", 2048), c.value) << c.key;
    // " sec" trims to "sec" and so again means the first "[Sec]" block, which has no "other". The
    // later "[ sec]" block is never reached.
    EXPECT_EQ(profile.ReadString(" sec", "other", "<def>", 2048), "<def>");
    EXPECT_TRUE(profile.KeyNames("nothing", 16384).empty());
}

TEST(ProfileFile, BuffersBoundWhatIsReturned)
{
    ScratchDir dir;
    const std::string file = dir.file("test.ini");
    // The value is 2046 bytes of 'a', then the two-byte UTF-8 "é" at bytes 2047 and 2048, then
    // "tail".
    const std::string longValue = std::string(2046, 'a') + "\xC3\xA9" + "tail";
    writeFile(file, "[s]\nlong=" + longValue + "\nabc=1\nde=2\n");
    const TProfileFile profile(file);
    // 2047 bytes at most, never half a character.
    EXPECT_EQ(profile.ReadString("s", "long", "", 2048), std::string(2046, 'a'));
    // One more byte of buffer lets the "é" fit, but not "tail".
    EXPECT_EQ(profile.ReadString("s", "long", "", 2049), std::string(2046, 'a') + "\xC3\xA9");
    // "long", "abc" and "de" need 5 + 4 + 3 bytes and one final byte.
    EXPECT_EQ(profile.KeyNames("s", 13), (std::vector<std::string>{"long", "abc", "de"}));
    // The keys need 12 bytes plus a final byte, 13 in all, so with 12 bytes "de" no longer fits
    // and only "long" and "abc" are returned.
    EXPECT_EQ(profile.KeyNames("s", 12), (std::vector<std::string>{"long", "abc"}));
}

TEST(ProfileFile, AMissingFileIsEmpty)
{
    const TProfileFile profile("/nonexistent/encoding.ini");
    EXPECT_TRUE(profile.KeyNames("encoding", 16384).empty());
    EXPECT_EQ(profile.ReadString("encoding", "Western (Latin1)", "iso-8859-1", 2048), "iso-8859-1");
}

TEST(ProfileFile, ANamedPipeOrADeviceIsRefusedAtOnceAsAMissingFile)
{
    testsupport::ScratchDir dir;
    // Every entry reads like a missing file: no keys, and the given default for any key.
    for (const testsupport::NotAFile& entry : testsupport::makeNotFiles(dir.path(), ".ini")) {
        const TProfileFile profile(entry.Path);
        EXPECT_TRUE(profile.KeyNames("encoding", 16384).empty()) << entry.Path;
        EXPECT_EQ(profile.ReadString("encoding", "Western (Latin1)", "iso-8859-1", 2048), "iso-8859-1");
    }
}

TEST(ProfileFile, AFileLargerThanAnySettingsFileIsRefusedBeforeItIsRead)
{
    ScratchDir dir;
    const std::string file = dir.file("encoding.ini");
    // 3 << 30 bytes is 3072 MB, the size the expected message reports. Being sparse, the file
    // takes almost no disk space.
    testsupport::makeSparseFile(file, 3ull << 30);
    try {
        // Address space is capped at 1 GB, so the 3072 MB file cannot be loaded whole. The
        // constructor must refuse it by its size before reading, by throwing EFOpenError.
        const testsupport::AddressSpaceLimit limit(1ull << 30);
        const TProfileFile profile(file);
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open file " + file + ". It is 3072 MB, too large for a project or settings file (at most 64 MB).");
    }
}

TEST(StyleList, NamesAreTheCabinetsWithoutTheFinalExtension)
{
    ScratchDir dir;
    // Only regular files whose name ends in ".cab", in any case, count, so "c.cab.bak" and
    // "d.cabinet" are left out. ".cab" would give an empty name and is skipped, while
    // ".hidden.cab" gives ".hidden".
    for (const char* name : {"b.cab", "A.CAB", "my.blue.cab", "c.cab.bak", "d.cabinet", ".cab", ".hidden.cab"})
        writeFile(dir.file(name), "");
    // A directory named like a cabinet is not listed.
    ForceDirectories(dir.file("folder.cab"));
    // The names come back in byte order: "." sorts before "A", "A" before "b", and "b" before "m".
    EXPECT_EQ(StyleNames(dir.path() + "/"), (std::vector<std::string>{".hidden", "A", "b", "my.blue"}));
    // A folder that does not exist, or an empty path, gives an empty list rather than an error.
    EXPECT_TRUE(StyleNames(dir.file("missing/")).empty());
    EXPECT_TRUE(StyleNames("").empty());
}
