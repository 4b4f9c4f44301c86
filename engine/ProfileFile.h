#pragma once
// A small INI file read by the rules of the system profile functions that
// other programs use for such files: section and key names are found
// without regard to letter case, the first section and the first key of a
// name count, values are trimmed and lose one pair of enclosing quotes,
// lines beginning with ";" are comments, and the caller's buffer bounds
// what is returned. The file is read once, when the object is made.

#include <cstddef>
#include <string>
#include <vector>

class TProfileFile {
public:
    // A file that cannot be read gives an empty profile. One larger than
    // any settings file raises ESettingsFileTooLarge, unread.
    explicit TProfileFile(const std::string& path);

    // The key names of the section in file order, comment and blank lines
    // left out. Each name takes its length plus one terminator out of
    // bufferSize, which also holds one final terminator; names that do not
    // fit whole are not listed.
    std::vector<std::string> KeyNames(const std::string& section, size_t bufferSize) const;

    // The key's value; defaultValue when the section, the key or its "="
    // is missing, or the key name is blank. The result is cut to
    // bufferSize - 1 bytes (never inside a character).
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                           size_t bufferSize) const;

private:
    struct Entry {
        std::string name;
        std::string value;
        bool hasValue = false;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* FindSection(const std::string& name) const;

    std::vector<Section> sections_;
};
