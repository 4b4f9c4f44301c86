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
    // The dataset's bytes as read from the file, in the character set the
    // list names; or, for a value the program set, its text in UTF-8 (the
    // bytes themselves for a binary dataset).
    std::string Data;
    bool AsRead = false;  // Data holds the bytes as read
};

class TIPTCList {
public:
    int32_t Count() const { return int32_t(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const TIPTCItem& Item(int32_t index) const { return items_.at(size_t(index)); }

    // Position of the first item with the record and dataset, -1 if none.
    int32_t IndexOf(uint8_t record, uint8_t dataSet) const;
    // Text of the item at a position, in UTF-8; empty outside the list.
    // Items read from a file are read in the character set their list
    // names (TIPTCCharset); values the program set are given as set.
    std::string StringAt(int32_t index) const;
    // The program's values: texts in UTF-8. An item read that is set to
    // the text it reads as stays as read.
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
// the data ends or a byte other than 0x1C follows. Every item is as read.
TIPTCList ParseIIMDatasets(const uint8_t* data, size_t size);
// The dataset bytes of a list in list order, without zero-length items and
// without the record-2 version dataset. Items as read keep their bytes,
// so a list read builds to the datasets it was read from; but when the
// program set a text that is not ASCII and the list does not name UTF-8,
// the list is marked as UTF-8 (1:90 ESC % G) and the texts read are
// converted to it from the set the list named.
std::vector<uint8_t> BuildIIMDatasets(const TIPTCList& list);
