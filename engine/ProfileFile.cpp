#include "ProfileFile.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "ElIniFile.h"
#include "FileOps.h"
#include "SysUtils.h"

namespace {

// The profile functions' blanks: white space and the end-of-file mark.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string TrimBlanks(const std::string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// At most limit bytes of UTF-8 text, never ending in a cut character.
std::string CutText(const std::string& s, size_t limit)
{
    if (s.size() <= limit)
        return s;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

std::string StripQuotes(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

TProfileFile::TProfileFile(const std::string& path)
{
    // Read as the settings files are: a named pipe or a device under the
    // name is refused at once, as a missing file, instead of holding up
    // the program; a file too large for one is refused with its reason.
    std::string text;
    try {
        const std::vector<uint8_t> bytes = ReadSettingsFileBytes(path);
        text.assign(bytes.begin(), bytes.end());
    } catch (const ESettingsFileTooLarge&) {
        throw;
    } catch (const EFOpenError&) {
        return;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    // Lines before the first header belong to a section without a name.
    sections_.push_back({});
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = TrimBlanks(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const size_t close = line.rfind(']');
            if (close != std::string::npos) {
                sections_.push_back({line.substr(1, close - 1), {}});
                continue;
            }
            // A header without its "]" is an ordinary line.
        }
        Entry entry;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            entry.name = line;
        } else {
            entry.name = TrimBlanks(line.substr(0, eq));
            entry.value = TrimBlanks(line.substr(eq + 1));
            entry.hasValue = true;
        }
        sections_.back().entries.push_back(std::move(entry));
    }
}

const TProfileFile::Section* TProfileFile::FindSection(const std::string& name) const
{
    const std::string wanted = TrimBlanks(name);
    // The first section of the name; the unnamed one is not reachable.
    for (size_t i = 1; i < sections_.size(); ++i)
        if (AnsiSameText(sections_[i].name, wanted))
            return &sections_[i];
    return nullptr;
}

std::vector<std::string> TProfileFile::KeyNames(const std::string& section, size_t bufferSize) const
{
    std::vector<std::string> names;
    const Section* found = FindSection(section);
    if (!found || bufferSize < 2)
        return names;
    size_t used = 1;  // the final terminator
    for (const Entry& entry : found->entries) {
        if (entry.name.empty() || entry.name.front() == ';')
            continue;
        if (used + entry.name.size() + 1 > bufferSize)
            break;
        used += entry.name.size() + 1;
        names.push_back(entry.name);
    }
    return names;
}

std::string TProfileFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue, size_t bufferSize) const
{
    const size_t limit = bufferSize > 0 ? bufferSize - 1 : 0;
    const std::string wanted = TrimBlanks(key);
    const Section* found = FindSection(section);
    if (found && !wanted.empty())
        for (const Entry& entry : found->entries)
            if (AnsiSameText(entry.name, wanted))
                return CutText(StripQuotes(entry.hasValue ? entry.value : defaultValue), limit);
    return CutText(StripQuotes(defaultValue), limit);
}
