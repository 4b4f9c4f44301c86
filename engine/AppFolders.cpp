#include "AppFolders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileOps.h"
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

namespace {

// The temporary album folder this process made, deleted again at the
// latest when the process ends normally.
class TAlbumTempFolder {
public:
    ~TAlbumTempFolder() { Delete(); }

    std::string Get()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::string base = TempFolder;
        if (Trim(base).empty())
            base = GetTempFolder();
        base = WithSlash(base);
        // A folder made under another temporary folder goes, and a new one
        // is made; one that is no longer ours as made is left alone.
        if (!made_.empty() && base != base_) {
            if (StillOurs())
                DeleteTreeForced(made_);
            made_.clear();
        }
        if (!made_.empty() && !StillOurs())
            made_.clear();
        if (made_.empty()) {
            made_ = Make(base);
            base_ = base;
            maker_ = ::getpid();
        }
        return made_;
    }

    void Delete()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!made_.empty() && StillOurs())
            DeleteTreeForced(made_);
        made_.clear();
    }

private:
    // A real folder (not a link), owned by this user and closed to others,
    // as mkdtemp made it in this very process (a forked child that ends
    // leaves its parent's folder alone).
    bool StillOurs() const
    {
        struct stat st {};
        return maker_ == ::getpid() && ::lstat(made_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
               && (st.st_mode & 077) == 0;
    }

    static std::string Make(const std::string& base)
    {
        ForceDirectories(base);
        std::string pattern = base + "album-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkdtemp makes the folder with mode 0700 under a name that did not
        // exist, never reusing an entry that does.
        if (!::mkdtemp(name.data())) {
            const int error = errno;
            throw EInOutError("Unable to create directory \"" + pattern + "\". " + SysErrorMessage(error));
        }
        return WithSlash(std::string(name.data()));
    }

    std::mutex mutex_;
    std::string base_;
    std::string made_;
    pid_t maker_ = 0;
};

TAlbumTempFolder& AlbumTempFolder()
{
    static TAlbumTempFolder folder;
    return folder;
}

} // namespace

std::string GetAlbumTempFolder() { return AlbumTempFolder().Get(); }

void DeleteAlbumTempFolder() { AlbumTempFolder().Delete(); }
