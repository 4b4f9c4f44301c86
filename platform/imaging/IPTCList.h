#pragma once
// The IPTC list of a picture: IIM datasets in file order, each with its
// record number, dataset number and bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TIPTCItem {
    uint8_t Record = 0;
    uint8_t DataSet = 0;
    std::string Data;  // the dataset's bytes as stored
};

class TIPTCList {
public:
    int32_t Count() const { return int32_t(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const TIPTCItem& Item(int32_t index) const { return items_.at(size_t(index)); }

    // Position of the first item with the record and dataset, -1 if none.
    int32_t IndexOf(uint8_t record, uint8_t dataSet) const;
    // Text of the item at a position; empty outside the list. Texts are
    // UTF-8: a list without the UTF-8 mark (1:90 ESC % G) whose bytes are
    // not valid UTF-8 is read as Windows-1252.
    std::string StringAt(int32_t index) const;
    void Add(uint8_t record, uint8_t dataSet, const std::string& text);
    void SetStringAt(int32_t index, const std::string& text);
    void Delete(int32_t index);
    void Clear();

    // Set by every change; a list read from a file starts unchanged.
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    const std::vector<TIPTCItem>& Items() const { return items_; }
    std::vector<TIPTCItem>& MutableItems() { return items_; }

private:
    std::vector<TIPTCItem> items_;
    bool modified_ = false;
};

// IIM datasets as stored in a JPEG's APP13 resource 0x0404 or a TIFF's IPTC
// tag: 0x1C, record, dataset, big-endian length, data; reading stops where
// the data ends or a byte other than 0x1C follows.
TIPTCList ParseIIMDatasets(const uint8_t* data, size_t size);
// The dataset bytes of a list in list order, without zero-length items and
// without the record-2 version dataset; a list holding non-ASCII text gets
// the UTF-8 mark (1:90 ESC % G).
std::vector<uint8_t> BuildIIMDatasets(const TIPTCList& list);
