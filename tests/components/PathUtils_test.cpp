/*
 * Tests the path helpers, folder copying, tag-based enabling of widgets and the system queries,
 * using Google Test. Each case builds its inputs in ScratchDir temporary folders or in a Qt widget
 * tree owned by its parent. It then calls the helper and checks the result on disk or in widget
 * state. The SysInfo case rewrites HOME and XDG_CONFIG_HOME and sets the saved values again at its
 * end, so later tests see the earlier environment.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <sys/stat.h>
#include <utime.h>

#include "ControlTags.h"
#include "PathUtils.h"
#include "SysInfo.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(PathUtils, TrailingSeparator)
{
    // Each row gives an input, the result expected from the three helpers that always append, and
    // the result expected from AddSlashIfNotBlank.
    struct Case {
        std::string in, withSlash, ifNotBlank;
    };
    const Case cases[] = {
        {"", "", ""},
        {"/", "/", "/"},
        {"/home/a", "/home/a/", "/home/a/"},
        {"/home/a/", "/home/a/", "/home/a/"},
        {"   ", "   /", "   "},           // blanks only: left alone when trimmed empty
        {"/home/a/ ", "/home/a/ /", "/home/a/ /"},  // only the untrimmed last character counts
    };
    // For "   ", WithSlash gives "   /" but AddSlashIfNotBlank leaves it alone, because it trims
    // to empty. For "/home/a/ " both append, because the untrimmed last character is a blank.
    for (const auto& c : cases) {
        EXPECT_EQ(WithSlash(c.in), c.withSlash) << '"' << c.in << '"';
        EXPECT_EQ(AddBackslash(c.in), c.withSlash) << '"' << c.in << '"';
        // AddSlash and AddSlashIfNotBlank change their argument in place, so s is reset from the
        // input before each call.
        std::string s = c.in;
        AddSlash(s);
        EXPECT_EQ(s, c.withSlash) << '"' << c.in << '"';
        s = c.in;
        AddSlashIfNotBlank(s);
        EXPECT_EQ(s, c.ifNotBlank) << '"' << c.in << '"';
    }
}

TEST(CopyFolderFiles, CopiesTreeIntoExistingFoldersWithoutOverwriting)
{
    ScratchDir src, dst;
    writeFile(src.file("a.css"), "a");
    writeFile(src.file("b.png"), "b");
    // dst/sub is created first because CopyFolderFiles does not create target sub-folders (see
    // MissingFolders). Here only the descent into an existing sub-folder is checked.
    ASSERT_EQ(::mkdir(src.file("sub").c_str(), 0755), 0);
    writeFile(src.file("sub/c.js"), "c");
    ASSERT_EQ(::mkdir(dst.file("sub").c_str(), 0755), 0);

    EXPECT_TRUE(CopyFolderFiles(src.path(), dst.path()));
    EXPECT_EQ(readFile(dst.file("a.css")), "a");
    EXPECT_EQ(readFile(dst.file("b.png")), "b");
    EXPECT_EQ(readFile(dst.file("sub/c.js")), "c");
}

TEST(CopyFolderFiles, StopsAtTheFirstFileThatExists)
{
    ScratchDir src, dst;
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        writeFile(src.file(name), std::string("new") + name);
    writeFile(dst.file("4"), "old");
    // Both paths carry a trailing slash, checking that folders given with a separator work. An
    // existing target file makes the whole call return false.
    EXPECT_FALSE(CopyFolderFiles(src.path() + "/", dst.path() + "/"));
    // The existing file keeps its content and is not overwritten.
    EXPECT_EQ(readFile(dst.file("4")), "old");
    // Listing order is the file system's: whatever came before "4" was
    // copied, nothing after it.
    int copied = 0;
    for (const char* name : {"1", "2", "3", "5", "6"})
        copied += fileExists(dst.file(name));
    // This only proves that not all five were copied, because which names came before "4" is up to
    // the file system.
    EXPECT_LT(copied, 5);
}

TEST(CopyFolderFiles, MissingFolders)
{
    ScratchDir src, dst;
    // A source folder that does not exist counts as success.
    EXPECT_TRUE(CopyFolderFiles(src.file("missing"), dst.path()));  // nothing to copy
    writeFile(src.file("f"), "x");
    // With no target folder, copying the first file fails.
    EXPECT_FALSE(CopyFolderFiles(src.path(), dst.file("missing")));  // the first file fails
    ASSERT_EQ(::mkdir(src.file("sub").c_str(), 0755), 0);
    ::unlink(src.file("f").c_str());
    writeFile(src.file("sub/g"), "y");
    EXPECT_FALSE(CopyFolderFiles(src.path(), dst.path()));  // target sub-folder is not created
    EXPECT_FALSE(fileExists(dst.file("sub")));
}

TEST(EnableControlsByTag, OnlyTaggedChildrenChange)
{
    // window lives on the stack and owns every widget created with it as parent, so all of them
    // are deleted with it.
    QWidget window;
    auto* tagged = new QCheckBox(&window);
    tagged->setProperty(kTagProperty, 3);
    // The line edit sits inside an unnamed intermediate widget, checking that the search goes
    // below the direct children.
    auto* nested = new QLineEdit(new QWidget(&window));
    nested->setProperty(kTagProperty, 3);
    auto* other = new QLineEdit(&window);
    other->setProperty(kTagProperty, 4);
    // This line edit has no tag property at all.
    auto* untagged = new QLineEdit(&window);

    EnableControlsByTag(&window, 3, false);
    EXPECT_FALSE(tagged->isEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(untagged->isEnabled());
    // Calling again with true checks that the same call also re-enables the tagged widgets.
    EnableControlsByTag(&window, 3, true);
    EXPECT_TRUE(tagged->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
}

TEST(SysInfo, SystemFacts)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetOSKind(), okUnknown);
    // okUnknown must order below okWinXP.
    EXPECT_LT(GetOSKind(), okWinXP);

    ScratchDir home;
    // Both variables are saved so they can be set back once the case ends.
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.file("cfg")));
    // The string starts non-empty to show that GetSpecialFolder clears its output when the folder
    // is missing.
    std::string path = "junk";
    GetSpecialFolder(CSIDL_PERSONAL, path);
    EXPECT_EQ(path, "");  // no documents folder yet
    ::mkdir(home.file("Documents").c_str(), 0755);
    GetSpecialFolder(CSIDL_PERSONAL, path);
    // Found folders come back with a trailing slash.
    EXPECT_EQ(path, home.file("Documents/"));
    GetSpecialFolder(CSIDL_APPDATA, path);
    EXPECT_EQ(path, home.file("cfg/"));
    // An id the function does not handle yields an empty path.
    GetSpecialFolder(1234, path);
    EXPECT_EQ(path, "");
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}
