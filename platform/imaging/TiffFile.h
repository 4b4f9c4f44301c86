#pragma once
// libtiff over memory buffers. libtiff's messages are kept for our errors
// instead of being printed, per handle, so decoding in several threads at
// once keeps each picture's own message.

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A field of the current directory, or its default, or fallback when
// libtiff has neither.
template <typename T>
T TiffField(TIFF* tif, ttag_t tag, T fallback)
{
    T value = fallback;
    if (!TIFFGetFieldDefaulted(tif, tag, &value))
        return fallback;
    return value;
}

class TTiffFile {
public:
    // Opens a TIFF held in memory for reading; raises a read error naming
    // the format when libtiff refuses it.
    TTiffFile(const uint8_t* data, size_t size, const char* format);
    // Starts a TIFF in memory for writing, little-endian or big-endian
    // (most significant byte first).
    explicit TTiffFile(const char* format, bool bigEndian = false);
    ~TTiffFile();
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    TIFF* Handle() const { return tif_; }
    // libtiff's last error, or a general text when it gave none.
    std::string LastError() const;
    [[noreturn]] void FailRead() const;
    [[noreturn]] void FailWrite() const;
    // Writes the directory and returns the file's bytes.
    std::vector<uint8_t> Finish();

private:
    static int OnError(TIFF*, void* self, const char* module, const char* fmt, va_list args);
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
    static tmsize_t Read(thandle_t self, void* buf, tmsize_t size);
    static tmsize_t Write(thandle_t self, void* buf, tmsize_t size);
    static toff_t Seek(thandle_t self, toff_t offset, int whence);
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t self);
    static int Map(thandle_t self, void** base, toff_t* size);
    static void Unmap(thandle_t, void*, toff_t) {}
    void Open(const char* mode);

    const char* format_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> out_;
    bool writing_ = false;
    uint64_t pos_ = 0;
    std::string lastError_;
    TIFF* tif_ = nullptr;
};
