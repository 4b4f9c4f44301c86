#pragma once
// The installed gallery styles: one per style cabinet in the program
// folder's "styles/".

#include <string>
#include <vector>

// The style names of the cabinets ("*.cab", any letter case) in the folder:
// each cabinet's file name without its final ".cab", so that the folder +
// name + ".cab" is that cabinet again ("my.blue.cab" gives "my.blue").
// Folders and cabinets without a name before ".cab" are left out. Listed in
// name order without regard to letter case; a missing folder gives none.
std::vector<std::string> StyleNames(const std::string& stylesFolder);
