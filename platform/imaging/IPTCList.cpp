#include "IPTCList.h"

#include <algorithm>

#include "IPTCCharset.h"

namespace {

// Record 1 dataset 90 holds the ISO 2022 escapes that name the character
// set of the texts.
constexpr uint8_t kEnvelopeRecord = 1;
constexpr uint8_t kCodedCharacterSet = 90;

// Record-2 datasets that hold binary values rather than texts: the
// version, the rasterized caption and the object preview.
bool IsBinaryDataSet(uint8_t record, uint8_t dataSet)
{
    if (record != 2)
        return true;
    return dataSet == 0 || dataSet == 125 || (dataSet >= 200 && dataSet <= 202);
}

bool IsAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsCodedCharacterSet(const TIPTCItem& item)
{
    return item.Record == kEnvelopeRecord && item.DataSet == kCodedCharacterSet;
}

// The set the first 1:90 of the items names.
TIPTCCharset CharsetOf(const std::vector<TIPTCItem>& items)
{
    const auto named = std::find_if(items.begin(), items.end(), IsCodedCharacterSet);
    return TIPTCCharset::Named(named != items.end() ? named->Data : std::string());
}

void AppendDataSet(std::vector<uint8_t>& out, const TIPTCItem& item)
{
    const size_t size = item.Data.size();
    out.push_back(0x1C);
    out.push_back(item.Record);
    out.push_back(item.DataSet);
    if (size < 0x8000) {
        out.push_back(uint8_t(size >> 8));
        out.push_back(uint8_t(size));
    } else {
        // Extended form: the top bit flags it, the rest counts the length
        // bytes that follow (four here).
        out.push_back(0x80);
        out.push_back(0x04);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(uint64_t(size) >> shift));
    }
    out.insert(out.end(), item.Data.begin(), item.Data.end());
}

} // namespace

int32_t TIPTCList::IndexOf(uint8_t record, uint8_t dataSet) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Record == record && items_[i].DataSet == dataSet)
            return int32_t(i);
    return -1;
}

std::string TIPTCList::StringAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= items_.size())
        return std::string();
    const TIPTCItem& item = items_[size_t(index)];
    return item.AsRead ? CharsetOf(items_).ToUTF8(item.Data) : item.Data;
}

void TIPTCList::Add(uint8_t record, uint8_t dataSet, const std::string& text)
{
    items_.push_back(TIPTCItem{record, dataSet, text, false});
    modified_ = true;
}

void TIPTCList::SetStringAt(int32_t index, const std::string& text)
{
    TIPTCItem& item = items_.at(size_t(index));
    // The text it reads as is no new text: it keeps the bytes it was read
    // from, which a save then leaves as they are.
    if (!item.AsRead || StringAt(index) != text) {
        item.Data = text;
        item.AsRead = false;
    }
    modified_ = true;
}

void TIPTCList::Delete(int32_t index)
{
    if (index < 0 || size_t(index) >= items_.size())
        return;
    items_.erase(items_.begin() + index);
    modified_ = true;
}

void TIPTCList::Clear()
{
    items_.clear();
    modified_ = true;
}

TIPTCList ParseIIMDatasets(const uint8_t* data, size_t size)
{
    TIPTCList list;
    size_t pos = 0;
    while (pos + 5 <= size && data[pos] == 0x1C) {
        const uint8_t record = data[pos + 1];
        const uint8_t dataSet = data[pos + 2];
        uint64_t length = (uint64_t(data[pos + 3]) << 8) | data[pos + 4];
        pos += 5;
        if (length & 0x8000) {
            const size_t count = size_t(length & 0x7FFF);
            if (count == 0 || count > 8 || count > size - pos)
                break;
            length = 0;
            for (size_t k = 0; k < count; ++k)
                length = (length << 8) | data[pos + k];
            pos += count;
        }
        if (length > size - pos)
            break;
        list.MutableItems().push_back(
            TIPTCItem{record, dataSet, std::string(reinterpret_cast<const char*>(data + pos), size_t(length)), true});
        pos += size_t(length);
    }
    return list;
}

std::vector<uint8_t> BuildIIMDatasets(const TIPTCList& list)
{
    std::vector<TIPTCItem> items;
    for (const TIPTCItem& item : list.Items())
        if (!item.Data.empty() && !(item.Record == 2 && item.DataSet == 0))
            items.push_back(item);

    // Our texts are UTF-8; other programs read them as such only when the
    // list says so. Only a text of ours that is not ASCII needs it: the
    // texts read keep their bytes otherwise, in the set the list names or
    // in the unnamed set their writer used, which a conversion would have
    // to guess. Marking converts them, so that they keep their meaning.
    const TIPTCCharset named = CharsetOf(items);
    const bool needsMark = !named.IsUTF8() && std::any_of(items.begin(), items.end(), [](const TIPTCItem& item) {
        return !item.AsRead && !IsBinaryDataSet(item.Record, item.DataSet) && !IsAscii(item.Data);
    });
    if (needsMark) {
        for (TIPTCItem& item : items)
            if (item.AsRead && !IsBinaryDataSet(item.Record, item.DataSet))
                item.Data = named.ToUTF8(item.Data);
        // Readers take each 1:90 for the datasets after it: a later one
        // must not name the old set again.
        bool marked = false;
        for (TIPTCItem& item : items)
            if (IsCodedCharacterSet(item)) {
                item.Data = kIPTCUTF8Escape;
                marked = true;
            }
        if (!marked) {
            // IIM wants the records in ascending order, and the datasets of
            // a record too.
            const auto at = std::find_if(items.begin(), items.end(), [](const TIPTCItem& item) {
                return item.Record > kEnvelopeRecord ||
                       (item.Record == kEnvelopeRecord && item.DataSet > kCodedCharacterSet);
            });
            items.insert(at, TIPTCItem{kEnvelopeRecord, kCodedCharacterSet, std::string(kIPTCUTF8Escape), false});
        }
    }

    std::vector<uint8_t> out;
    for (const TIPTCItem& item : items)
        AppendDataSet(out, item);
    return out;
}
