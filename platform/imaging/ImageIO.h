#pragma once
// Picture files: their bytes, and the picture input/output object that
// loads a file into a bitmap, the reader chosen by the file's content, and
// saves it in the format its extension names. File access and coding are separate steps, so that callers
// can hold a lock only around the disk access.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileOps.h"
#include "ImageCodec.h"

// The largest picture file read: no picture there is comes near it, and a
// larger file read whole would only exhaust the memory.
inline constexpr uint64_t kPictureFileLimit = uint64_t(1) << 30;

// The whole file, as large as it was when opened; only a regular file of
// at most kPictureFileLimit bytes is read (TReadOnlyFile). Raises
// EFOpenError "Cannot open file "PATH". TEXT" with the expanded path and the
// system's text, or for a larger file "File too large (a picture file may
// hold at most 1 GB)".
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Creates or replaces the file with the bytes; an existing file is replaced
// as a whole (ReplaceFileContents), so a failed write leaves it as it was.
// Raises EFCreateError "Cannot create file "PATH". TEXT" in the same form.
// A file that can be made again any time may skip the flush to disk.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, TFlush flush = TFlush::ToDisk);

// Runs step, which works on the picture of the file at path (decodes its
// bytes, reads its facts, turns its data, encodes it for writing back) and
// returns what step returns. A picture error that step raises names the
// file (EImageError::NameFile): among many pictures the user must learn
// which one is damaged. Errors of the file itself name it already and pass
// as they are.
template <typename Step>
decltype(auto) ReadingPictureFile(const std::string& path, Step&& step)
{
    try {
        return std::forward<Step>(step)();
    } catch (EImageError& e) {
        e.NameFile(path);
        throw;
    }
}

// The bytes of one picture file after another, mapped into memory from the
// system's file cache rather than copied: the mapping is made (and the
// file read from the disk, if need be) by ReadFile, so that a caller
// holding a lock around disk access holds it only for that, and decodes
// from the memory afterwards. Only a regular file is taken, and no more of
// it than its size when it was opened. Should the file shrink while it is
// mapped, or the disk fail to give a part of it, what is missing reads as
// zeros instead of ending the program, and CheckWhole tells. One thread
// uses an object at a time.
class TFileBuffer {
public:
    TFileBuffer() = default;
    ~TFileBuffer();
    TFileBuffer(const TFileBuffer&) = delete;
    TFileBuffer& operator=(const TFileBuffer&) = delete;

    // Replaces the content by the file's. Raises EFOpenError as
    // ReadFileBytes does, a file too large included; the content is then
    // empty.
    void ReadFile(const std::string& path);
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Raises EFOpenError "Cannot open file "PATH". Input/output error" when
    // a part of the file could not be had since ReadFile.
    void CheckWhole() const;

private:
    void Unmap();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
    std::string path_;
    // Memory of a file that cannot be mapped, kept from file to file.
    std::unique_ptr<uint8_t[]> copy_;
    size_t copyCapacity_ = 0;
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
