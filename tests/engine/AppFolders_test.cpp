/*
 * Checks where InitAppFolders puts the settings, album and temporary folders once HOME,
 * XDG_CONFIG_HOME and TMPDIR point into a scratch folder. It also checks which defaults
 * SetProjectDefaults gives a TVAProperties, and how GetAlbumTempFolder and DeleteAlbumTempFolder
 * make and remove a private folder under TempFolder. FakeHome changes the environment in its
 * constructor and restores it in its destructor, so each test builds one before calling the code
 * under test. The temporary-folder tests also save and restore the global TempFolder, which
 * GetAlbumTempFolder reads.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include "AppFolders.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

// Points the user's home, config home and documents folder into a scratch
// folder for the life of the object.
class FakeHome {
public:
    // The three variables are saved before being overwritten so the destructor can put them back;
    // a Documents folder is made only on request, and its presence decides where albums go.
    explicit FakeHome(bool withDocuments)
    {
        saved_ = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("TMPDIR")};
        qputenv("HOME", QByteArray::fromStdString(dir.path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
        qputenv("TMPDIR", QByteArray::fromStdString(dir.file("tmp")));
        if (withDocuments)
            QDir().mkpath(QString::fromStdString(dir.file("Documents")));
    }
    // An unset TMPDIR reads back as empty, so an empty saved value unsets it again instead of
    // leaving it set to nothing.
    ~FakeHome()
    {
        qputenv("HOME", saved_[0]);
        qputenv("XDG_CONFIG_HOME", saved_[1]);
        if (saved_[2].isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_[2]);
    }
    ScratchDir dir;

private:
    // Saved values, in the order HOME, XDG_CONFIG_HOME, TMPDIR, as the destructor indexes them.
    std::vector<QByteArray> saved_;
};

} // namespace

TEST(AppFolders, SettingsAlbumsAndTemporaryFolders)
{
    FakeHome home(true);
    std::string settings, albums, temp;
    InitAppFolders(settings, albums, temp);
    // The settings folder lies under XDG_CONFIG_HOME, ends in a slash and already exists when
    // InitAppFolders returns.
    EXPECT_EQ(settings, home.dir.file("config/ZizudivOzad/Album/"));
    EXPECT_TRUE(DirectoryExists(settings));
    EXPECT_EQ(albums, home.dir.file("Documents/My Photo Albums/"));
    EXPECT_FALSE(DirectoryExists(albums));  // not created here
    EXPECT_EQ(temp, home.dir.file("tmp/"));
}

TEST(AppFolders, AlbumsFallBackUnderSettingsWithoutDocumentsFolder)
{
    FakeHome home(false);
    std::string settings, albums, temp;
    InitAppFolders(settings, albums, temp);
    // With no Documents folder the albums folder falls back to a subfolder of the settings folder.
    EXPECT_EQ(albums, settings + "My Photo Albums/");
}

TEST(AppFolders, ProjectDefaults)
{
    TVAProperties p;
    // The albums folder passed in becomes the target folder unchanged.
    SetProjectDefaults(p, "/albums/");
    EXPECT_EQ(p.TargetFolder, "/albums/");
    EXPECT_TRUE(p.UseWidth);
    EXPECT_FALSE(p.UseHeight);
    EXPECT_TRUE(p.SmartResize);
    EXPECT_EQ(p.ThumbSize, 120);
    EXPECT_TRUE(p.ResizeImages);
    EXPECT_EQ(p.ImageSize, 800);
    EXPECT_EQ(p.StyleName, "default");
    EXPECT_EQ(p.GalleryTitle, "NoTitle");
    EXPECT_EQ(p.GalleryName, "NoName");
    EXPECT_EQ(p.Rows, 4);
    EXPECT_EQ(p.Cols, 4);
    EXPECT_EQ(p.Charset, "iso-8859-1");
}

TEST(AppFolders, TheTemporaryAlbumFolderIsPrivateAndLeavesOtherFoldersAlone)
{
    FakeHome home(true);
    const std::string saved = TempFolder;
    // Someone's own folder under the shared temporary folder, named as a
    // fixed temporary album folder would be.
    const std::string theirs = home.dir.file("tmp/album/");
    ForceDirectories(theirs);
    writeFile(theirs + "keep.txt", "theirs");

    // TempFolder is tried without a trailing slash, with one, and blank; each spelling must give
    // the same prefix under tmp.
    for (const std::string& temp : {home.dir.file("tmp"), home.dir.file("tmp/"), std::string()}) {
        TempFolder = temp;  // blank: the system temporary folder ($TMPDIR)
        const std::string folder = GetAlbumTempFolder();
        // rfind at position 0 tests only for a prefix, so the folder must be named album- plus
        // more and never the plain album folder that theirs occupies.
        ASSERT_EQ(folder.rfind(home.dir.file("tmp/album-"), 0), 0u) << folder;
        EXPECT_EQ(folder.back(), '/');
        EXPECT_EQ(GetAlbumTempFolder(), folder) << "kept until deleted";
        struct stat st {};
        // lstat rather than stat, so a link standing in the folder's place would not pass as a
        // directory.
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "other users see nothing of it";

        ForceDirectories(folder + "style/files");
        writeFile(folder + "style/files/a.css", "x");
        ::chmod((folder + "style/files/a.css").c_str(), 0400);
        DeleteAlbumTempFolder();
        EXPECT_FALSE(DirectoryExists(folder));
        EXPECT_EQ(readFile(theirs + "keep.txt"), "theirs");
        DeleteAlbumTempFolder();  // nothing left to delete
        // After a delete, a further call makes a folder that exists again.
        const std::string next = GetAlbumTempFolder();
        EXPECT_TRUE(DirectoryExists(next));
        DeleteAlbumTempFolder();
    }
    EXPECT_EQ(readFile(theirs + "keep.txt"), "theirs");
    TempFolder = saved;
}

TEST(AppFolders, AFolderTakenOverIsNotDeleted)
{
    FakeHome home(true);
    const std::string saved = TempFolder;
    TempFolder = home.dir.file("tmp");
    const std::string folder = GetAlbumTempFolder();
    // The folder is replaced by a link to another one: deleting follows
    // nothing, and a new folder of our own is made for the next use.
    const std::string other = home.dir.file("other/");
    ForceDirectories(other);
    writeFile(other + "keep.txt", "kept");
    // The fresh empty folder is removed and a symbolic link to another folder is put at the same
    // name, without its trailing slash.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    const std::string link = folder.substr(0, folder.size() - 1);
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
    DeleteAlbumTempFolder();
    // The link's target keeps its content and the link itself is still there, so deleting removed
    // neither.
    EXPECT_EQ(readFile(other + "keep.txt"), "kept");
    EXPECT_TRUE(fileExists(link + "/keep.txt"));
    const std::string next = GetAlbumTempFolder();
    // A different name shows the taken-over folder is dropped rather than handed out again.
    EXPECT_NE(next, folder);
    DeleteAlbumTempFolder();
    TempFolder = saved;
}
