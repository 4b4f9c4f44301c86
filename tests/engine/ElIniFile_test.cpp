/*
 * Specifies TElIniFile, a store of key=value pairs in nested sections, through the exact text it
 * saves, how it reads files, what it refuses to write or load, and how it parses integers and
 * booleans. Most tests write or Load, then Save and compare bytes built by crlfLines, which fixes
 * the line ends, the header comment, the blank lines between sections and the order of sections
 * and keys. LazyWrite is turned off wherever the store's destructor must not save; one test keeps
 * it on to check that save. Errors are thrown as Exception, EFOpenError or EFCreateError, and
 * their Message texts, translated in the PrjConst context, are compared word for word.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <sys/stat.h>

#include <memory>

#include "ElIniFile.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::FileSizeLimit;
using testsupport::folderEntries;
using testsupport::crlfLines;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// A store loaded from the given file text.
struct Loaded {
    ScratchDir dir;
    TElIniFile ini;
    // LazyWrite goes off before anything else so the destructor never writes into the scratch
    // folder; Load then marks the store modified whenever it creates a section.
    explicit Loaded(const std::string& text)
    {
        ini.LazyWrite = false;
        writeFile(dir.file("f.ini"), text);
        ini.SetPath(dir.file("f.ini"));
        ini.Load();
    }
    // Saving under another name leaves the input file as it was, and the returned text shows how
    // Load normalized it.
    std::string saved()
    {
        ini.SetPath(dir.file("out.ini"));
        ini.Save();
        return readFile(dir.file("out.ini"));
    }
};

} // namespace

TEST(ElIniFileSave, SevenLineExample)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.SetPath(dir.file("a.ini"));
    ini.WriteInteger("Thumbnails", "Size", 120);
    ini.WriteBool("Album", "Big", true);
    // Save returns true on success and clears Modified.
    ASSERT_TRUE(ini.Save());
    EXPECT_FALSE(ini.Modified());
    // The header comment comes first, then each section after one blank line, in the order the
    // sections were first written.
    EXPECT_EQ(readFile(dir.file("a.ini")),
              crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Thumbnails]", "Size=120", "",
                     "[Album]", "Big=true"}));
}

TEST(ElIniFileSave, WizardProjectExample)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.SetPath(dir.file("p.vas"));
    const std::string albums = "/home/someone/Documents/My Photo Albums/";
    ini.WriteString("General", "TargetFolder", albums);
    ini.WriteInteger("Thumbnails", "Size", 120);
    ini.WriteBool("Album", "UseWidth", true);
    ini.WriteBool("Album", "UseHeight", false);
    ini.WriteBool("Image", "Resize", true);
    ini.WriteBool("Album", "Big", true);
    ini.WriteInteger("Image", "Size", 800);
    ini.WriteString("Style", "Name", "default");
    ini.WriteInteger("Index", "Row", 4);
    ini.WriteInteger("Index", "Col", 4);
    ini.WriteString("Gallery", "Title", "NoTitle");
    ini.WriteString("Gallery", "Name", "NoName");
    ini.WriteString("Encoding", "Name", "Unicode (UTF-8)");
    ini.WriteString("Encoding", "Code", "utf-8");
    EXPECT_FALSE(ini.ClearKey("Files"));  // clearing a missing section creates nothing
    ini.WriteString("Files", "0", "/pics/a b.jpg");
    // Semicolons and equals signs inside a value are written as they are.
    ini.WriteString("Files", "1", "/pics/c;d=e.png");
    ASSERT_TRUE(ini.Save());
    // The Album keys sit together although they were written between Thumbnails and Image writes:
    // sections follow their first creation, and keys keep the order of their first write.
    EXPECT_EQ(readFile(dir.file("p.vas")),
              crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[General]",
                     "TargetFolder=/home/someone/Documents/My Photo Albums/", "", "[Thumbnails]", "Size=120", "",
                     "[Album]", "UseWidth=true", "UseHeight=false", "Big=true", "", "[Image]", "Resize=true",
                     "Size=800", "", "[Style]", "Name=default", "", "[Index]", "Row=4", "Col=4", "", "[Gallery]",
                     "Title=NoTitle", "Name=NoName", "", "[Encoding]", "Name=Unicode (UTF-8)", "Code=utf-8", "",
                     "[Files]", "0=/pics/a b.jpg", "1=/pics/c;d=e.png"}));
}

TEST(ElIniFileSave, EmptyTreeAndEmptyPath)
{
    ScratchDir dir;
    TElIniFile ini;
    EXPECT_FALSE(ini.Save());  // no path: nothing written
    ini.SetPath(dir.file("e.ini"));
    ASSERT_TRUE(ini.Save());
    // An empty tree still gets the header line and nothing else.
    EXPECT_EQ(readFile(dir.file("e.ini")), crlfLines({";Automatically generated file. DO NOT MODIFY!!!"}));
}

TEST(ElIniFileSave, ClearedSectionIsRewrittenInTheNewOrder)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.SetPath(dir.file("p.vas"));
    for (const char* name : {"0", "1", "2"})
        ini.WriteString("Files", name, std::string("/old/") + name);
    // A key spelled like its section must go with the other values when the section is cleared.
    ini.WriteString("Files", "Files", "a value named like its section");
    // ClearKey matches the section name ignoring case and returns true because the section exists;
    // it empties the values but keeps the section.
    ASSERT_TRUE(ini.ClearKey("FILES"));
    bool found = true;
    ini.ReadString("files", "1", "", &found);
    EXPECT_FALSE(found);
    ini.WriteString("Files", "1", "/new/b");
    // The name " 0 " is written with its blanks, but lookups ignore case and blanks, so reading
    // "0" finds it.
    ini.WriteString("files", " 0 ", "/new/a");
    // Rewriting 1 changes its value in place, so it stays first, ahead of " 0 ".
    ini.WriteString("Files", "1", "/new/b2");
    EXPECT_EQ(ini.ReadString("Files", "0", ""), "/new/a");
    ini.Save();
    EXPECT_EQ(readFile(dir.file("p.vas")), crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Files]",
                                                  "1=/new/b2", " 0 =/new/a"}));
}

TEST(ElIniFileSave, ClearKeyKeepsTheSectionHeader)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.SetPath(dir.file("c.ini"));
    ini.WriteString("Files", "0", "x");
    ini.WriteString("After", "k", "v");
    ini.Save();
    // Clearing marks the store modified again after a save.
    EXPECT_TRUE(ini.ClearKey("files"));
    EXPECT_TRUE(ini.Modified());
    ini.Save();
    // The emptied [Files] header keeps its place, and [After] follows after a blank line.
    EXPECT_EQ(readFile(dir.file("c.ini")),
              crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Files]", "", "[After]", "k=v"}));
}

TEST(ElIniFileSave, ValuesThatLookLikeSyntaxReadBackWhole)
{
    // Leading and trailing blanks, equals signs, quotes, semicolons, header-like text,
    // backslashes, UTF-8 and an empty value must all survive a save and a load unchanged.
    const std::vector<std::string> values = {
        "  blanks at both ends  ", "a=b=c", "\"quoted\" and \"=\"", "semi;colon ; after", ";starts with semicolon",
        "[looks like a header]", "C:\\Path\\With\\Backslashes", "Ünïcødé Фото 写真", "", "x[1]",
    };
    ScratchDir dir;
    {
        TElIniFile ini;
        ini.SetPath(dir.file("v.ini"));
        for (size_t i = 0; i < values.size(); ++i)
            ini.WriteString("Gallery", "Title" + std::to_string(i), values[i]);
        ini.Save();
    }
    TElIniFile back;
    back.LazyWrite = false;
    back.SetPath(dir.file("v.ini"));
    back.Load();
    for (size_t i = 0; i < values.size(); ++i) {
        bool found = false;
        EXPECT_EQ(back.ReadString("Gallery", "Title" + std::to_string(i), "default", &found), values[i]);
        EXPECT_TRUE(found) << i;
    }
}

TEST(ElIniFileLoad, NamesIgnoreCaseAndBlanksAndKeepTheirFirstSpelling)
{
    // [encoding] and [ENCODING] merge into one section spelled as first seen; the repeated Size
    // keeps its first position but the last value; " Code" keeps its blank in the file but is
    // found as "code".
    Loaded f(crlfLines({"[encoding]", " Code=koi8-r", "Size=1", "Size=2", "[Other]", "a=1", "[ENCODING]", "Name=x"}));
    bool found = false;
    EXPECT_EQ(f.ini.ReadString("Encoding", "code", "", &found), "koi8-r");
    EXPECT_TRUE(found);
    EXPECT_EQ(f.ini.ReadInteger("encoding", "size", 0), 2);
    EXPECT_EQ(f.saved(), crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[encoding]", " Code=koi8-r",
                                "Size=2", "Name=x", "", "[Other]", "a=1"}));
}

TEST(ElIniFileLoad, LinesOfEveryKind)
{
    // Comments, root values, bare lines, list items, headers with comments,
    // unusable headers, dropped empty names, lone CR and LF line ends.
    const std::string text = ";comment\r\nrootkey=1\nbare root line\r"
                             "[S] ; header comment\r\n"
                             "k=v ; not a comment\r\n"
                             "just text\r\n"
                             "=dropped\r\n"
                             "item[0]=first\r\n"
                             "item[7]=second\r\n"
                             "plain[-1]=minus one\r\n"
                             "q=\"a=b\"\r\n"
                             "\"x=y\"=z\r\n"
                             "[Bad\\\\Path]\r\n"
                             "skipped=1\r\n"
                             "[Open\r\n"
                             "o=1\r\n";
    Loaded f(text);
    // Lines before any header are kept and written back, but ReadString with an empty section does
    // not reach them.
    EXPECT_EQ(f.ini.ReadString("", "rootkey", "?"), "?");  // the root is no section
    // A semicolon after a value starts no comment, whereas after a header it does.
    EXPECT_EQ(f.ini.ReadString("S", "k", ""), "v ; not a comment");
    // item[n] lines join into one value under the bare name, each item followed by CRLF; the
    // indexes 0 and 7 are written back as 0 and 1.
    EXPECT_EQ(f.ini.ReadString("S", "item", ""), "first\r\nsecond\r\n");
    // A negative index makes no list item: the name loses its [-1] and is saved as plain.
    EXPECT_EQ(f.ini.ReadString("S", "plain", ""), "minus one");
    // Quotes stay in values, and in names they allow an equals sign.
    EXPECT_EQ(f.ini.ReadString("S", "q", ""), "\"a=b\"");
    EXPECT_EQ(f.ini.ReadString("S", "\"x=y\"", ""), "z");
    // A header with no closing bracket still opens a section named by the rest of its line.
    EXPECT_EQ(f.ini.ReadString("Open", "o", ""), "1");
    // Bare lines are kept; the line with an empty name and the whole section under [Bad\\Path],
    // whose path has an empty level, are gone.
    EXPECT_EQ(f.saved(), crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "rootkey=1", "bare root line", "",
                                "[S]", "k=v ; not a comment", "just text", "item[0]=first", "item[1]=second",
                                "plain=minus one", "q=\"a=b\"", "\"x=y\"=z", "", "[Open]", "o=1"}));
}

TEST(ElIniFileLoad, HeaderFollowedByBlanksKeepsThem)
{
    Loaded f(crlfLines({"[Sec] ", "a=1"}));
    // The name runs to the end of the line minus its last character, so the blank after ] leaves
    // the section named "Sec] ".
    EXPECT_EQ(f.ini.ReadString("Sec] ", "a", ""), "1");
    EXPECT_EQ(f.ini.ReadString("Sec", "a", "none"), "none");
}

TEST(ElIniFileLoad, ByteOrderMarkIsSkipped)
{
    // A byte order mark before the first line is skipped and not written back.
    Loaded f("\xEF\xBB\xBF" + crlfLines({"[Files]", "0=/pics/a.jpg"}));
    EXPECT_EQ(f.ini.ReadString("Files", "0", "missing"), "/pics/a.jpg");
    EXPECT_EQ(f.saved(), crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Files]", "0=/pics/a.jpg"}));
    // Only at the start of the file.
    Loaded g(crlfLines({"[A]", "\xEF\xBB\xBFk=v"}));
    EXPECT_EQ(g.ini.ReadString("A", "\xEF\xBB\xBFk", ""), "v");
}

TEST(ElIniFileLoad, SectionsNestAtMost32Levels)
{
    // Builds L1\L2\...\Ln, a path of n levels joined by backslashes.
    const auto path = [](size_t levels) {
        std::string p = "L1";
        for (size_t i = 2; i <= levels; ++i)
            p += "\\L" + std::to_string(i);
        return p;
    };
    Loaded deepest(crlfLines({("[" + path(32) + "]").c_str(), "k=v"}));
    EXPECT_EQ(deepest.ini.ReadString(path(32), "k", ""), "v");
    // Saving writes one header for each level of the path, so 32 levels give 32 headers before the
    // key.
    std::string expected = crlfLines({";Automatically generated file. DO NOT MODIFY!!!"});
    for (size_t level = 1; level <= 32; ++level)
        expected += crlfLines({"", ("[" + path(level) + "]").c_str()});
    expected += crlfLines({"k=v"});
    EXPECT_EQ(deepest.saved(), expected);

    // Deeper files would save as the square of their size: refused whole.
    for (const size_t levels : {33, 30000, 1000000}) {
        ScratchDir dir;
        writeFile(dir.file("deep.ini"), crlfLines({"[Before]", "a=1", ("[" + path(levels) + "]").c_str(), "k=v"}));
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.SetPath(dir.file("deep.ini"));
        try {
            ini.Load();
            ADD_FAILURE() << levels << " levels loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + dir.file("deep.ini") +
                                       ". Its sections are nested deeper than 32 levels");
        }
        // A refused load empties the store, [Before] included, and leaves it unmodified.
        EXPECT_EQ(ini.ReadString("Before", "a", "gone"), "gone");
        EXPECT_FALSE(ini.Modified());
    }
    // Nor can a write make such a section.
    TElIniFile ini;
    ini.LazyWrite = false;
    // The depth check happens before anything is created, so nothing is left to read and Modified
    // stays false.
    EXPECT_THROW(ini.WriteString(path(33), "k", "v"), Exception);
    EXPECT_EQ(ini.ReadString(path(33), "k", "none"), "none");
    EXPECT_FALSE(ini.Modified());
}

TEST(ElIniFileLoad, ModifiedFlagFollowsCreatedSections)
{
    // Load sets Modified when it creates a section; a file of comments alone leaves it clear.
    EXPECT_TRUE(Loaded(crlfLines({"[A]", "x=1"})).ini.Modified());
    EXPECT_FALSE(Loaded(crlfLines({";only", ";comments"})).ini.Modified());
}

TEST(ElIniFileLoad, MissingFileEmptiesTheStoreAndRaises)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.LazyWrite = false;
    ini.WriteString("A", "b", "c");
    ini.SetPath(dir.file("missing.vas"));
    try {
        ini.Load();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.file("missing.vas"));
    }
    // The failed load has already cleared what the store held.
    EXPECT_EQ(ini.ReadString("A", "b", "gone"), "gone");
    EXPECT_TRUE(ini.Modified());  // as it was
}

TEST(ElIniFileLoad, APipeOrADeviceGivenAsTheFileIsRefusedAtOnce)
{
    // A project or settings file is the user's choice: a named pipe waits
    // for a writer for ever, a link to /dev/zero never ends.
    ScratchDir dir;
    // Each entry is a path that is not a regular file; each must fail with the plain open message
    // instead of blocking.
    for (const testsupport::NotAFile& entry : testsupport::makeNotFiles(dir.path(), ".vas")) {
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.SetPath(entry.Path);
        try {
            ini.Load();
            FAIL() << entry.Path << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + entry.Path);
        }
    }
}

// A project file of 50,000 pictures is about 5 MB. A file larger than any
// project or settings file (a disk image chosen by mistake) is refused
// before any of it is read: read whole, 3 GB would take a minute and twice
// that in memory.
TEST(ElIniFileLoad, AFileLargerThanAnyProjectOrSettingsFileIsRefusedBeforeItIsRead)
{
    ScratchDir dir;
    // Sparse files take the stated size without the disk space. The limit is 64 MB inclusive, and
    // the message rounds the size up to whole MB: 64 MB plus one byte shows as 65, 3 GB as 3072.
    const struct {
        unsigned long long bytes;
        const char* megabytes;  // in the message; none when it is read
    } cases[] = {
        {3ull << 30, "3072"},
        {(64ull << 20) + 1, "65"},
        {64ull << 20, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string file = dir.file("huge.vas");
        testsupport::makeSparseFile(file, c.bytes);
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.WriteString("Kept", "a", "b");
        ini.SetPath(file);
        // Exactly 64 MB is within the limit and loads.
        if (!c.megabytes) {
            EXPECT_TRUE(ini.Load());
            continue;
        }
        try {
            // Reading it whole would fail at once too, but with another text.
            const testsupport::AddressSpaceLimit limit(1ull << 30);
            ini.Load();
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + file + ". It is " + c.megabytes +
                                       " MB, too large for a project or settings file (at most 64 MB).");
        }
        // A refused size also empties what the store held before.
        EXPECT_EQ(ini.ReadString("Kept", "a", "gone"), "gone") << "the tree is emptied as by any failed load";
    }
}

TEST(ElIniFileSave, UnwritablePathRaisesAndKeepsState)
{
    ScratchDir dir;
    TElIniFile ini;
    ini.LazyWrite = false;
    ini.WriteString("A", "b", "c");
    // Missing parent folders are not created, so opening the file fails.
    ini.SetPath(dir.file("no/such/folder/x.ini"));
    try {
        ini.Save();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + dir.file("no/such/folder/x.ini"));
    }
    // A failed save clears neither Modified nor the values.
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("A", "b", ""), "c");
}

TEST(ElIniFileSave, FailedSaveLeavesTheOldFileWholeAndKeepsItsMode)
{
    ScratchDir dir;
    const std::string file = dir.file("va.ini");
    const std::string old = crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Files]", "0=/pics/a.jpg"});
    writeFile(file, old);
    ::chmod(file.c_str(), 0600);
    TElIniFile ini;
    ini.LazyWrite = false;
    ini.SetPath(file);
    ini.Load();
    // 2000 long values make the saved text far larger than the 16 KB limit below.
    for (int i = 0; i < 2000; ++i)
        ini.WriteString("Files", std::to_string(i), "/pics/a rather long picture name number " + std::to_string(i));
    try {
        // Writes beyond 16 KB fail while fullDisk lives, so the save breaks off part way.
        const FileSizeLimit fullDisk(16 * 1024);
        ini.Save();
        FAIL() << "saved past the limit";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + file);
    }
    // The old file is whole, and no partial or temporary file is left beside it.
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"va.ini"});
    EXPECT_TRUE(ini.Modified());

    // Once the limit is gone the same store saves, and the file keeps its 0600 mode.
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ini.ReadString("Files", "1999", ""), "/pics/a rather long picture name number 1999");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ElIniFile, SavesAtDestructionWhenModified)
{
    ScratchDir dir;
    writeFile(dir.file("p.vas"), crlfLines({"[Files]", "0=a"}));
    {
        TElIniFile ini;
        ini.SetPath(dir.file("p.vas"));
        ini.Load();  // loading counts as a change
        ini.WriteString("Files", "0", "b");
    }
    // LazyWrite is on by default, so the modified store saved itself when destroyed.
    EXPECT_EQ(readFile(dir.file("p.vas")),
              crlfLines({";Automatically generated file. DO NOT MODIFY!!!", "", "[Files]", "0=b"}));
    {
        TElIniFile quiet;  // not modified: nothing written
        quiet.SetPath(dir.file("untouched.ini"));
    }
    EXPECT_FALSE(testsupport::fileExists(dir.file("untouched.ini")));
    {
        TElIniFile failing;  // the error of the lazy save is swallowed
        failing.SetPath(dir.file("no/folder/f.ini"));
        failing.WriteString("A", "b", "c");
    }
}

struct ReadCase {
    const char* text;
    int32_t integer;  // with default -7
    int boolean;      // 0, 1, or -1 for the default
};

TEST(ElIniFileRead, IntegersAndBooleans)
{
    // Integers take decimal, $ and 0x hex, a leading x, zeros, blanks and a plus sign; halves
    // round to even, as 2.5 gives 2 and -2.5 gives -2, while 1.50 and values outside 32 bits give
    // the default. Booleans take true or false in any case and integers spelled as plain decimal,
    // $FF or 0x; 0120, $ff and +7 give the default.
    const ReadCase cases[] = {
        {"true", 1, 1},    {"TRUE", 1, 1},     {"False", 0, 0},    {"1", 1, 1},         {"0", 0, 0},
        {"-5", -5, 1},     {"120", 120, 1},    {"0120", 120, -1},  {" 120", 120, -1},   {"12abc", -7, -1},
        {"1.5", 2, -1},    {"2.5", 2, -1},     {"-2.5", -2, -1},   {"0.5", 0, -1},      {"yes", -7, -1},
        {" true", -7, -1}, {"$FF", 255, 1},    {"0x10", 16, 1},    {"$ff", 255, -1},    {"x1A", 26, -1},
        {"+7", 7, -1},     {"", -7, -1},       {"1.50", -7, -1},   {"99999999999", -7, -1},
    };
    for (const auto& c : cases) {
        Loaded f(crlfLines({"[S]", (std::string("v=") + c.text).c_str()}));
        EXPECT_EQ(f.ini.ReadInteger("S", "v", -7), c.integer) << '"' << c.text << '"';
        // For the -1 cases ReadBool returns whichever default it is given, so the text was not
        // taken as a boolean.
        if (c.boolean < 0) {
            EXPECT_TRUE(f.ini.ReadBool("S", "v", true)) << '"' << c.text << '"';
            EXPECT_FALSE(f.ini.ReadBool("S", "v", false)) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(f.ini.ReadBool("S", "v", !c.boolean), bool(c.boolean)) << '"' << c.text << '"';
        }
    }
    TElIniFile empty;
    empty.LazyWrite = false;
    // A store that never loaded anything returns the defaults.
    EXPECT_EQ(empty.ReadInteger("S", "v", 41), 41);
    EXPECT_TRUE(empty.ReadBool("S", "v", true));
}

// ---------------------------------------------------------------- what a file can keep

namespace {

// A store saved to a file and loaded again.
std::unique_ptr<TElIniFile> savedAndLoaded(TElIniFile& ini, const ScratchDir& dir)
{
    // Saves to kept.ini and loads the file into a fresh store with LazyWrite off, so the copy
    // never writes when destroyed.
    ini.SetPath(dir.file("kept.ini"));
    ini.Save();
    auto back = std::make_unique<TElIniFile>();
    back->LazyWrite = false;
    back->SetPath(dir.file("kept.ini"));
    back->Load();
    return back;
}

} // namespace

TEST(ElIniFileWrite, EveryOtherCharacterReadsBackWhole)
{
    // Of all bytes only CR, LF and the zero byte end a line or the text.
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            everyByte += char(c);
    // Names with quoted equals signs, leading blanks, brackets that do not end the name and
    // semicolons; section names with ], blanks, a nested level and a leading [.
    const struct {
        const char* section;
        std::string name;
        std::string value;
    } rows[] = {
        {"Files", "0", everyByte},
        {"Files", "1", "/pics/tab\tand\x01control\x7F.jpg"},
        {"Files", "2", "/pics/not utf-8 \xFF\xFE.jpg"},
        {"Gallery", "\"x=y\"", "quoted = in the name"},
        {"Gallery", " leading blank", "v"},
        {"Gallery", "open[", "v"},
        {"Gallery", "a[1]b", "v"},
        {"Gallery", "close]", "v"},
        {"Gallery", "semi;colon", "v"},
        {"Gallery", "a\"=\"b", "v"},  // an "=" between paired quotes
        {"Sec] ", "a", "blanks and a bracket end the name"},
        {"a]b", "a", "v"},
        {"Outer\\Inner", "a", "nested"},
        {" padded ", "a", "v"},
        {"[bracket", "a", "v"},
    };
    ScratchDir dir;
    TElIniFile ini;
    ini.LazyWrite = false;
    for (const auto& row : rows)
        ini.WriteString(row.section, row.name, row.value);
    const auto back = savedAndLoaded(ini, dir);
    for (const auto& row : rows) {
        bool found = false;
        // Each row must be found and read back equal through the same spelling it was written
        // with.
        EXPECT_EQ(back->ReadString(row.section, row.name, "missing", &found), row.value)
            << row.section << " / " << row.name;
        EXPECT_TRUE(found) << row.section << " / " << row.name;
    }
}

TEST(ElIniFileWrite, WhatWouldNotReadBackWholeIsRefusedAndChangesNothing)
{
    // A three-byte string with a zero byte in the middle, which a plain literal would cut short.
    const std::string zero("a\0b", 3);
    const struct {
        std::string section;
        std::string name;
        std::string value;
        std::string message;
    } rows[] = {
        // A legal Linux file name that would become settings of its own.
        {"Files", "1", "/pics/IMG_02b\r\n[Image]\r\nSize=20000\r\n[Style]\r\nName=.jpg",
         "Cannot store \"/pics/IMG_02b\\r\\n[Image]\\r\\nSize=20000\\r\\n[Style]\\r\\nName=.jpg\" as the value 1 of "
         "section [Files]: a line break or a zero byte cannot be kept in a settings file"},
        {"Files", "1", "ends in a line feed\n",
         "Cannot store \"ends in a line feed\\n\" as the value 1 of section [Files]: a line break or a zero byte "
         "cannot be kept in a settings file"},
        {"Files", "1", "lone\rreturn",
         "Cannot store \"lone\\rreturn\" as the value 1 of section [Files]: a line break or a zero byte cannot be "
         "kept in a settings file"},
        {"Files", "1", zero,
         "Cannot store \"a\\x00b\" as the value 1 of section [Files]: a line break or a zero byte cannot be kept in "
         "a settings file"},
        {"Files", "", "v", "Cannot store a value named \"\" in section [Files]: a value name cannot be empty"},
        {"Files", "a\nb", "v",
         "Cannot store a value named \"a\\nb\" in section [Files]: a line break or a zero byte cannot be kept in a "
         "settings file"},
        {"Files", ";x", "v",
         "Cannot store a value named \";x\" in section [Files]: a value name cannot begin with \";\" or \"[\""},
        {"Files", "[x", "v",
         "Cannot store a value named \"[x\" in section [Files]: a value name cannot begin with \";\" or \"[\""},
        {"Files", "a=b", "v",
         "Cannot store a value named \"a=b\" in section [Files]: a value name can hold \"=\" only between double "
         "quotes, and its double quotes must pair"},
        {"Files", "odd\"quote", "v=w",
         "Cannot store a value named \"odd\"quote\" in section [Files]: a value name can hold \"=\" only between "
         "double quotes, and its double quotes must pair"},
        {"Files", "item[3]", "v",
         "Cannot store a value named \"item[3]\" in section [Files]: a value name that ends in \"]\" cannot hold "
         "\"[\""},
        {"Files", "plain[-1]", "v",
         "Cannot store a value named \"plain[-1]\" in section [Files]: a value name that ends in \"]\" cannot hold "
         "\"[\""},
        {"", "k", "v", "Cannot store a value in section []: a section path cannot be empty or have an empty level"},
        {"A\\\\B", "k", "v",
         "Cannot store a value in section [A\\\\B]: a section path cannot be empty or have an empty level"},
        {"A\\ ", "k", "v",
         "Cannot store a value in section [A\\ ]: a section path cannot be empty or have an empty level"},
        {"Semi;colon", "k", "v", "Cannot store a value in section [Semi;colon]: a section name cannot hold \";\""},
        {"Two\r\nLines", "k", "v",
         "Cannot store a value in section [Two\\r\\nLines]: a line break or a zero byte cannot be kept in a settings "
         "file"},
    };
    ScratchDir dir;
    writeFile(dir.file("p.vas"), crlfLines({"[Files]", "0=/pics/a.jpg"}));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.SetPath(dir.file("p.vas"));
        ini.Load();
        ini.SetPath(dir.file("out.vas"));
        ini.Save();
        const std::string before = readFile(dir.file("out.vas"));
        // Integer and boolean writes supply their own valid value, so they are tried only where
        // the row's value is itself keepable; bad names and sections thus go through all three
        // writers.
        for (int kind = 0; kind < 3; ++kind) {
            try {
                if (kind == 0)
                    ini.WriteString(row.section, row.name, row.value);
                else if (kind == 1 && TElIniFile::CanKeepValue(row.value))
                    ini.WriteInteger(row.section, row.name, 20000);
                else if (kind == 2 && TElIniFile::CanKeepValue(row.value))
                    ini.WriteBool(row.section, row.name, true);
                else
                    continue;
                ADD_FAILURE() << "written";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), row.message);
            }
            // A refused write never marks the store modified.
            EXPECT_FALSE(ini.Modified());
            // CheckWrite, used on its own without a store, throws for each row as well.
            EXPECT_THROW(TElIniFile::CheckWrite(row.section, row.name, row.value), Exception);
        }
        ini.Save();
        // The saved text is byte for byte what it was before the refused writes.
        EXPECT_EQ(readFile(dir.file("out.vas")), before);
    }
}

namespace {

// A language that puts braces around every entry of the message table,
// installed while it lives.
class BraceLanguage : public QTranslator {
public:
    // Installed in the constructor and removed in the destructor, so translation lasts only while
    // the object lives.
    BraceLanguage() { QCoreApplication::installTranslator(this); }
    ~BraceLanguage() override { QCoreApplication::removeTranslator(this); }
    // Only PrjConst texts get braces; an empty result leaves every other text untranslated.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QString::fromLatin1(context) != "PrjConst")
            return QString();
        return "{" + QString::fromUtf8(source) + "}";
    }
    // Reports that it holds translations although it loads none.
    bool isEmpty() const override { return false; }
};

} // namespace

// The store's refusals reach the user in the interface language: each
// part of them is a text of the message table.
TEST(ElIniFileWrite, RefusalsAreTextsOfTheMessageTable)
{
    // L followed by 32 more levels, 33 in all.
    const std::string deep = [] {
        std::string path = "L";
        for (int i = 0; i < 32; ++i)
            path += "\\L";
        return path;
    }();
    const struct {
        std::string section;
        std::string name;
        std::string value;
        std::string message;
    } rows[] = {
        {"Files", "1", "50%1\n",
         "{Cannot store \"50%1\\n\" as the value 1 of section [Files]: {a line break or a zero byte cannot be kept in "
         "a settings file}}"},
        {"Files", "", "v", "{Cannot store a value named \"\" in section [Files]: {a value name cannot be empty}}"},
        {"Files", "[x", "v",
         "{Cannot store a value named \"[x\" in section [Files]: {a value name cannot begin with \";\" or \"[\"}}"},
        {"Files", "a=b", "v",
         "{Cannot store a value named \"a=b\" in section [Files]: {a value name can hold \"=\" only between double "
         "quotes, and its double quotes must pair}}"},
        {"Files", "item[3]", "v",
         "{Cannot store a value named \"item[3]\" in section [Files]: {a value name that ends in \"]\" cannot hold "
         "\"[\"}}"},
        {"Semi;colon", "k", "v", "{Cannot store a value in section [Semi;colon]: {a section name cannot hold \";\"}}"},
        {"A\\\\B", "k", "v",
         "{Cannot store a value in section [A\\\\B]: {a section path cannot be empty or have an empty level}}"},
        {deep, "k", "v",
         "{Cannot store a value in section [" + deep + "]: {a section path cannot have more than 32 levels}}"},
    };
    // Each refusal is a translated frame with the translated reason nested inside, hence the
    // double braces; the %1 in the first value appears as it is, unfilled.
    BraceLanguage language;
    for (const auto& row : rows) {
        try {
            TElIniFile ini;
            ini.LazyWrite = false;
            ini.WriteString(row.section, row.name, row.value);
            ADD_FAILURE() << "written: " << row.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), row.message);
        }
    }

    ScratchDir dir;
    writeFile(dir.file("deep.ini"), crlfLines({"[" + deep + "]", "k=v"}));
    TElIniFile ini;
    ini.LazyWrite = false;
    ini.SetPath(dir.file("deep.ini"));
    try {
        ini.Load();
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        // A refused load is one translated text with no separately translated reason inside.
        EXPECT_EQ(e.Message(),
                  "{Cannot open file " + dir.file("deep.ini") + ". Its sections are nested deeper than 32 levels}");
    }
}

TEST(ElIniFileWrite, ALongRefusedTextIsShownCutShort)
{
    try {
        TElIniFile ini;
        ini.LazyWrite = false;
        ini.WriteString("S", "k", std::string(5000, 'x') + "\n");
        FAIL() << "written";
    } catch (const Exception& e) {
        // Only the first 200 characters of the value are shown, followed by ..., so the line break
        // beyond them is not in the message.
        EXPECT_EQ(e.Message(), "Cannot store \"" + std::string(200, 'x') +
                                   "...\" as the value k of section [S]: a line break or a zero byte cannot be kept "
                                   "in a settings file");
    }
}

TEST(ElIniFileRead, ReadSectionNamesTheValuesInTheirOrder)
{
    Loaded f(crlfLines({"[MRU]", "Count=2", "1=/b.vas", "bare line", "item[0]=x", "item[1]=y", " 0=/a.vas", "[Other]",
                        "z=1"}));
    // ReadSection matches the section ignoring case and lists names in file order: the bare line
    // is skipped, the item[n] lines give one name, and " 0" keeps its blank.
    EXPECT_EQ(f.ini.ReadSection("mru"), (std::vector<std::string>{"Count", "1", "item", " 0"}));
    EXPECT_TRUE(f.ini.ReadSection("Missing").empty());
    // Neither a missing section nor the empty name gives any names.
    EXPECT_TRUE(f.ini.ReadSection("").empty());
}
