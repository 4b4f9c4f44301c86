#pragma once
// Picture files: their bytes, and the picture input/output object that
// loads a file into a bitmap, the reader chosen by the file's content, and
// saves it in the format its extension names. File access and coding are separate steps, so that callers
// can hold a lock only around the disk access.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileOps.h"
#include "ImageCodec.h"

// The whole file, as large as it was when opened; only a regular file is
// read (TReadOnlyFile). Raises EFOpenError "Cannot open file "PATH". TEXT"
// with the expanded path and the system's text.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Creates or replaces the file with the bytes; an existing file is replaced
// as a whole (ReplaceFileContents), so a failed write leaves it as it was.
// Raises EFCreateError "Cannot create file "PATH". TEXT" in the same form.
// A file that can be made again any time may skip the flush to disk.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, TFlush flush = TFlush::ToDisk);

// The bytes of one picture file after another, in memory that is kept from
// file to file: reading a photo is then a single copy from the system's
// file cache, with no fresh memory to clear and fault in, which matters
// where reads are made under a lock. Only a regular file is read, and no
// more of it than its size when it was opened.
class TFileBuffer {
public:
    // Replaces the content by the file's. Raises EFOpenError as
    // ReadFileBytes does; the content is then empty.
    void ReadFile(const std::string& path);
    const uint8_t* Data() const { return data_.get(); }
    size_t Size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

// The type whose reader reads the file (FileTypeOfPicture over its first
// bytes); by the extension alone when the file cannot be read or is no
// regular file.
TImageFileType FileTypeOfFile(const std::string& path);

class TImageIO {
public:
    explicit TImageIO(TBitmap& bitmap) : bitmap_(bitmap) {}

    // The loaded picture's size as stored in its file, its depth and its
    // metadata; saving writes this metadata.
    TPictureInfo& Params() { return params_; }
    const TPictureInfo& Params() const { return params_; }
    TBitmap& Bitmap() { return bitmap_; }
    const TBitmap& Bitmap() const { return bitmap_; }

    // A failed load leaves the bitmap and the parameters as they were.
    void LoadFromFile(const std::string& path, const TDecodeRequest& request = {});
    void LoadFromBuffer(const std::vector<uint8_t>& bytes, TImageFileType type, const TDecodeRequest& request = {});
    // The parameters only; the pixels are not decoded and the bitmap stays.
    void ReadInfoFromFile(const std::string& path);

    // Saves by the path's extension. A format that cannot be written here
    // writes nothing, not even an empty file, and returns false.
    bool SaveToFile(const std::string& path) const;
    // Encodes into memory; raises EImageError for a format that cannot be
    // written.
    std::vector<uint8_t> SaveToBuffer(TImageFileType type) const;

private:
    TBitmap& bitmap_;
    TPictureInfo params_;
};
