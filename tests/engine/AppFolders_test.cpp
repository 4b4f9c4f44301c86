#include <gtest/gtest.h>

#include <QDir>

#include "AppFolders.h"
#include "SysUtils.h"
#include "TestSupport.h"

using testsupport::ScratchDir;

namespace {

// Points the user's home, config home and documents folder into a scratch
// folder for the life of the object.
class FakeHome {
public:
    explicit FakeHome(bool withDocuments)
    {
        saved_ = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("TMPDIR")};
        qputenv("HOME", QByteArray::fromStdString(dir.path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
        qputenv("TMPDIR", QByteArray::fromStdString(dir.file("tmp")));
        if (withDocuments)
            QDir().mkpath(QString::fromStdString(dir.file("Documents")));
    }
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
    std::vector<QByteArray> saved_;
};

} // namespace

TEST(AppFolders, SettingsAlbumsAndTemporaryFolders)
{
    FakeHome home(true);
    std::string settings, albums, temp;
    InitAppFolders(settings, albums, temp);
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
    EXPECT_EQ(albums, settings + "My Photo Albums/");
}

TEST(AppFolders, ProjectDefaults)
{
    TVAProperties p;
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

TEST(AppFolders, AlbumTempFolder)
{
    const std::string saved = TempFolder;
    TempFolder = "/var/tmp";
    EXPECT_EQ(GetAlbumTempFolder(), "/var/tmp/album/");
    TempFolder = "/var/tmp/";
    EXPECT_EQ(GetAlbumTempFolder(), "/var/tmp/album/");
    TempFolder = saved;
}
