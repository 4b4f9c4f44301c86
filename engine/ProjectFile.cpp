/*
 * Maps the project settings to the keys of a store that the caller loads and saves, and reads and
 * writes the numbered picture list of "Files". It also names the unnamed project and checks the
 * settings before a save. Nothing here loads or saves the store itself.
 */
#include "ProjectFile.h"

#include "AppFolders.h"
#include "ElIniFile.h"
#include "PrjConst.h"
#include "SysUtils.h"

namespace {

constexpr const char* kFiles = "Files";

} // namespace

bool IsUnnamedProject(const std::string& path)
{
    return ExtractFileName(path) == kUnnamedProject;
}

std::string UnnamedProjectPath()
{
    return SettingsFolder + kUnnamedProject;
}

std::string ProjectCaption(const std::string& path)
{
    return "Vantelo Ridud Udoruv - " + ExtractFileName(path);
}

void ReadProjectProperties(const TElIniFile& store, TVAProperties& p)
{
    p.TargetFolder = store.ReadString("General", "TargetFolder", "");
    p.UseWidth = store.ReadBool("Album", "UseWidth", true);
    p.UseHeight = store.ReadBool("Album", "UseHeight", true);
    p.ThumbSize = store.ReadInteger("Thumbnails", "Size", 120);
    p.ResizeImages = store.ReadBool("Image", "Resize", true);
    p.SmartResize = store.ReadBool("Album", "Big", true);
    p.ImageSize = store.ReadInteger("Image", "Size", 800);
    p.StyleName = store.ReadString("Style", "Name", "default");
    p.Rows = store.ReadInteger("Index", "Row", 4);
    p.Cols = store.ReadInteger("Index", "Col", 4);
    p.GalleryTitle = store.ReadString("Gallery", "Title", "NoTitle");
    p.GalleryName = store.ReadString("Gallery", "Name", "NoName");
    p.Charset = store.ReadString("Encoding", "Code", "iso-8859-1");
}

void WriteProjectProperties(TElIniFile& store, const TVAProperties& p)
{
    store.WriteString("General", "TargetFolder", p.TargetFolder);
    store.WriteInteger("Thumbnails", "Size", p.ThumbSize);
    store.WriteBool("Image", "Resize", p.ResizeImages);
    store.WriteBool("Album", "Big", p.SmartResize);
    store.WriteInteger("Image", "Size", p.ImageSize);
    store.WriteString("Style", "Name", p.StyleName);
    store.WriteInteger("Index", "Row", p.Rows);
    store.WriteInteger("Index", "Col", p.Cols);
    store.WriteString("Gallery", "Title", p.GalleryTitle);
    store.WriteString("Gallery", "Name", p.GalleryName);
}

TFileList ReadProjectFiles(const TElIniFile& store)
{
    TFileList files;
    // The list stops at the first missing number, so with "0", "1" and "3" only two paths come
    // back. The found flag tells a missing value from an empty one, so an empty "2" still counts.
    for (int n = 0;; ++n) {
        bool found = false;
        std::string path = store.ReadString(kFiles, std::to_string(n), "", &found);
        if (!found)
            break;
        files.push_back(std::move(path));
    }
    return files;
}

void WriteProjectFiles(TElIniFile& store, const TFileList& files)
{
    // This first pass only checks the values, so a path the store refuses throws before ClearKey
    // has emptied the section.
    for (size_t i = 0; i < files.size(); ++i)
        TElIniFile::CheckWrite(kFiles, std::to_string(i), Trim(files[i]));
    // Clearing first drops the entries of a longer earlier list: five old entries and three new
    // ones leave no "3" or "4".
    store.ClearKey(kFiles);
    for (size_t i = 0; i < files.size(); ++i)
        store.WriteString(kFiles, std::to_string(i), Trim(files[i]));
}

bool ProjectFileKeepsPath(const std::string& path)
{
    // The list is written trimmed, so a path such as " a.jpg" would come back changed and is
    // refused here.
    return TElIniFile::CanKeepValue(path) && Trim(path) == path;
}

bool ValidateProject(const TVAProperties& p)
{
    // An empty folder fails inside the folder creation with its own text.
    if (!ForceDirectories(Trim(p.TargetFolder)))
        throw Exception(SCannotCreateAlbumFolder());
    if (Trim(p.StyleName).empty())
        throw Exception(SGalleryStyleAbsent());
    if (Trim(p.GalleryTitle).empty())
        throw Exception(SGalleryHeaderAbsent());
    if (Trim(p.GalleryName).empty())
        throw Exception(SGalleryNameAbsent());
    // The checks run in this order and stop at the first failure, so a zero or negative row count
    // is reported before the columns are looked at.
    if (p.Rows < 1)
        throw Exception(SEnterRows());
    if (p.Cols < 1)
        throw Exception(SEnterColumns());
    return true;
}
