/*
 * Reads and writes a picture's search information in its IPTC list and in the picture file.
 * SplitCommaList breaks the keywords text into parts, SearchInfoOf gathers the stored values, and
 * StoreSearchInfo writes edits back while reusing the keyword items the user kept.
 * SaveSearchInfoToFile picks one of three ways by the file's content: replacing only the JPEG IPTC
 * block, rewriting a format that can be rewritten as stored, or decoding the picture and encoding
 * it again. Each way proves its result before the file is replaced, and leftBecause explains a
 * refusal.
 */
#include "SearchInfo.h"

#include <algorithm>

#include "ImageIO.h"
#include "JpegMarkers.h"
#include "JpegTrailer.h"
#include "PictureRewrite.h"
#include "PrjConst.h"
#include "RewriteProof.h"
#include "SysUtils.h"
#include "TiffProof.h"
#include "TiffRewrite.h"

namespace {

// Only the first item of the dataset gets the text, and later duplicates stay. With none present,
// a new item is appended.
void StoreFirst(TIPTCList& list, uint8_t dataSet, const std::string& text)
{
    const int32_t index = list.IndexOf(kSearchRecord, dataSet);
    if (index >= 0)
        list.SetStringAt(index, text);
    else
        list.Add(kSearchRecord, dataSet, text);
}

// The result holds the datasets meant, as its reader reads them back.
void ProveIPTC(const std::vector<uint8_t>& rewritten, TImageFileType type, const TIPTCList& meant)
{
    // Both lists are compared as encoded IIM datasets, so any difference in stored bytes or order
    // fails the proof, not only a difference in text.
    const TIPTCList back = CodecFor(type).ReadInfo(rewritten.data(), rewritten.size()).Meta.IPTC;
    ProveSame(BuildIIMDatasets(back) == BuildIIMDatasets(meant), "the IPTC data");
}

} // namespace

// For example, "a, b,,c," gives "a", "b", "" and "c". The empty rest after the final comma is
// dropped, but " " there gives "" because it is only empty after trimming. An empty text gives no
// parts.
std::vector<std::string> SplitCommaList(const std::string& text)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(Trim(current));
    return parts;
}

// The search starts over after each delete because deleting shifts the indexes of the items that
// follow.
void DeleteKeywordRecords(TIPTCList& list)
{
    for (int32_t i = list.IndexOf(kSearchRecord, kKeywordDataSet); i >= 0;
         i = list.IndexOf(kSearchRecord, kKeywordDataSet))
        list.Delete(i);
}

TSearchInfo SearchInfoOf(const TIPTCList& list)
{
    TSearchInfo info;
    // A missing dataset reads as empty.
    info.Name = list.StringAt(list.IndexOf(kSearchRecord, kNameDataSet));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TIPTCItem& item = list.Item(i);
        if (item.Record != kSearchRecord || item.DataSet != kKeywordDataSet)
            continue;
        // For example, keyword items "sea" and "sun" give "sea, sun".
        if (!info.Keywords.empty())
            info.Keywords += ", ";
        info.Keywords += list.StringAt(i);
    }
    info.Category = list.StringAt(list.IndexOf(kSearchRecord, kCategoryDataSet));
    return info;
}

void StoreSearchInfo(TIPTCList& list, const std::string& name, const std::string& keywords,
                     const std::string& category)
{
    StoreFirst(list, kNameDataSet, Trim(name));
    // The keywords shown are the ones read: those the user kept keep the
    // bytes they were read from, so that only new texts decide whether the
    // list must be converted to UTF-8.
    std::vector<std::pair<std::string, TIPTCItem>> read;
    // Only items marked AsRead are kept, each with its decoded text, before all keyword items are
    // deleted.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Item(i).Record == kSearchRecord && list.Item(i).DataSet == kKeywordDataSet && list.Item(i).AsRead)
            read.emplace_back(list.StringAt(i), list.Item(i));
    DeleteKeywordRecords(list);
    for (const std::string& keyword : SplitCommaList(keywords)) {
        if (keyword.empty())
            continue;
        // A read item is erased once reused, so it serves one keyword. For "sea, sea" with one
        // read "sea", the first reuses the read bytes and the second is added as new text.
        const auto kept = std::find_if(read.begin(), read.end(), [&](const auto& r) { return r.first == keyword; });
        if (kept != read.end()) {
            // The original item is appended directly instead of through Add, so its stored bytes
            // and encoding stay as read.
            list.MutableItems().push_back(kept->second);
            read.erase(kept);
        } else {
            list.Add(kSearchRecord, kKeywordDataSet, keyword);
        }
    }
    StoreFirst(list, kCategoryDataSet, Trim(category));
}

