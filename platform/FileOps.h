#pragma once
// File operations of the desktop: the trash, forced deletion of a tree,
// copies that replace, and whole-file writes that never lose the old file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

// A file opened to read its bytes: a picture, a template, a copy's source.
// It is opened without waiting, since a named pipe with no writer (or a
// device) would hold open() for ever, and it is taken only when it is a
// regular file. Its size is taken at that moment and nothing beyond it is
// read, so a file that grows meanwhile, or a link to an endless device,
// cannot keep a reader going. Closed when the object goes.
class TReadOnlyFile {
public:
    // Raises EFOpenError "Cannot open file "PATH". TEXT" with the expanded
    // path and the system's text; for an entry that is no regular file the
    // text says what it is ("Is a directory", "Is a named pipe", "Is a
    // device", "Is a socket"). A device is refused before it is opened.
    explicit TReadOnlyFile(const std::string& path);
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    int Handle() const { return fd_; }
    // The size when the file was opened.
    uint64_t Size() const { return uint64_t(status_.st_size); }
    // Mode, owner and times when the file was opened.
    const struct stat& Status() const { return status_; }

    // Reads up to count bytes from the offset, never beyond Size(); fewer
    // when the file ended sooner (it shrank). A failed read raises
    // EFOpenError in the form above.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
    // The bytes from the start, at most limit of them and at most Size().
    std::vector<uint8_t> ReadPrefix(size_t limit) const;

private:
    std::string path_;
    int fd_ = -1;
    struct stat status_ {};
};

// True when the path leads (through links too) to a regular file: one
// that TReadOnlyFile takes.
bool IsRegularFile(const std::string& path);

// Moves a file or folder into the freedesktop trash; false when that is
// not possible (nothing is deleted then).
bool MoveToTrash(const std::string& path);

// Deletes a folder with everything in it, for good. Permissions are reset
// first so read-only entries go too; symbolic links are removed, never
// followed. What cannot be deleted is skipped, with the folders above it.
void DeleteTreeForced(const std::string& path);

// Copies a file with its permission bits and modification time. With
// failIfExists an existing target makes it fail (nothing is touched);
// otherwise the target is written over when it is a regular file, reached
// as ReplaceFileContents reaches it. Only a regular file is copied, and only
// as many bytes as it held when it was opened. False on failure.
bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists);

// Whether a replacing write waits until the new content is on the disk
// before it takes the old one's place. Files that can be made again any
// time (a published album) need not: the flush costs more than the write.
enum class TFlush { ToDisk, Lazily };

// The error code of the writes below for a target that is there but is no
// regular file (a named pipe, a device, a socket): it is left alone, not
// opened. No system error code has this value.
inline constexpr int kNotRegularFile = -1;

// The text for an error code of the writes below: the system's text, or for
// kNotRegularFile what the entry at the path is ("Is a named pipe", "Is a
// device", "Is a socket").
std::string FileErrorReason(const std::string& path, int error);

// Replaces the file's content as a whole. The bytes go to a new file in the
// same folder, which is flushed to disk (unless flush says Lazily) and only
// then renamed over the old one, so the old content stays whole until the
// new one is complete: a full
// disk, a folder that refuses new files or an error half way leave it as it
// was, and the new file is removed again. The result keeps an existing
// file's permission bits and, where the system allows, its owner and group;
// a symbolic link keeps pointing at the replaced file, and a file that may
// not be written stays unwritten. A link in a sticky folder that everyone
// may write (such as /tmp) is followed only when it is ours or the folder
// owner's (EACCES otherwise), and a target that is no regular file is
// refused (kNotRegularFile). Returns 0, or the system's error code of the
// step that failed.
int ReplaceFileContents(const std::string& path, const void* data, size_t size, TFlush flush = TFlush::ToDisk);

// As ReplaceFileContents for a file that exists; a file that does not exist
// yet is created directly, without the flush (there is nothing to lose), and
// removed again when writing it fails.
int WriteWholeFile(const std::string& path, const void* data, size_t size, TFlush flush = TFlush::ToDisk);
