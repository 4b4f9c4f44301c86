#pragma once
// The per-user and per-installation folders every other part builds paths
// from, and the start-up defaults of a project. Every folder path ends with
// "/".

#include <string>

#include "VATypes.h"

extern std::string SettingsFolder;      // XDG config home + "ZizudivOzad/Album/"
extern std::string AlbumsFolder;        // documents folder + "My Photo Albums/"
extern std::string TempFolder;          // the system temporary folder
extern std::string ProgramFolder;       // folder of the program file
extern std::string CurrentProjectPath;  // the open project file

// The system temporary folder as the system reports it ($TMPDIR, else
// /tmp), without a trailing separator added.
std::string GetTempFolder();

// Works out the three folders; the settings folder is created.
void InitAppFolders(std::string& settingsFolder, std::string& albumsFolder, std::string& tempFolder);

// The start-up defaults of a project, with the album folder given.
void SetProjectDefaults(TVAProperties& properties, const std::string& albumsFolder);

// TempFolder + "album/": the unpacked style lives here while publishing.
std::string GetAlbumTempFolder();
