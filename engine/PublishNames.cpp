/*
 * Builds the file names of published pictures by replacing extensions, fitting names into
 * kMaxFileNameBytes on UTF-8 boundaries, and numbering clashes. PublishedNames gives each path its
 * ".jpg" name, then DistinctNames fits and deduplicates the whole list. RedirectFileListToJpg
 * writes the resulting paths back into the list in place.
 */
#include "PublishNames.h"

#include <set>

#include "PathUtils.h"
#include "SysUtils.h"

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // Searching resumes after each match, so "aaa" with search "aa" gives one replacement.
    for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string ChangeExt(const std::string& fileName, const std::string& ext)
{
    // An extension ExtractFileExt reports as empty leaves the name unchanged, since ReplaceAll
    // ignores an empty search.
    return ReplaceAll(fileName, ExtractFileExt(fileName), ext);
}

std::string StripFileExt(const std::string& fileName)
{
    return Trim(ReplaceAll(fileName, ExtractFileExt(fileName), std::string()));
}

std::string PublishedName(const std::string& path) { return ChangeExt(ExtractFileName(path), ".jpg"); }

namespace {

// The first bytes of a UTF-8 text, at most limit of them, never ending
// inside a character.
std::string cutText(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character, so stepping back past them ends the cut
    // before a character's first byte. With limit 5 inside a 3-byte character starting at byte 4,
    // end becomes 4. text[end] exists because size exceeds limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string FitFileName(const std::string& stem, const std::string& tail)
{
    // When the tail alone fills the limit, the whole is cut, so the tail itself loses bytes.
    if (tail.size() >= kMaxFileNameBytes)
        return cutText(stem + tail, kMaxFileNameBytes);
    return cutText(stem, kMaxFileNameBytes - tail.size()) + tail;
}

std::vector<std::string> DistinctNames(const std::vector<std::string>& usual, std::set<std::string> taken)
{
    std::vector<std::string> names(usual.size());
    std::vector<bool> named(usual.size(), false);
    std::vector<std::string> fitted;
    fitted.reserve(usual.size());
    for (const std::string& name : usual) {
        const std::string ext = ExtractFileExt(name);
        fitted.push_back(FitFileName(name.substr(0, name.size() - ext.size()), ext));
    }
    for (size_t i = 0; i < fitted.size(); ++i) {
        // Every first occurrence claims its name before any numbering. With {a.jpg, a.jpg,
        // a_2.jpg}, entries 0 and 2 keep theirs and entry 1 skips the taken a_2.jpg for a_3.jpg.
        if (taken.insert(fitted[i]).second) {
            names[i] = fitted[i];
            named[i] = true;
        }
    }
    for (size_t i = 0; i < fitted.size(); ++i) {
        if (named[i])
            continue;
        const std::string ext = ExtractFileExt(fitted[i]);
        const std::string stem = fitted[i].substr(0, fitted[i].size() - ext.size());
        // Ends once a number gives a name not yet taken; taken only ever holds finitely many
        // names.
        for (int64_t n = 2;; ++n) {
            std::string name = FitFileName(stem, "_" + std::to_string(n) + ext);
            if (taken.insert(name).second) {
                names[i] = std::move(name);
                break;
            }
        }
    }
    return names;
}

std::vector<std::string> PublishedNames(const TFileList& paths)
{
    // Two pictures under one name would be written to one file: the gallery
    // would show the last one written twice and lose the other.
    std::vector<std::string> usual;
    usual.reserve(paths.size());
    for (const std::string& path : paths)
        usual.push_back(PublishedName(path));
    return DistinctNames(usual, {});
}

void RedirectFileListToJpg(TFileList& files, const std::string& folder)
{
    std::string base = folder;
    AddSlashIfNotBlank(base);
    const std::vector<std::string> names = PublishedNames(files);
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = base + names[i];
}
