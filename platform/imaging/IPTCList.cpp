#include "IPTCList.h"

#include <algorithm>

namespace {

// Record 1 dataset 90 holds the ISO 2022 escape that names the character
// set of the texts; ESC % G is UTF-8.
constexpr uint8_t kEnvelopeRecord = 1;
constexpr uint8_t kCodedCharacterSet = 90;
const std::string kUTF8Mark = "\x1B%G";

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

bool IsValidUTF8(const std::string& s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void AppendUTF8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Pictures from Windows programs store their texts in the system code page
// without naming it; Windows-1252 is the most common. The five codes it
// leaves undefined keep their C1 control values.
std::string Windows1252ToUTF8(const std::string& s)
{
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        AppendUTF8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return out;
}

bool IsUTF8Mark(const TIPTCItem& item)
{
    return item.Record == kEnvelopeRecord && item.DataSet == kCodedCharacterSet && item.Data == kUTF8Mark;
}

bool HasUTF8Mark(const std::vector<TIPTCItem>& items)
{
    return std::any_of(items.begin(), items.end(), IsUTF8Mark);
}

// Texts without the UTF-8 mark are UTF-8 when their bytes are valid UTF-8,
// Windows-1252 otherwise.
std::string TextAsUTF8(const std::string& data, bool marked)
{
    if (marked || IsValidUTF8(data))
        return data;
    return Windows1252ToUTF8(data);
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
    return TextAsUTF8(items_[size_t(index)].Data, HasUTF8Mark(items_));
}

void TIPTCList::Add(uint8_t record, uint8_t dataSet, const std::string& text)
{
    items_.push_back(TIPTCItem{record, dataSet, text});
    modified_ = true;
}

void TIPTCList::SetStringAt(int32_t index, const std::string& text)
{
    items_.at(size_t(index)).Data = text;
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
            TIPTCItem{record, dataSet, std::string(reinterpret_cast<const char*>(data + pos), size_t(length))});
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
    // list says so. Texts that were stored without the mark and are not
    // UTF-8 are converted, so that adding the mark keeps their meaning.
    const bool needsMark = !HasUTF8Mark(items) && std::any_of(items.begin(), items.end(), [](const TIPTCItem& item) {
        return !IsBinaryDataSet(item.Record, item.DataSet) && !IsAscii(item.Data);
    });
    if (needsMark) {
        for (TIPTCItem& item : items)
            if (!IsBinaryDataSet(item.Record, item.DataSet))
                item.Data = TextAsUTF8(item.Data, false);
        const auto existing = std::find_if(items.begin(), items.end(), [](const TIPTCItem& item) {
            return item.Record == kEnvelopeRecord && item.DataSet == kCodedCharacterSet;
        });
        if (existing != items.end()) {
            existing->Data = kUTF8Mark;
        } else {
            // IIM wants the records in ascending order, and the datasets of
            // a record too.
            const auto at = std::find_if(items.begin(), items.end(), [](const TIPTCItem& item) {
                return item.Record > kEnvelopeRecord ||
                       (item.Record == kEnvelopeRecord && item.DataSet > kCodedCharacterSet);
            });
            items.insert(at, TIPTCItem{kEnvelopeRecord, kCodedCharacterSet, kUTF8Mark});
        }
    }

    std::vector<uint8_t> out;
    for (const TIPTCItem& item : items)
        AppendDataSet(out, item);
    return out;
}
