#include "PublishNames.h"

#include "PathUtils.h"
#include "SysUtils.h"

std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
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
    return ReplaceAll(fileName, ExtractFileExt(fileName), ext);
}

std::string StripFileExt(const std::string& fileName)
{
    return Trim(ReplaceAll(fileName, ExtractFileExt(fileName), std::string()));
}

std::string PublishedName(const std::string& path) { return ChangeExt(ExtractFileName(path), ".jpg"); }

void RedirectFileListToJpg(TFileList& files, const std::string& folder)
{
    std::string base = folder;
    AddSlashIfNotBlank(base);
    for (std::string& entry : files)
        entry = base + PublishedName(entry);
}
