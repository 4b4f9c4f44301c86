/*
 * Keeps the recent-projects list. Add and Append take a path only when TElIniFile::CanKeepValue
 * accepts it, MoveToTop and Remove ignore indexes out of range, and Caption builds an item's menu
 * text.
 */
#include "MRUList.h"

#include "ElIniFile.h"
#include "SysUtils.h"

void TMRUList::Add(const std::string& path)
{
    if (!TElIniFile::CanKeepValue(path))
        return;
    items_.insert(items_.begin(), path);
    if (items_.size() > size_t(kMaxItems))
        items_.resize(kMaxItems);
}

void TMRUList::Append(const std::string& path)
{
    if (items_.size() < size_t(kMaxItems) && TElIniFile::CanKeepValue(path))
        items_.push_back(path);
}

void TMRUList::MoveToTop(int index)
{
    if (index <= 0 || index >= Count())
        return;
    // Copied, not referenced, because the erase below would leave a reference to the element
    // dangling.
    const std::string path = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    items_.insert(items_.begin(), path);
}

void TMRUList::Remove(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

std::string TMRUList::Caption(int index, const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const std::string ext = ExtractFileExt(name);
    const std::string title = name.substr(0, name.size() - ext.size());
    std::string caption = "&" + std::to_string(index + 1) + " ";
    for (char c : title) {
        caption += c;
        // A single "&" would make the next letter an access key, so each is doubled to show as
        // itself.
        if (c == '&')
            caption += '&';
    }
    return caption;
}
