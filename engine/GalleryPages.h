#pragma once
// Page generation, the last stage of a publish run: unpacks the project's
// style and writes into the album folder the index pages (grids of
// thumbnail cells) and one page per picture, each expanded from the
// style's templates in two passes.

#include <cstdint>
#include <string>
#include <vector>

#include "PageProducer.h"
#include "StylePackage.h"
#include "VATypes.h"

// The link form of a relative path ("/" between folders): "*", "#", "%",
// "<", ">", "+", space, "[", "]", the quotes, "&", "?", ":", "`", "\",
// bytes below 0x20 and from 0x7F on are percent-encoded with upper-case
// digits. What is left can stand in a quoted attribute as it is and names
// the file itself: no quote ends the attribute, no "?" or "#" starts a
// query or a fragment, no ":" makes the name a scheme and no backslash,
// a letter of a file name here, is read as a folder separator.
std::string MakeUrlPath(const std::string& relativePath);

// "%12.2f Kb" of a size in kilobytes, with the user's decimal separator.
std::string FormatSizeKb(double kilobytes);

// The file name of index page k (from 0): "index.html", then
// "index1.html", "index2.html", ...
std::string IndexPageName(int32_t pageNo);

// The number of index pages of a gallery of count pictures with rows x
// cols cells a page; 0 without pictures or without cells (no page is
// written then).
int32_t IndexPageCount(int64_t count, int32_t rows, int32_t cols);

// The page of each picture, by picture, given the names the pictures are
// published under (the pages link to them): the name with ".html" for its
// extension (StripFileExt), unless that names one of the gallery's
// indexPages index pages or an earlier picture's page; then the name with
// "_" and a number added (DistinctNames). Page generation names the pages
// by it, and so does the check of what a run would write over.
std::vector<std::string> ImagePageNames(const std::vector<std::string>& publishedNames, int32_t indexPages);

class TGalleryPages {
public:
    // files is the run's working list: full paths of the published pictures
    // in view order. WriteGalleryPages points it at the thumbnails and
    // leaves it so. publishedNames, by picture, are the names the run wrote
    // the pictures and thumbnails under; left empty, they are the list's
    // PublishedNames.
    TGalleryPages(const TVAProperties& properties, TFileList& files,
                  std::vector<std::string> publishedNames = {});

    // Writes every page. Errors stop it where they happen and propagate;
    // pages saved before stay, the index page being written is not saved.
    void WriteGalleryPages();
    // The album folder with a trailing "/", set by WriteGalleryPages.
    const std::string& OutFolder() const { return FOutFolder; }

    // Names and links of picture i and index page k.
    std::string GetIndexPageName(int32_t pageNo) const;
    int32_t GetPageOfImage(int32_t imageNo) const;
    std::string GetListFileName(int32_t imageNo) const;
    // Wraps: picture -1 is the last one, picture count the first. The
    // picture's name with ".html" for its extension, unless that names
    // another page of the run: then, set by WriteGalleryPages, the name with
    // "_" and the first number from 2 on that names no other page.
    std::string GetImagePageName(int32_t imageNo) const;
    // "thumbnails/" or "images/" + the name in its link form (MakeUrlPath).
    std::string GetThumbnailRef(int32_t imageNo) const;
    std::string GetImageRef(int32_t imageNo) const;
    std::string GetImageInfoRef(int32_t imageNo) const;
    // Size of the published picture; raises EOSError when it cannot be read.
    double GetImageSizeKb(int32_t imageNo) const;

    // A text from the project or a picture, converted for the page charset.
    std::string EncodeForPage(const std::string& text) const;
    static std::string GetCreditText();
    static std::string GetCreditTextSmall();

private:
    int32_t Count() const { return int32_t(FFiles.size()); }
    int64_t PageSize() const { return int64_t(FProperties.Rows) * FProperties.Cols; }

    void GetPageImageRange(int32_t pageNo, int64_t& first, int64_t& last) const;
    void GetPageNeighbourLinks(int32_t pageNo, std::string& prev, std::string& next) const;
    void WriteIndexPage();
    void WriteNextIndexPage();
    void WriteImagePage();
    std::string PlaceCells();
    std::string EncodingMeta() const;
    void AssignImagePageNames();
    // The tags index and picture pages share: the small credit, the title,
    // the encoding and the gallery name. False for any other tag.
    bool GalleryHeadTag(const std::string& tag, std::string& replaceText) const;

    // The five OnHTMLTag handlers, one per producer.
    void ppIndexHTMLTag(const std::string& tag, std::string& replaceText);
    void ppNavHTMLTag(const std::string& tag, std::string& replaceText);
    void ppSmalImageHTMLTag(const std::string& tag, std::string& replaceText);
    void ppImageHTMLTag(const std::string& tag, std::string& replaceText);
    void ppImgNavHTMLTag(const std::string& tag, std::string& replaceText);

    // Facts of the published thumbnail and picture, read once per page and
    // tried again after a failed read. The texts are page text: escaped,
    // not yet converted for the charset.
    bool LoadThumbnailInfo(int32_t imageNo);
    bool LoadImageInfo(int32_t imageNo);
    int32_t GetThumbnailWidth(int32_t imageNo);
    int32_t GetThumbnailHeight(int32_t imageNo);
    std::string GetThumbnailTitle(int32_t imageNo);
    int32_t GetImageWidth(int32_t imageNo);
    int32_t GetImageHeight(int32_t imageNo);
    std::string GetImageTitle(int32_t imageNo);
    std::string GetImageKeywords(int32_t imageNo);

    const TVAProperties FProperties;
    TFileList& FFiles;
    std::vector<std::string> FPublishedNames;
    TPageProducers FProducers;

    std::string FOutFolder;
    std::string FIndexLines;  // the index page being written, as CR LF lines
    std::string FImageLines;  // the picture page being written, as CR LF lines
    int32_t FCurImage = 0;
    int32_t FPageIndex = 0;
    int32_t FPageCount = 0;
    int64_t FFirstImg = 0;
    int64_t FLastImg = 0;
    std::string FPrevPage;
    std::string FNextPage;
    std::string FIndexNav;
    std::string FImageNav;
    std::vector<std::string> FImagePageNames;  // by picture, once pages are counted
    TtmpInfo FThumbInfo;
    TtmpInfo FImageInfo;
};
