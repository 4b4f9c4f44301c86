#pragma once
// The records that carry album data between the main window, the resize
// workers and page generation. Plain value types: assigning copies.

#include <cstdint>
#include <string>
#include <vector>

// The settings of the open album project.
struct TVAProperties {
    std::string TargetFolder;  // the album folder, as the user entered it
    bool UseWidth = false;
    bool UseHeight = false;
    bool SmartResize = false;
    int32_t ThumbSize = 0;
    bool ResizeImages = false;
    int32_t ImageSize = 0;
    std::string StyleName;
    std::string GalleryTitle;
    std::string GalleryName;
    int32_t Rows = 0;
    int32_t Cols = 0;
    std::string Charset;  // the page encoding code, such as "utf-8"
};

// The working picture list: full paths in view order.
using TFileList = std::vector<std::string>;

// One resize worker's job.
struct TThreadProp {
    // TargetFolder (with a trailing "/"), UseWidth, UseHeight, SmartResize,
    // ThumbSize, ResizeImages and ImageSize; the rest stays empty.
    TVAProperties AlbumSettings;
    const TFileList* FileList = nullptr;  // shared, not owned
    // The run's published names, by picture of FileList (PublishedNames).
    std::vector<std::string> PublishedNames;
    std::string ImagesSubfolder;
    std::string ThumbnailsSubfolder;
    int32_t FirstIndex = 0;
    int32_t LastIndex = -1;  // below FirstIndex: an empty slice
};

// Cached facts of one published picture or thumbnail.
struct TtmpInfo {
    int32_t InfoWidth = 0;
    int32_t InfoHeight = 0;
    int32_t InfoIndex = -1;  // -1: nothing held
    // The IPTC name and first keyword as page text, escaped for HTML.
    std::string InfoTitle;
    std::string InfoKeyword;
};
