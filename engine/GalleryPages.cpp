#include "GalleryPages.h"

#include "AppFolders.h"
#include "FileOps.h"
#include "ImageIO.h"
#include "PathUtils.h"
#include "PrjConst.h"
#include "PublishNames.h"
#include "SysUtils.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <set>

namespace {

// The text as a list of lines would hold it, written back with CR LF after
// every line: lines end at CR LF, a lone CR or a lone LF; a byte 0 ends the
// text.
std::string ToCrLfLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    size_t i = 0;
    const size_t n = std::min(text.size(), text.find('\0'));
    while (i < n) {
        size_t e = i;
        while (e < n && text[e] != '\r' && text[e] != '\n')
            ++e;
        out.append(text, i, e - i);
        out += "\r\n";
        i = e;
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
    }
    return out;
}

// Creates the page anew, replacing a file of that name. A page that cannot
// be written ends the run, and the user needs to know why: a full disk, a
// name too long, a folder in the way.
void SavePage(const std::string& text, const std::string& fileName)
{
    if (const int error = WriteWholeFile(fileName, text.data(), text.size()))
        throw EFCreateError(Format("Cannot create file %s", fileName.c_str()) + ". " + FileErrorReason(fileName, error));
}

void AppendPercentEncoded(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

// File names are UTF-8 and come from outside: in their link form they
// name the file whatever the page's charset and cannot leave the attribute
// they stand in.
std::string PictureRef(const std::string& folder, const std::string& name)
{
    return folder + "/" + MakeUrlPath(name);
}

} // namespace

std::string MakeUrlPath(const std::string& relativePath)
{
    std::string out;
    for (const char ch : relativePath) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '*': case '#': case '%': case '<': case '>': case '+': case ' ': case '[': case ']':
        case '"': case '\'': case '&': case '?': case ':': case '`': case '\\':
            AppendPercentEncoded(out, c);
            break;
        default:
            if (c < 0x20 || c >= 0x7F)
                AppendPercentEncoded(out, c);
            else
                out += char(c);
        }
    }
    return out;
}

std::string FormatSizeKb(double kilobytes)
{
    // Formatted apart from the C library's locale, then given the user's
    // decimal separator, as the sizes were always shown.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, kilobytes, std::chars_format::fixed, 2);
    std::string number(buf, r.ptr);
    if (number.size() < 12)
        number.insert(0, 12 - number.size(), ' ');
    const size_t dot = number.find('.');
    if (dot != std::string::npos)
        number.replace(dot, 1, QLocale().decimalPoint().toStdString());
    return number + " Kb";
}

TGalleryPages::TGalleryPages(const TVAProperties& properties, TFileList& files,
                             std::vector<std::string> publishedNames)
    : FProperties(properties), FFiles(files), FPublishedNames(std::move(publishedNames))
{
    FProducers.ppIndex.SetOnHTMLTag([this](const std::string& tag, const TTagParams&, std::string& r) {
        ppIndexHTMLTag(tag, r);
    });
    FProducers.ppSmalImage.SetOnHTMLTag([this](const std::string& tag, const TTagParams&, std::string& r) {
        ppSmalImageHTMLTag(tag, r);
    });
    FProducers.ppNav.SetOnHTMLTag([this](const std::string& tag, const TTagParams&, std::string& r) {
        ppNavHTMLTag(tag, r);
    });
    FProducers.ppImage.SetOnHTMLTag([this](const std::string& tag, const TTagParams&, std::string& r) {
        ppImageHTMLTag(tag, r);
    });
    FProducers.ppImgNav.SetOnHTMLTag([this](const std::string& tag, const TTagParams&, std::string& r) {
        ppImgNavHTMLTag(tag, r);
    });
}

void TGalleryPages::WriteGalleryPages()
{
    ForceDirectories(GetAlbumTempFolder());
    AssignTemplates(ExtractStyle(FProperties.StyleName), FProperties.TargetFolder, FProducers);
    FThumbInfo.InfoIndex = -1;
    FImageInfo.InfoIndex = -1;
    FOutFolder = FProperties.TargetFolder;
    AddSlashIfNotBlank(FOutFolder);
    if (FPublishedNames.size() == FFiles.size()) {
        for (size_t i = 0; i < FFiles.size(); ++i)
            FFiles[i] = FOutFolder + "thumbnails/" + FPublishedNames[i];
    } else {
        RedirectFileListToJpg(FFiles, FOutFolder + "thumbnails");
    }
    FIndexLines.clear();
    FImageLines.clear();
    FImagePageNames.clear();
    FCurImage = 0;
    FPageIndex = 0;
    if (Count() == 0)
        return;
    // A hand-edited project can hold any table size; an empty or negative
    // one has no page size to divide by. The wizard asks for these.
    if (FProperties.Rows < 1)
        throw Exception(SEnterRows());
    if (FProperties.Cols < 1)
        throw Exception(SEnterColumns());
    FPageCount = IndexPageCount(Count(), FProperties.Rows, FProperties.Cols);
    AssignImagePageNames();
    WriteIndexPage();
    WriteNextIndexPage();
}

