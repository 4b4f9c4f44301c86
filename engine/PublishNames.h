#pragma once
// How published files are named: the workers write under these names,
// renaming starts from them and the pages link to them, so all of them go
// through the routines here.

#include <string>

#include "VATypes.h"

// Every occurrence of search replaced, left to right, not overlapping,
// case-sensitive; an empty search text leaves the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
inline std::string ReplaceAllText(const std::string& source, const std::string& search, const std::string& replacement)
{
    return ReplaceAll(source, search, replacement);
}

// The name with every occurrence of its own extension text (from its last
// "." to its end) replaced by ext: a.png.b.png gives a.jpg.b.jpg.
std::string ChangeExt(const std::string& fileName, const std::string& ext);
inline std::string ChangeFileExtTo(const std::string& fileName, const std::string& ext) { return ChangeExt(fileName, ext); }

// The name with every occurrence of its extension text removed, trimmed.
std::string StripFileExt(const std::string& fileName);

// The published name of a picture: the file-name part of its path with its
// extension text replaced by ".jpg".
std::string PublishedName(const std::string& path);

// Points every entry at folder (a "/" added when it is not blank and lacks
// one) + the entry's published name.
void RedirectFileListToJpg(TFileList& files, const std::string& folder);
