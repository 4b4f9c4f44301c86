#pragma once
// libpng over memory buffers, for the PNG codec and the rewrite of PNG
// files. libpng reports errors by longjmp, which must not cross C++ frames
// that own objects: every libpng call that can fail runs in a small
// function that holds nothing but its setjmp, and the callbacks here keep
// libpng's message for our error.

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// What libpng reads from (Data, Size, Pos) or writes to (Out), and its
// last error message.
struct TPngIO {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    std::vector<uint8_t>* Out = nullptr;
    char Message[256] = "damaged data";
};

// libpng's structures for reading from io, freed however their holder
// ends (also when its constructor throws). Raises a read error naming the
// format when libpng cannot make them.
struct TPngReadStructs {
    TPngReadStructs(TPngIO& io, const char* format);
    ~TPngReadStructs();
    TPngReadStructs(const TPngReadStructs&) = delete;
    TPngReadStructs& operator=(const TPngReadStructs&) = delete;

    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

// The same for writing into io.Out, which the caller sets.
struct TPngWriteStructs {
    TPngWriteStructs(TPngIO& io, const char* format);
    ~TPngWriteStructs();
    TPngWriteStructs(const TPngWriteStructs&) = delete;
    TPngWriteStructs& operator=(const TPngWriteStructs&) = delete;

    png_structp Png = nullptr;
    png_infop Info = nullptr;
};
