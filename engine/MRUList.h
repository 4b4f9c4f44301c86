#pragma once
// The recent-projects list: at most four paths, newest first. Inserting
// does not look for an equal entry, so one path can stand twice. A path
// that the settings file could not keep (a name holding a line break,
// legal on Linux) is never taken in: the list is saved with the settings
// and must read back as it was.

#include <string>
#include <vector>

class TMRUList {
public:
    static constexpr int kMaxItems = 4;

    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return int(items_.size()); }

    // Puts a path on top; the oldest entry beyond four goes.
    void Add(const std::string& path);
    // Appends a path at the end while there is room (reading the list back).
    void Append(const std::string& path);
    void MoveToTop(int index);
    void Remove(int index);

    // "&" + position from 1 + " " + the file's title (its name without
    // folder and extension), every "&" of the title doubled, so the digit
    // is the item's access key.
    static std::string Caption(int index, const std::string& path);

private:
    std::vector<std::string> items_;
};
