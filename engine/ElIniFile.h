#pragma once
// The settings store behind the project file and "va.ini": an in-memory
// tree of sections and values, loaded from and saved to an INI-style text
// file whose exact form other versions of the program read and write.
// Section and value names compare without regard to letter case, after
// trimming blanks; "\" separates the levels of a section path.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SysUtils.h"

// The most bytes a project or settings file may have. A project of 50,000
// pictures is about 5 MB; a larger file is no such file (a disk image
// chosen by mistake), and reading it whole could take minutes and all the
// memory there is.
inline constexpr uint64_t kMaxSettingsFileBytes = uint64_t(64) << 20;

// The bytes of a project or settings file ("va.ini", "encoding.ini"), read
// as every other file is (TReadOnlyFile). Raises what TReadOnlyFile raises
// when the file cannot be read, and ESettingsFileTooLarge for one larger
// than kMaxSettingsFileBytes, before any of it is read.
std::vector<uint8_t> ReadSettingsFileBytes(const std::string& path);

// A project or settings file refused for its size; its message says so
// and names the file (SSettingsFileTooLarge).
class ESettingsFileTooLarge : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

class TElIniFile {
public:
    TElIniFile();
    // Saves a modified store to its path when LazyWrite is on; errors of
    // that save are swallowed.
    ~TElIniFile();
    TElIniFile(const TElIniFile&) = delete;
    TElIniFile& operator=(const TElIniFile&) = delete;

    const std::string& Path() const { return path_; }
    void SetPath(const std::string& path) { path_ = path; }

    bool LazyWrite = true;

    // Empties the tree and reads the file at Path; a UTF-8 byte order mark
    // at its start is skipped. Raises "Cannot open file %s" when it cannot
    // be read, ESettingsFileTooLarge for a file larger than any project or
    // settings file, and "Cannot open file %s. Its sections are nested
    // deeper than 32 levels" for a header of more levels (the tree is then
    // empty and the modified flag as it was). A section path of more levels names no
    // section for the other operations either.
    bool Load();
    // Writes the whole tree to Path; false when Path is empty. Raises
    // "Cannot create file %s" when the file cannot be written.
    bool Save();

    std::string ReadString(const std::string& section, const std::string& name, const std::string& defaultValue,
                           bool* found = nullptr) const;
    // The names of the section's values in their order, each as first
    // spelled; empty when there is no such section.
    std::vector<std::string> ReadSection(const std::string& section) const;
    int32_t ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& name, bool defaultValue) const;

    // The writes refuse, with an Exception and no change to the store, a
    // section path, a value name or a value text that the file's text could
    // not give back whole (CheckWrite).
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& name, int32_t value);
    void WriteBool(const std::string& section, const std::string& name, bool value);

    // True when a value text reads back whole from a saved file: it holds
    // no line break (CR or LF), which would end its line, and no zero byte,
    // which ends the text. Everything else stays as it is ("=", ";",
    // double quotes, brackets, blanks at either end, any other byte).
    static bool CanKeepValue(const std::string& text);
    // Raises the error with which a write of text under section and name
    // would be refused; nothing when a Load would give back all three
    // whole. A value name must be non-empty, must not begin with ";" (a
    // comment) or "[" (a header), may hold "=" only between paired double
    // quotes, and must not end in "]" while holding "[" (a list item). A
    // section path must have at most 32 levels, none of them blank, and no
    // ";" (a header's comment). None of the three may hold a line break or
    // a zero byte.
    static void CheckWrite(const std::string& section, const std::string& name, const std::string& text);

    // Removes every value and sub-section of an existing section; false
    // when there is no such section.
    bool ClearKey(const std::string& section);

    bool Modified() const { return modified_; }

    // The comment line the file begins with.
    static constexpr const char* kWarningMessage = "Automatically generated file. DO NOT MODIFY!!!";

    struct Node;

private:
    Node* FindSection(const std::string& path) const;
    Node* ForceSection(const std::string& path);
    const Node* FindValue(const std::string& section, const std::string& name) const;
    void SetValue(const std::string& section, const std::string& name, const std::string& text);
    void ParseText(const std::string& text);

    std::unique_ptr<Node> root_;
    std::string path_;
    bool modified_ = false;
};
