#pragma once
// How published files are named: the workers write under these names,
// renaming starts from them and the pages link to them, so all of them go
// through the routines here.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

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

// The most bytes a file name may have: the file systems' limit. A legal
// name that becomes longer when it is published (".html" for ".jpg", "_2"
// added) would stop the run.
inline constexpr size_t kMaxFileNameBytes = 255;

// stem + tail, the stem shortened as far as the whole needs to stay within
// kMaxFileNameBytes, cut between UTF-8 characters.
std::string FitFileName(const std::string& stem, const std::string& tail);

// The names by list entry, each one different from the others and from
// the names taken, and each within kMaxFileNameBytes (a longer one is
// shortened before its extension): an entry keeps its usual name unless an
// earlier entry or a taken name has it; each later one gets the name with
// "_" and the first free number from 2 on put before its extension
// (a_2.jpg), in list order, which gives the same names every time.
std::vector<std::string> DistinctNames(const std::vector<std::string>& usual, std::set<std::string> taken);

// The published names of a run's pictures, by picture, each one different
// from the others: the workers write under them, and renaming and the
// pages start from them. A picture keeps its published name unless an
// earlier picture of the list has it too (a.jpg next to a.png, or a.jpg
// from two folders), so galleries without such pictures stay as they were;
// each later one gets the name with "_" and the first number from 2 on put
// before its extension that names no other picture of the run (a_2.jpg),
// in list order, which gives the same names every run. Names that would be
// too long for a file name are shortened (DistinctNames).
std::vector<std::string> PublishedNames(const TFileList& paths);

// Points every entry at folder (a "/" added when it is not blank and lacks
// one) + the entry's published name among the list's (PublishedNames).
void RedirectFileListToJpg(TFileList& files, const std::string& folder);
