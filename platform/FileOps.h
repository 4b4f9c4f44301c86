#pragma once
// File operations of the desktop: the trash, forced deletion of a tree,
// copies that replace, and whole-file writes that never lose the old file.

#include <cstddef>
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

// Replaces the file's content as a whole. The bytes go to a new file in the
// same folder, which is flushed to disk and only then renamed over the old
// one, so the old content stays whole until the new one is complete: a full
// disk, a folder that refuses new files or an error half way leave it as it
// was, and the new file is removed again. The result keeps an existing
// file's permission bits and, where the system allows, its owner and group;
// a symbolic link keeps pointing at the replaced file, and a file that may
// not be written stays unwritten. Returns 0, or the system's error code of
// the step that failed.
int ReplaceFileContents(const std::string& path, const void* data, size_t size);

// As ReplaceFileContents for a file that exists; a file that does not exist
// yet is created directly, without the flush (there is nothing to lose), and
// removed again when writing it fails.
int WriteWholeFile(const std::string& path, const void* data, size_t size);
