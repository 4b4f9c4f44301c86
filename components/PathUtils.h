#pragma once
// Folder paths and their trailing separator, and the copy of a folder
// tree's files that never overwrites. "/" separates folders.

#include <string>

// Appends "/" unless the path is empty or already ends with one.
void AddSlash(std::string& path);
std::string WithSlash(const std::string& path);
std::string AddBackslash(const std::string& path);
// Appends "/" when the path, trimmed of blanks, is not empty and its last
// (untrimmed) character is not "/".
void AddSlashIfNotBlank(std::string& path);

// Copies the files of a folder tree into target without overwriting, in
// listing order; sub-folders are copied only into existing counterparts.
// Stops at the first file that cannot be copied and returns false; a
// source that cannot be listed copies nothing and returns true.
bool CopyFolderFiles(std::string source, const std::string& target);
