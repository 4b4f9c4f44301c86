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

// The temporary album folder, where the unpacked style lives while
// publishing: a folder of this process's own under TempFolder (or the
// system temporary folder when that is blank), made on first use under a
// new name that no existing entry has, readable by this user only, and
// ending in "/". /tmp is shared by every user and program, so a folder
// there under a fixed name could be anyone's. Raises EInOutError when no
// such folder can be made.
std::string GetAlbumTempFolder();

// Deletes the temporary album folder this process made, with everything in
// it, for good; the next GetAlbumTempFolder makes a new one. A folder this
// process did not make is never touched; without one nothing happens.
void DeleteAlbumTempFolder();
