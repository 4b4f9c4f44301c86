#pragma once
// File operations of the desktop: the trash, forced deletion of a tree,
// copies that replace.

#include <string>

// Moves a file or folder into the freedesktop trash; false when that is
// not possible (nothing is deleted then).
bool MoveToTrash(const std::string& path);

// Deletes a folder with everything in it, for good. Permissions are reset
// first so read-only entries go too; symbolic links are removed, never
// followed. What cannot be deleted is skipped, with the folders above it.
void DeleteTreeForced(const std::string& path);

// Copies a file with its permission bits and modification time. With
// failIfExists an existing target makes it fail (nothing is touched);
// otherwise the target is replaced. False on failure.
bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists);
