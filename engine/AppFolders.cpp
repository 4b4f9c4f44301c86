#include "AppFolders.h"

#include <cstdlib>

#include "PathUtils.h"
#include "SysInfo.h"
#include "SysUtils.h"

std::string SettingsFolder;
std::string AlbumsFolder;
std::string TempFolder;
std::string ProgramFolder;
std::string CurrentProjectPath;

std::string GetTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp)
        return tmp;
    return "/tmp";
}

void InitAppFolders(std::string& settingsFolder, std::string& albumsFolder, std::string& tempFolder)
{
    std::string folder;
    GetSpecialFolder(CSIDL_APPDATA, folder);
    settingsFolder = WithSlash(folder);
    settingsFolder = WithSlash(settingsFolder + "ZizudivOzad/Album/");
    try {
        ForceDirectories(settingsFolder);
    } catch (const Exception&) {
        // Reported where the folder is used.
    }

    GetSpecialFolder(CSIDL_PERSONAL, folder);
    // Without a documents folder the albums go under the settings folder.
    if (folder.empty())
        albumsFolder = settingsFolder + "My Photo Albums/";
    else
        albumsFolder = WithSlash(folder) + "My Photo Albums/";

    tempFolder = WithSlash(GetTempFolder());
}

void SetProjectDefaults(TVAProperties& p, const std::string& albumsFolder)
{
    p.TargetFolder = albumsFolder;
    p.ThumbSize = 120;
    p.UseWidth = true;
    p.UseHeight = false;
    p.ResizeImages = true;
    p.SmartResize = true;
    p.ImageSize = 800;
    p.StyleName = "default";
    p.Rows = 4;
    p.Cols = 4;
    p.GalleryTitle = "NoTitle";
    p.GalleryName = "NoName";
    p.Charset = "iso-8859-1";
}

std::string GetAlbumTempFolder()
{
    std::string folder = TempFolder;
    AddSlashIfNotBlank(folder);
    return folder + "album/";
}
