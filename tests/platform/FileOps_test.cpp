/*
 * These tests check how ReplaceFileContents, WriteWholeFile, CopyFileContents and TReadOnlyFile
 * behave on real files in a fresh ScratchDir. A replacement keeps the file's mode, its owner and
 * any symlink in front of it. A failed write leaves the old bytes and no new entry in the folder.
 * A reader sees no more than the size the file had when it was opened. Anything that is not a
 * regular file is refused, and so is another user's link in a sticky folder everyone may write.
 * FileSizeLimit scopes make writes fail part way, and geteuid decides which ownership and
 * permission cases run.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "FileOps.h"
#include "SysUtils.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Returns the error code that ReplaceFileContents gives, and the tests expect 0 on success.
int replace(const std::string& path, const std::string& bytes)
{
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

// On failure this records a non-fatal gtest failure and returns the zeroed struct, so the test
// carries on and its field checks compare against zeros.
struct stat statOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "no " << path;
    }
    return st;
}

} // namespace

TEST(ReplaceFileContents, NewContentKeepsModeOwnerAndLinks)
{
    ScratchDir dir;
    const std::string file = dir.file("photo.jpg");
    writeFile(file, "old");
    ::chmod(file.c_str(), 0640);
    // Only the superuser can chown to arbitrary ids like 4321/4322, so the owner checks run only
    // then.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
    }
    // The relative target "photo.jpg" resolves against the link's own folder, so the link points
    // at the file beside it.
    ASSERT_EQ(::symlink("photo.jpg", dir.file("link.jpg").c_str()), 0);

    ASSERT_EQ(replace(file, "new content"), 0);
    EXPECT_EQ(readFile(file), "new content");
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    if (superuser) {
        EXPECT_EQ(statOf(file).st_uid, 4321u);
        EXPECT_EQ(statOf(file).st_gid, 4322u);
    }

    // Through the link the file it points at is replaced; the link stays.
    ASSERT_EQ(replace(dir.file("link.jpg"), "via link"), 0);
    // lstat is used rather than stat so the link itself is examined, not the file it points to.
    struct stat link {};
    ASSERT_EQ(::lstat(dir.file("link.jpg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(readFile(file), "via link");
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);

    // A file that did not exist is made with the usual permissions.
    ASSERT_EQ(replace(dir.file("new.ini"), ""), 0);
    EXPECT_EQ(readFile(dir.file("new.ini")), "");
    // Exactly three entries means the replacement left no temporary file beside its target.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"link.jpg", "new.ini", "photo.jpg"}));
}

// Describes one way to make a replacement fail, together with the errno that ReplaceFileContents
// must return.
struct FailureCase {
    const char* what;
    bool needsOrdinaryUser;  // permissions do not stop the superuser
    // Prepares the folder and returns the path to write.
    std::function<std::string(const ScratchDir&)> prepare;
    int error;
};

TEST(ReplaceFileContents, FailureLeavesTheOldFileWholeAndNothingBeside)
{
    // At 256 KiB the data is four times the 64 KiB limit set below, so the write in the first case
    // stops part way.
    const std::string big(256 * 1024, 'n');
    const FailureCase cases[] = {
        {"write stops half way", false, [](const ScratchDir& d) { return d.file("photo.jpg"); }, EFBIG},
        {"folder is a plain file", false,
         [](const ScratchDir& d) {
             writeFile(d.file("plain"), "x");
             return d.file("plain/photo.jpg");
         },
         ENOTDIR},
        {"target is a folder", false,
         [](const ScratchDir& d) {
             ::mkdir(d.file("sub").c_str(), 0755);
             return d.file("sub");
         },
         EISDIR},
        {"read-only folder", true,
         [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 0555);
             return d.file("photo.jpg");
         },
         EACCES},
        {"read-only file", true,
         [](const ScratchDir& d) {
             ::chmod(d.file("photo.jpg").c_str(), 0444);
             return d.file("photo.jpg");
         },
         EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Permission bits do not stop the superuser, so the read-only cases would succeed there
        // and are skipped.
        if (c.needsOrdinaryUser && ::geteuid() == 0)
            continue;
        ScratchDir dir;
        writeFile(dir.file("photo.jpg"), "the user's photo");
        const std::string target = c.prepare(dir);
        // The snapshot is taken after prepare, so "plain" or "sub" count as already present and
        // only new leftovers show up.
        const std::vector<std::string> before = folderEntries(dir.path());
        int error = 0;
        {
            // The limit holds only for the replace call; leaving the scope lifts it before the
            // checks.
            const FileSizeLimit limit(64 * 1024);
            error = replace(target, big);
        }
        ::chmod(dir.path().c_str(), 0755);
        // strerror prints a readable message when the codes differ.
        EXPECT_EQ(error, c.error) << std::strerror(error);
        EXPECT_EQ(readFile(dir.file("photo.jpg")), "the user's photo");
        EXPECT_EQ(folderEntries(dir.path()), before);
    }
}

TEST(WriteWholeFile, NewFileIsRemovedWhenWritingFails)
{
    ScratchDir dir;
    const std::string file = dir.file("page.html");
    const std::string text(4096, 'p');
    ASSERT_EQ(WriteWholeFile(file, text.data(), text.size()), 0);
    EXPECT_EQ(readFile(file), text);
    // An existing file is replaced as a whole.
    const std::string big(256 * 1024, 'b');
    {
        const FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(WriteWholeFile(file, big.data(), big.size()), EFBIG);
        // The file did not exist before, so the check below shows that the failed write removed
        // what it had begun.
        EXPECT_EQ(WriteWholeFile(dir.file("new.html"), big.data(), big.size()), EFBIG);
    }
    EXPECT_EQ(readFile(file), text);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"page.html"}));
}

TEST(TReadOnlyFile, ReadsTheFileAsLargeAsItWasWhenOpened)
{
    ScratchDir dir;
    const std::string file = dir.file("photo.jpg");
    writeFile(file, "abcdef");
    // The size is fixed at 6 here, when the file is opened.
    const TReadOnlyFile opened(file);
    EXPECT_EQ(opened.Size(), 6u);
    // A writer that goes on appending cannot keep the reader going.
    writeFile(file, "abcdef" + std::string(100000, 'x'));
    // Although SIZE_MAX asks for everything and the file has since grown, only the 6 bytes seen at
    // opening come back.
    std::vector<uint8_t> bytes = opened.ReadPrefix(SIZE_MAX);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
    char buf[16];
    // At offset 4, only 6 - 4 = 2 bytes lie within the size at opening, though buf holds 16.
    EXPECT_EQ(opened.ReadAt(4, buf, sizeof buf), 2u);
    EXPECT_EQ(opened.ReadAt(6, buf, sizeof buf), 0u);
    // One that shrank gives what is left.
    ASSERT_EQ(::truncate(file.c_str(), 2), 0);
    bytes = opened.ReadPrefix(4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab");
}

TEST(CopyFileContents, CopiesOnlyRegularFiles)
{
    ScratchDir dir;
    const std::string file = dir.file("a.jpg");
    const std::string bytes(200000, 'a');
    writeFile(file, bytes);
    // With true, an existing destination is refused, as the second call shows.
    ASSERT_TRUE(CopyFileContents(file, dir.file("b.jpg"), true));
    EXPECT_EQ(readFile(dir.file("b.jpg")), bytes);
    EXPECT_FALSE(CopyFileContents(file, dir.file("b.jpg"), true)) << "it exists";
    EXPECT_FALSE(CopyFileContents(dir.path(), dir.file("c.jpg"), false));
    for (const NotAFile& entry : makeNotFiles(dir.path()))
        EXPECT_FALSE(CopyFileContents(entry.Path, dir.file("c.jpg"), false)) << entry.Path;
    // None of the failed copies may leave c.jpg behind.
    EXPECT_FALSE(fileExists(dir.file("c.jpg")));
}

TEST(ReplaceFileContents, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    ScratchDir dir;
    const std::string source = dir.file("a.jpg");
    writeFile(source, "picture");
    const std::string text = "[Image]\r\nSize=800\r\n";
    // Each entry is of a kind other than a regular file and carries the text FileErrorReason
    // should give for it; the names are collected to check the folder at the end.
    const std::vector<NotAFile> entries = makeNotFilesToWrite(dir.path(), ".vas");
    std::vector<std::string> names = {"a.jpg"};
    for (const NotAFile& entry : entries) {
        names.push_back(ExtractFileName(entry.Path));
        SCOPED_TRACE(entry.Path);
        // A reader at the other end of the pipe: a write that goes ahead
        // lands in it instead of waiting for ever.
        const mode_t kind = statOf(entry.Path).st_mode & S_IFMT;
        const bool pipe = S_ISFIFO(kind);
        // O_NONBLOCK lets the read end open without a writer. With a reader present, a writer's
        // open would not block, so the refusal must come from checking the kind.
        const int reader = pipe ? ::open(entry.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        EXPECT_EQ(ReplaceFileContents(entry.Path, text.data(), text.size()), kNotRegularFile);
        EXPECT_EQ(WriteWholeFile(entry.Path, text.data(), text.size()), kNotRegularFile);
        EXPECT_EQ(FileErrorReason(entry.Path, kNotRegularFile), entry.Text);
        EXPECT_FALSE(CopyFileContents(source, entry.Path, false));
        if (reader >= 0) {
            char buf[64];
            // With nothing written, read returns 0 or -1 on the empty non-blocking pipe.
            EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "bytes were written into it";
            ::close(reader);
        }
        struct stat after {};
        ASSERT_EQ(::lstat(entry.Path.c_str(), &after), 0);
        // The same kind afterwards shows that no regular file was renamed over the entry.
        EXPECT_EQ(after.st_mode & S_IFMT, kind) << "something else took its place";
    }
    // For an ordinary errno, FileErrorReason gives the plain strerror text.
    EXPECT_EQ(FileErrorReason(source, ENOENT), std::strerror(ENOENT));
    EXPECT_EQ(folderEntries(dir.path()), names);
}

TEST(ReplaceFileContents, AnotherUsersLinkInASharedStickyFolderIsNotFollowed)
{
    // lchown to a uid other than one's own needs the superuser.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a link to another user";
    struct LinkCase {
        const char* what;
        mode_t folderMode;
        bool followed;
    };
    // Only a sticky folder that everyone may write refuses to follow the link. A folder that is
    // not sticky, or one only its owner may write, follows it.
    const LinkCase cases[] = {
        {"sticky folder everyone may write", 01777, false},
        {"folder everyone may write, not sticky", 0777, true},
        {"sticky folder only its owner may write", 01755, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir home;
        ScratchDir shared;
        const std::string mine = home.file("project.vas");
        writeFile(mine, "the user's project");
        const std::string link = shared.file("album.vas");
        ASSERT_EQ(::symlink(mine.c_str(), link.c_str()), 0);
        // The link is owned by 4321, which is not the caller who runs as the superuser.
        ASSERT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
        ASSERT_EQ(::chmod(shared.path().c_str(), c.folderMode), 0);
        const std::string text = "written";
        const std::string source = home.file("a.jpg");
        writeFile(source, "picture");

        const int error = ReplaceFileContents(link, text.data(), text.size());
        const int whole = WriteWholeFile(link, text.data(), text.size());
        // The copy runs last, so when the link is followed the target ends up holding the source's
        // "picture".
        if (c.followed) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(whole, 0);
            EXPECT_TRUE(CopyFileContents(source, link, false));
            EXPECT_EQ(readFile(mine), "picture");
        } else {
            EXPECT_EQ(error, EACCES);
            EXPECT_EQ(whole, EACCES);
            EXPECT_FALSE(CopyFileContents(source, link, false));
            EXPECT_EQ(readFile(mine), "the user's project");
        }
        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        ::chmod(shared.path().c_str(), 0755);
    }
}
