#pragma once
// The keys of a project file (".vas") as the main window reads and writes
// them through its project store, the picture list in the "Files" section,
// the unnamed project and the checks made before a project is saved.

#include <string>

#include "VATypes.h"

class TElIniFile;

// The file name of a project never saved under a name of its own.
inline constexpr const char* kUnnamedProject = "default.vas";

// True when the file name part of the path is exactly "default.vas"
// (letter case counts: "Default.vas" is a name of its own).
bool IsUnnamedProject(const std::string& path);

// Where the unnamed project is kept: the settings folder, the user's own.
// Not the temporary folder, which every user of the machine shares, nor
// whatever folder the program was started from.
std::string UnnamedProjectPath();

// "Vantelo Ridud Udoruv - " + the file name part of the path.
std::string ProjectCaption(const std::string& path);

// Reads the settings with the main window's defaults for missing keys.
void ReadProjectProperties(const TElIniFile& store, TVAProperties& properties);

// Writes the ten keys the main window owns, in their order. Keys only the
// wizard writes (Album UseWidth and UseHeight, the Encoding section) keep
// whatever the store holds.
void WriteProjectProperties(TElIniFile& store, const TVAProperties& properties);

// The picture list: values "0", "1", ... of "Files" up to the first
// missing number, as stored.
TFileList ReadProjectFiles(const TElIniFile& store);

// Clears "Files" and writes the paths as "0" to n-1, each trimmed of
// blanks and control characters. A store without the section gets none
// when there are no paths. A path the store cannot keep (a line break)
// raises the store's error before the section is touched, so the list it
// holds stays whole.
void WriteProjectFiles(TElIniFile& store, const TFileList& files);

// True when a picture path comes back from a project file as it went in:
// the store keeps no line break, and the list is written trimmed, so the
// path may not begin or end in a blank or control character either.
bool ProjectFileKeepsPath(const std::string& path);

// Checks the settings before a save and raises the first failure with its
// message; creates the album folder with its missing parents.
bool ValidateProject(const TVAProperties& properties);
