#pragma once
// libjpeg objects that clean up after themselves and turn libjpeg's errors
// into exceptions.
//
// libjpeg reports errors through a callback that must not return. It jumps
// back to the setjmp in RunGuarded; the code between the two (the steps
// given to Guard) therefore holds no object with a destructor, and C++
// exceptions are raised only after the jump.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct TJpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool endOfFile = false;
    bool dataMissing = false;
};

// Sets up the manager: errors jump, warnings are noted, not printed.
void InitJpegErrorManager(TJpegErrorManager& err);
std::string JpegMessage(j_common_ptr cinfo);

template <class F>
bool RunGuarded(TJpegErrorManager& err, F& step)
{
    if (setjmp(err.jump))
        return false;
    step();
    return true;
}

class TJpegDecompressor {
public:
    TJpegDecompressor();
    ~TJpegDecompressor();
    TJpegDecompressor(const TJpegDecompressor&) = delete;
    TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

    // Runs a step of libjpeg calls; an error raises EImageError "Damaged
    // JPEG picture: " and libjpeg's message.
    template <class F>
    void Guard(F step)
    {
        if (!RunGuarded(err_, step))
            RaiseError();
    }

    // Raises "Damaged JPEG picture: Premature end of JPEG file" when the
    // file ended while the decoder still needed data: the picture would be
    // incomplete.
    void CheckDataComplete() const;
    // Whether the decoder asked for data past the file's end: the source
    // then hands it an end marker of its own.
    bool ReachedFileEnd() const { return err_.endOfFile; }
    jpeg_decompress_struct& Info() { return cinfo_; }

private:
    [[noreturn]] void RaiseError();

    TJpegErrorManager err_;
    jpeg_decompress_struct cinfo_;
};

// A compressor whose output goes into a growing byte vector.
class TJpegCompressor {
public:
    explicit TJpegCompressor(std::vector<uint8_t>& out);
    ~TJpegCompressor();
    TJpegCompressor(const TJpegCompressor&) = delete;
    TJpegCompressor& operator=(const TJpegCompressor&) = delete;

    // As TJpegDecompressor::Guard, with "Cannot write JPEG picture: ".
    template <class F>
    void Guard(F step)
    {
        if (!RunGuarded(err_, step))
            RaiseError();
    }

    jpeg_compress_struct& Info() { return cinfo_; }

    struct TDestination {
        jpeg_destination_mgr pub;
        std::vector<uint8_t>* out;
    };

private:
    [[noreturn]] void RaiseError();

    TJpegErrorManager err_;
    jpeg_compress_struct cinfo_;
    TDestination dest_{};
};
