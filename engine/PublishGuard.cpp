/*
 * Decides whether a publish run would touch one of the project's pictures, comparing files mostly
 * by device and inode. PictureTouchedByPublish first indexes every picture that stat can reach by
 * its TFileId. It then checks, in order, the folder clearing, each picture's image and thumbnail
 * targets, the numbered names renaming gives them, and the generated pages. The first hit returns
 * a filled-in message and skips the later checks. liesInFolder combines lexical, resolved and
 * identity comparisons, so a picture reached through another spelling or link of the album folder
 * is still caught.
 */
#include "PublishGuard.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "GalleryPages.h"
#include "PathUtils.h"
#include "PrjConst.h"
#include "SysUtils.h"
#include "uResThrd.h"

namespace {

struct TFileId {
    dev_t dev;
    ino_t ino;
    // Orders by device, then inode, so TFileId can key the std::map; equality needs both to match.
    bool operator<(const TFileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    bool operator==(const TFileId& o) const { return dev == o.dev && ino == o.ino; }
};

std::optional<TFileId> idOf(const std::string& path)
{
    struct stat st {};
    // An empty path or one stat cannot reach has no identity, so a target not yet written never
    // matches a picture. stat follows symbolic links, so a link and its target share an id.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return TFileId{st.st_dev, st.st_ino};
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lexicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If absolute fails, the path is compared as given; lexically_normal folds "." and ".."
    // without touching the disk, so /a/b/../c gives /a/c.
    return error ? path : absolute.lexically_normal().string();
}

std::string resolvedPath(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    // realpath hands back a malloc'd buffer that the unique_ptr frees; an empty string stands for
    // a path that does not resolve.
    return real ? std::string(real.get()) : std::string();
}

// True when path is folder or lies anywhere below it.
bool isWithin(std::string path, std::string folder)
{
    // Trailing slashes go but a lone "/" stays. Folder "/site/" becomes "/site", whose prefix
    // "/site/" matches "/site/images/a.jpg"; the added "/" keeps "/site2/a.jpg" from counting as
    // inside.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (path.empty() || folder.empty())
        return false;
    return path == folder || path.rfind(folder == "/" ? folder : folder + "/", 0) == 0;
}

// True when clearing the folder would take the picture with it: the path as
// listed, the resolved path, or any folder above the resolved picture being
// the album folder itself (a second mount of it, say).
bool liesInFolder(const std::string& picture, const std::string& folder, const TFileId& folderId)
{
    if (isWithin(lexicalPath(picture), lexicalPath(folder)))
        return true;
    const std::string real = resolvedPath(picture);
    if (real.empty())
        return false;
    if (isWithin(real, resolvedPath(folder)))
        return true;
    // Walks from the resolved picture up the tree; at "/" has_relative_path is false, so the loop
    // stops there. A nullopt id never equals folderId.
    for (std::filesystem::path p = std::filesystem::path(real); p.has_relative_path(); p = p.parent_path())
        if (idOf(p.string()) == folderId)
            return true;
    return false;
}

// The text with %1, %2, ... replaced by the arguments, in one pass, so that
// an argument holding "%2" stays as it is.
std::string fillIn(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only %1 to %9 are placeholders; %0, a trailing % or an index beyond args is copied
        // literally. "%1 in %2" with {"a", "%2"} gives "a in %2", since inserted text is not
        // rescanned.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = size_t(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string numberedName(size_t index, const std::string& publishedName)
{
    // Index 7 with "x.jpg" gives pic_0007.jpg; the extension comes from the second argument.
    return Format("pic_%.4d", int(index)) + ExtractFileExt(publishedName);
}

} // namespace

std::string PictureTouchedByPublish(const TFileList& pictures, const std::vector<std::string>& publishedNames,
                                    const TVAProperties& properties, bool renameFiles, bool clearFolder)
{
    const bool resizeImages = properties.ResizeImages;
    const std::string folder = WithSlash(properties.TargetFolder);
    // Pictures stat cannot reach get no entry and are never reported. For hard links sharing an
    // id, emplace keeps the first, so the earliest picture in list order is named.
    std::map<TFileId, size_t> pictureAt;
    for (size_t i = 0; i < pictures.size(); ++i)
        if (const auto id = idOf(pictures[i]))
            pictureAt.emplace(*id, i);

    if (clearFolder) {
        struct stat st {};
        // The folder entry must exist by lstat, while its identity follows links; a picture whose
        // own entry lstat cannot find is skipped.
        if (::lstat(folder.c_str(), &st) == 0)
            if (const auto folderId = idOf(folder)) {
                for (const std::string& picture : pictures) {
                    struct stat pst {};
                    if (::lstat(picture.c_str(), &pst) == 0 && liesInFolder(picture, folder, *folderId))
                        return fillIn(SPictureInClearedAlbum(), {picture, folder});
                }
            }
    }

    // The project picture that a file the run writes or renames is, if any.
    const auto pictureIn = [&](const std::string& target) -> std::optional<size_t> {
        const auto id = idOf(target);
        if (!id)
            return std::nullopt;
        const auto it = pictureAt.find(*id);
        return it == pictureAt.end() ? std::nullopt : std::optional<size_t>(it->second);
    };
    const std::string images = folder + "images/";
    const std::string thumbnails = folder + "thumbnails/";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string& name = publishedNames.at(i);
        if (const auto k = pictureIn(images + name)) {
            // With resizing off a JPEG is copied, and not onto itself; every
            // other picture is written.
            const bool copiedOntoItself = !resizeImages && idOf(pictures[i]) == idOf(images + name)
                                          && isRegularFile(pictures[i]) && PublishedByCopy(pictures[i]);
            if (!copiedOntoItself)
                return fillIn(SPictureOverwrittenByImage(), {pictures[*k], images + name});
            if (renameFiles)
                return fillIn(SPictureRenamed(), {pictures[*k], images + numberedName(i, name)});
        }
        if (const auto k = pictureIn(thumbnails + name))
            return fillIn(SPictureOverwrittenByThumbnail(), {pictures[*k], thumbnails + name});
        // Without renaming no numbered names are created, so only the pages remain to check.
        if (!renameFiles)
            continue;
        // Images keep their published extension when numbered, while thumbnails are always
        // numbered with ".jpg".
        for (const std::string& target : {images + numberedName(i, name), thumbnails + numberedName(i, ".jpg")})
            if (const auto k = pictureIn(target))
                return fillIn(SPictureOverwrittenByRenaming(), {pictures[*k], target});
    }

    // The pages, named from the names the pictures have when the pages are
    // written: after renaming, the numbered ones.
    std::vector<std::string> pageSources;
    pageSources.reserve(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        pageSources.push_back(renameFiles ? numberedName(i, publishedNames.at(i)) : publishedNames.at(i));
    const int32_t indexPages = IndexPageCount(int64_t(pictures.size()), properties.Rows, properties.Cols);
    std::vector<std::string> pages;
    for (int32_t k = 0; k < indexPages; ++k)
        pages.push_back(IndexPageName(k));
    // Picture page names are asked for only when there is at least one index page.
    if (indexPages > 0)
        for (std::string& page : ImagePageNames(pageSources, indexPages))
            pages.push_back(std::move(page));
    for (const std::string& page : pages)
        if (const auto k = pictureIn(folder + page))
            return fillIn(SPictureOverwrittenByPage(), {pictures[*k], folder + page});
    // Empty tells Start that nothing of the project is touched.
    return std::string();
}
