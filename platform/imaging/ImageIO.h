#pragma once
// Picture files: their bytes, and the picture input/output object that
// loads a file into a bitmap, the reader chosen by the file's content, and
// saves it in the format its extension names. File access and coding are separate steps, so that callers
// can hold a lock only around the disk access.

#include <cstdint>
#include <string>
#include <vector>

#include "ImageCodec.h"

// The whole file, as large as it was when opened; only a regular file is
// read (TReadOnlyFile). Raises EFOpenError "Cannot open file "PATH". TEXT"
// with the expanded path and the system's text.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Creates or replaces the file with the bytes; an existing file is replaced
// as a whole (ReplaceFileContents), so a failed write leaves it as it was.
// Raises EFCreateError "Cannot create file "PATH". TEXT" in the same form.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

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
