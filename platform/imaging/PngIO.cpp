/*
 * Connects libpng to memory through TPngIO: reads take bytes from Data at Pos, writes append to
 * Out, and errors copy libpng's message into Message, then jump back to the setjmp of the wrapper
 * that made the call. The holders pass io as both error and I/O pointer and free the structures in
 * their destructors.
 */
#include "PngIO.h"

#include <cstdio>
#include <cstring>

#include "CodecUtils.h"

namespace {

void OnError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<TPngIO*>(png_get_error_ptr(png));
    std::snprintf(io->Message, sizeof io->Message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep dst, size_t count)
{
    auto* io = static_cast<TPngIO*>(png_get_io_ptr(png));
    // Pos never passes Size, so this cannot wrap; a short read becomes a libpng error.
    if (count > io->Size - io->Pos)
        png_error(png, "data truncated");
    std::memcpy(dst, io->Data + io->Pos, count);
    io->Pos += count;
}

void WriteBytes(png_structp png, png_bytep src, size_t count)
{
    auto* io = static_cast<TPngIO*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        io->Out->insert(io->Out->end(), src, src + count);
    } catch (...) {
        stored = false;
    }
    // png_error runs after the catch block has ended, so no C++ exception passes through libpng.
    if (!stored)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

} // namespace

TPngReadStructs::TPngReadStructs(TPngIO& io, const char* format)
{
    Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (Png)
        Info = png_create_info_struct(Png);
    if (!Png || !Info) {
        // The constructor throws, so no destructor runs: whatever was made is freed here.
        png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
        throw ReadError(format, "out of memory");
    }
    png_set_read_fn(Png, &io, ReadBytes);
}

TPngReadStructs::~TPngReadStructs() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }

TPngWriteStructs::TPngWriteStructs(TPngIO& io, const char* format)
{
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (Png)
        Info = png_create_info_struct(Png);
    if (!Png || !Info) {
        png_destroy_write_struct(&Png, Info ? &Info : nullptr);
        throw WriteError(format, "out of memory");
    }
    png_set_write_fn(Png, &io, WriteBytes, FlushNothing);
}

TPngWriteStructs::~TPngWriteStructs() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