void TGalleryPages::WriteNextIndexPage()
{
    // Each index page places the next pictures through its SMALIMAGE tag; a
    // template without one places none, so the pages stop at FPageCount.
    while (FCurImage < Count() && FPageIndex + 1 < FPageCount) {
        ++FPageIndex;
        WriteIndexPage();
    }
}

void TGalleryPages::WriteIndexPage()
{
    GetPageImageRange(FPageIndex, FFirstImg, FLastImg);
    GetPageNeighbourLinks(FPageIndex, FPrevPage, FNextPage);
    FIndexLines = ToCrLfLines(FProducers.ppIndex.Content());
    FIndexNav = FProducers.ppNav.Content();
    FIndexLines = ToCrLfLines(FProducers.ppNav.ContentFromPageText(FIndexLines));
    SavePage(FIndexLines, FOutFolder + GetIndexPageName(FPageIndex));
}

void TGalleryPages::WriteImagePage()
{
    FImageLines = ToCrLfLines(FProducers.ppImage.Content());
    FImageNav = FProducers.ppImgNav.Content();
    FImageLines = ToCrLfLines(FProducers.ppImgNav.ContentFromPageText(FImageLines));
    SavePage(FImageLines, FOutFolder + GetImagePageName(FCurImage));
}

std::string TGalleryPages::PlaceCells()
{
    std::string cells;
    if (FCurImage >= Count())
        return cells;
    int32_t rows = 0;
    do {
        std::string row;
        int32_t cols = 0;
        do {
            WriteImagePage();
            row += "\r\n" + FProducers.ppSmalImage.Content();
            ++FCurImage;
            ++cols;
        } while (cols < FProperties.Cols && FCurImage < Count());
        cells += "\r\n<TR>" + row + "</TR>";
        ++rows;
    } while (rows < FProperties.Rows && FCurImage < Count());
    return cells;
}

void TGalleryPages::GetPageImageRange(int32_t pageNo, int64_t& first, int64_t& last) const
{
    first = pageNo * PageSize() + 1;
    // The last page may hold fewer pictures than a page has cells.
    last = std::min<int64_t>((pageNo + 1) * PageSize(), Count());
}

void TGalleryPages::GetPageNeighbourLinks(int32_t pageNo, std::string& prev, std::string& next) const
{
    prev = GetIndexPageName(pageNo - 1 < 0 ? FPageCount - 1 : pageNo - 1);
    next = GetIndexPageName(pageNo + 1 > FPageCount - 1 ? 0 : pageNo + 1);
}

std::string IndexPageName(int32_t pageNo)
{
    return pageNo == 0 ? std::string("index.html") : "index" + std::to_string(pageNo) + ".html";
}

int32_t IndexPageCount(int64_t count, int32_t rows, int32_t cols)
{
    const int64_t pageSize = int64_t(rows) * cols;
    if (count <= 0 || rows < 1 || cols < 1)
        return 0;
    return int32_t(count / pageSize + (count % pageSize ? 1 : 0));
}

std::vector<std::string> ImagePageNames(const std::vector<std::string>& publishedNames, int32_t indexPages)
{
    // A picture's page is named after the picture, so index.jpg, or a.jpg
    // next to a.png, would write over another page of the run. Every picture
    // whose name is free keeps it, so galleries and styles that link to
    // those names stay as they were; the others get a number added.
    std::set<std::string> taken;
    for (int32_t k = 0; k < indexPages; ++k)
        taken.insert(IndexPageName(k));
    std::vector<std::string> usual;
    usual.reserve(publishedNames.size());
    for (const std::string& name : publishedNames)
        usual.push_back(StripFileExt(name) + ".html");
    return DistinctNames(usual, std::move(taken));
}

std::string TGalleryPages::GetIndexPageName(int32_t pageNo) const { return IndexPageName(pageNo); }

int32_t TGalleryPages::GetPageOfImage(int32_t imageNo) const { return int32_t(imageNo / PageSize()); }

std::string TGalleryPages::GetListFileName(int32_t imageNo) const { return ExtractFileName(FFiles.at(size_t(imageNo))); }

std::string TGalleryPages::GetImagePageName(int32_t imageNo) const
{
    if (imageNo < 0)
        imageNo = Count() - 1;
    else if (imageNo > Count() - 1)
        imageNo = 0;
    if (size_t(imageNo) < FImagePageNames.size())
        return FImagePageNames[size_t(imageNo)];
    return StripFileExt(GetListFileName(imageNo)) + ".html";
}

void TGalleryPages::AssignImagePageNames()
{
    std::vector<std::string> names;
    names.reserve(size_t(Count()));
    for (int32_t i = 0; i < Count(); ++i)
        names.push_back(GetListFileName(i));
    FImagePageNames = ImagePageNames(names, FPageCount);
}

std::string TGalleryPages::GetThumbnailRef(int32_t imageNo) const
{
    return PictureRef("thumbnails", GetListFileName(imageNo));
}

std::string TGalleryPages::GetImageRef(int32_t imageNo) const { return PictureRef("images", GetListFileName(imageNo)); }

std::string TGalleryPages::GetImageInfoRef(int32_t imageNo) const { return GetImageRef(imageNo); }

double TGalleryPages::GetImageSizeKb(int32_t imageNo) const
{
    return double(FileSizeOf(FOutFolder + "images/" + GetListFileName(imageNo))) / 1024.0;
}
