#pragma once
// The program's own settings file "va.ini" in the settings folder: the two
// program options, the main window's place and size, the sizes of two
// panes and the recent projects.

#include <string>
#include <vector>

class TElIniFile;

// The window's bounds and pane sizes; the values stand for the defaults of
// keys missing from a file that exists.
struct TWindowPlacement {
    int Left = 10;
    int Top = 10;
    int Width = 572;
    int Height = 410;
    int MView = 188;  // height of the preview pane
    int LView = 188;  // width of the search pane
};

// SettingsFolder + "va.ini".
std::string ProgramSettingsPath();

// Reads place, size, panes and the recent projects: of the entries 0 to
// Count-1, at most the first four, which is all the list holds; each
// non-blank one unchanged, in order. False when there is no file: nothing
// is read then.
bool LoadWindowSettings(TElIniFile& store, TWindowPlacement& placement, std::vector<std::string>& recent);
// Reads the two options; without a file both stay as they are.
void LoadProgramOptions(TElIniFile& store, bool& renameFiles, bool& clearFolder);
// Writes the two options and saves the file.
void SaveProgramOptions(TElIniFile& store, bool renameFiles, bool clearFolder);
// Writes place, size, panes and the recent projects and saves the file.
// The recent list is written whole, Count matching its entries; a path the
// file could not keep is left out.
void SaveWindowSettings(TElIniFile& store, const TWindowPlacement& placement, const std::vector<std::string>& recent);
