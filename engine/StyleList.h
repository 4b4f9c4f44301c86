#pragma once
// The installed gallery styles: one per style cabinet in the program
// folder's "styles/".

#include <string>
#include <vector>

// The style names of the cabinets ("*.cab", any letter case) in the folder:
// each cabinet's file name without its final ".cab", so that
// StyleFilePath(folder, name, ".cab") finds that cabinet again
// ("my.blue.cab" gives "my.blue", "UPPER.CAB" gives "UPPER"). Folders and
// cabinets without a name before ".cab" are left out, and a name is listed
// once however many cabinets give it. Listed in name order without regard
// to letter case; a missing folder gives none.
std::vector<std::string> StyleNames(const std::string& stylesFolder);

// The file of a style with the given extension (".cab": its cabinet,
// ".jpg": its preview picture): stylesFolder + styleName + ext when that
// file exists; else, the letter case of the extension not counting, the
// file named styleName + that extension, the first in byte order of the
// names when several differ only in the extension's case. A style's files
// may come from a system that ignores letter case (UPPER.CAB), while names
// here are compared exactly. Without any such file, stylesFolder +
// styleName + ext, whose absence the caller reports.
std::string StyleFilePath(const std::string& stylesFolder, const std::string& styleName, const std::string& ext);