void ReadSearchInfo(const std::string& fileName, std::string& name, std::string& keywords, std::string& category)
{
    name.clear();
    keywords.clear();
    category.clear();
    TBitmap bitmap;
    TImageIO io(bitmap);
    io.ReadInfoFromFile(fileName);
    TSearchInfo info = SearchInfoOf(io.Params().Meta.IPTC);
    name = std::move(info.Name);
    keywords = std::move(info.Keywords);
    category = std::move(info.Category);
}

bool SaveSearchInfoToFile(const std::string& path, const std::string& name, const std::string& keywords,
                          const std::string& category, std::string* leftBecause)
{
    // Blank means all three fields are empty once trimmed, so whitespace alone counts as blank.
    const bool blank = (Trim(name) + Trim(keywords) + Trim(category)).empty();
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // By what the file holds, whatever its name says.
    const TImageFileType type = FileTypeOfPicture(path, bytes.data(), bytes.size());
    if (type == TImageFileType::JPEG) {
        // Only the IPTC block changes: a new encoding would lose quality.
        TIPTCList list =
            ReadingPictureFile(path, [&] { return CodecFor(type).ReadInfo(bytes.data(), bytes.size()).Meta.IPTC; });
        // The file is read before this check, so an unreadable file raises its error even for
        // blank edits.
        if (blank)
            return false;
        StoreSearchInfo(list, name, keywords, category);
        std::vector<uint8_t> saved;
        try {
            saved = ReadingPictureFile(path, [&] { return ReplaceJpegIPTC(bytes, list); });
        } catch (const EJpegTrailerUnkept& e) {
            if (leftBecause)
                *leftBecause = e.Obstacle() == TTrailerObstacle::EndUnknown
                                   ? SSaveInfoPictureEndUnknown(ExtractFileName(path))
                                   : SSaveInfoLosesFollowingPictures(ExtractFileName(path));
            return false;
        }
        // The proof reads the IPTC back from the new bytes and checks the rest of the JPEG against
        // the original before the file is replaced.
        return ReplaceWithProvenRewrite(
            path, std::move(saved),
            [&](const std::vector<uint8_t>& r) {
                ProveIPTC(r, type, list);
                ProveJpegIPTCRewrite(bytes, r);
            },
            TRewritePurpose::SearchInfo, leftBecause);
    }
    if (RewritesAsStored(type, TRewritePurpose::SearchInfo)) {
        // Only the IPTC entry changes: the pixels are neither decoded nor
        // encoded, and every page, sample and other tag stays.
        TIPTCList list =
            ReadingPictureFile(path, [&] { return CodecFor(type).ReadInfo(bytes.data(), bytes.size()).Meta.IPTC; });
        if (blank)
            return false;
        // An empty text means the stored rewrite is allowed.
        std::string why = ReadingPictureFile(
            path, [&] { return StoredRewriteRefusal(path, type, bytes, TRewritePurpose::SearchInfo); });
        if (!why.empty()) {
            if (leftBecause)
                *leftBecause = std::move(why);
            return false;
        }
        StoreSearchInfo(list, name, keywords, category);
        return ReplaceWithProvenRewrite(
            path, ReadingPictureFile(path, [&] { return TiffWithIPTC(bytes, list); }),
            [&](const std::vector<uint8_t>& r) {
                ProveIPTC(r, type, list);
                ProveTiffWithIPTC(bytes, list, r);
            },
            TRewritePurpose::SearchInfo, leftBecause);
    }
    // Other formats are decoded whole, and the IPTC is stored in the loaded parameters that the
    // encoder writes.
    TBitmap bitmap;
    TImageIO io(bitmap);
    ReadingPictureFile(path, [&] { io.LoadFromBuffer(bytes, type); });
    if (blank)
        return false;
    // The refusal is checked against what was loaded, so a format that cannot be written or cannot
    // hold the data leaves the file as it is.
    if (std::string why = RewriteRefusal(path, type, io, TRewritePurpose::SearchInfo); !why.empty()) {
        if (leftBecause)
            *leftBecause = std::move(why);
        return false;
    }
    StoreSearchInfo(io.Params().Meta.IPTC, name, keywords, category);
    return ReplaceWithProvenRewrite(
        path, ReadingPictureFile(path, [&] { return io.SaveToBuffer(type); }),
        [&](const std::vector<uint8_t>& r) {
            // The pixels are proved as well as the IPTC, since this way encodes the picture again.
            ProveWrittenBitmap(bitmap, r, type);
            ProveIPTC(r, type, io.Params().Meta.IPTC);
        },
        TRewritePurpose::SearchInfo, leftBecause);
}
