#pragma once
// A picture's search information: its name, keywords and category, kept in
// the picture file as IPTC record 2 datasets 120, 25 (one per keyword) and
// 15.

#include <cstdint>
#include <string>
#include <vector>

#include "IPTCList.h"

constexpr uint8_t kSearchRecord = 2;
constexpr uint8_t kNameDataSet = 120;
constexpr uint8_t kKeywordDataSet = 25;
constexpr uint8_t kCategoryDataSet = 15;

struct TSearchInfo {
    std::string Name;      // the first 2:120
    std::string Keywords;  // every 2:25 in stored order, joined with ", "
    std::string Category;  // the first 2:15
};

// The parts of a comma-separated text, trimmed: each "," ends a part (an
// empty one too); the rest after the last "," counts only when it is not
// empty before trimming.
std::vector<std::string> SplitCommaList(const std::string& text);

// Removes every record-2 dataset-25 item.
void DeleteKeywordRecords(TIPTCList& list);

// The search information held by a list; a value absent is empty.
TSearchInfo SearchInfoOf(const TIPTCList& list);

// Writes the edits' values into the list: the first name and category
// items are replaced (or added) with the trimmed texts, the keywords are
// replaced by the non-empty parts of the keywords text. A value that reads
// as it did keeps the bytes it was read from.
void StoreSearchInfo(TIPTCList& list, const std::string& name, const std::string& keywords,
                     const std::string& category);

// The search information of a picture file, read from its metadata only.
// Raises the file's or the format's error when it cannot be read.
void ReadSearchInfo(const std::string& fileName, std::string& name, std::string& keywords, std::string& category);

// Writes the edits' values into one picture file; returns whether the file
// was written. Blank edits, all three, leave the file untouched. What the
// file holds decides how, not its name: a JPEG keeps its compressed data
// byte for byte (only its IPTC block changes), and so does a TIFF (only its
// IPTC entry changes; every page and tag stays); other formats are saved
// again in their own format. A picture whose format
// cannot be written here or cannot hold the information, or that its
// writer could not store whole (RewriteRefusal), is left as it is:
// leftBecause receives the line that says why.
bool SaveSearchInfoToFile(const std::string& path, const std::string& name, const std::string& keywords,
                          const std::string& category, std::string* leftBecause = nullptr);
