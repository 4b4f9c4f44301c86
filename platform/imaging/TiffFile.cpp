/*
 * Connects libtiff's client interface to memory. For reading it serves the caller's buffer, which
 * it does not copy and which must outlive the object; for writing it grows out_ as libtiff writes.
 * pos_ is the one cursor that Read, Write and Seek share. Each object installs its own error
 * handler, so lastError_ holds its own handle's message for FailRead and FailWrite. A writer's
 * bytes are taken with Finish, which closes the handle; otherwise the destructor closes it.
 */
#include "TiffFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CodecUtils.h"

TTiffFile::TTiffFile(const uint8_t* data, size_t size, const char* format)
    : format_(format), data_(data), size_(size)
{
    Open("r");
    if (!tif_)
        FailRead();
}

TTiffFile::TTiffFile(const char* format, bool bigEndian) : format_(format), writing_(true)
{
    Open(bigEndian ? "wb" : "wl");
    if (!tif_)
        FailWrite();
}

TTiffFile::~TTiffFile()
{
    if (tif_)
        TIFFClose(tif_);
}

void TTiffFile::Open(const char* mode)
{
    // Messages that reach libtiff's process-wide handlers (there are a few
    // outside any open file) are dropped rather than printed.
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        throw EImageError(std::string(format_) + ": out of memory");
    // The object itself rides along as client data for both handlers and for all I/O callbacks,
    // which cast it back.
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
    // libtiff refuses any single allocation larger than the bitmap limit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxBitmapBytes));
    // Map and Unmap are given only when reading, where libtiff may use the caller's buffer in
    // place.
    tif_ = TIFFClientOpenExt("memory", mode, this, Read, Write, Seek, Close, Size, writing_ ? nullptr : Map,
                             writing_ ? nullptr : Unmap, options);
    TIFFOpenOptionsFree(options);
}

std::string TTiffFile::LastError() const { return lastError_.empty() ? "damaged data" : lastError_; }

void TTiffFile::FailRead() const { throw ReadError(format_, LastError()); }

void TTiffFile::FailWrite() const { throw WriteError(format_, LastError()); }

std::vector<uint8_t> TTiffFile::Finish()
{
    TIFF* tif = tif_;
    // tif_ is cleared first, so the destructor never closes the handle a second time, even when
    // the flush fails and FailWrite throws.
    tif_ = nullptr;
    const bool flushed = TIFFFlush(tif) == 1;
    TIFFClose(tif);
    if (!flushed)
        FailWrite();
    return std::move(out_);
}

int TTiffFile::OnError(TIFF*, void* self, const char*, const char* fmt, va_list args)
{
    char text[512];
    // Messages longer than 511 characters are cut.
    std::vsnprintf(text, sizeof text, fmt, args);
    static_cast<TTiffFile*>(self)->lastError_ = text;
    return 1;
}

tmsize_t TTiffFile::Read(thandle_t handle, void* buf, tmsize_t size)
{
    auto* self = static_cast<TTiffFile*>(handle);
    // A seek may leave pos_ at or past the end; reads there give 0 bytes, and others are clamped
    // to what remains.
    if (self->writing_ || size < 0 || self->pos_ >= self->size_)
        return 0;
    const size_t count = std::min<uint64_t>(uint64_t(size), self->size_ - self->pos_);
    std::memcpy(buf, self->data_ + self->pos_, count);
    self->pos_ += count;
    return tmsize_t(count);
}

tmsize_t TTiffFile::Write(thandle_t handle, void* buf, tmsize_t size)
{
    auto* self = static_cast<TTiffFile*>(handle);
    // Writes reaching past twice the bitmap limit fail.
    if (!self->writing_ || size < 0 || self->pos_ + uint64_t(size) > kMaxBitmapBytes * 2)
        return -1;
    const size_t end = size_t(self->pos_) + size_t(size);
    // A failed growth returns -1 rather than letting the exception through libtiff.
    try {
        // Writing after a seek past the end zero-fills the gap: with 50 bytes held, 8 bytes
        // written at 100 give 108 bytes, with 50 to 99 zero.
        if (self->out_.size() < end)
            self->out_.resize(end);
    } catch (...) {
        return -1;
    }
    std::memcpy(self->out_.data() + self->pos_, buf, size_t(size));
    self->pos_ = end;
    return size;
}

toff_t TTiffFile::Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* self = static_cast<TTiffFile*>(handle);
    const uint64_t end = self->writing_ ? self->out_.size() : self->size_;
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = self->pos_;
    else if (whence == SEEK_END)
        base = end;
    // The new position is not bounded; only Read and Write limit what it reaches.
    self->pos_ = base + offset;
    return self->pos_;
}

toff_t TTiffFile::Size(thandle_t handle)
{
    auto* self = static_cast<TTiffFile*>(handle);
    return self->writing_ ? self->out_.size() : self->size_;
}

int TTiffFile::Map(thandle_t handle, void** base, toff_t* size)
{
    auto* self = static_cast<TTiffFile*>(handle);
    *base = const_cast<uint8_t*>(self->data_);
    *size = self->size_;
    return 1;
}
