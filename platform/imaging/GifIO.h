#pragma once
// giflib over memory buffers, for the GIF codec and the turn of GIF files:
// reading from bytes, writing into a vector, closing however the holder
// ends, and giflib's error codes as messages.

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What giflib reads from.
struct TGifInput {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

// giflib's message for an error code ("damaged data" when it has none).
std::string GifMessage(int error);

struct TDGifClose {
    void operator()(GifFileType* gif) const;
};

struct TEGifClose {
    void operator()(GifFileType* gif) const;
};

using TGifReadFile = std::unique_ptr<GifFileType, TDGifClose>;
using TGifWriteFile = std::unique_ptr<GifFileType, TEGifClose>;

// A GIF read from input, which must outlive it. Raises a read error
// naming the format when giflib cannot open it.
TGifReadFile OpenGifInput(TGifInput& input, const char* format);

// A GIF written into out, which must outlive it. Raises a write error when
// giflib cannot open it.
TGifWriteFile OpenGifOutput(std::vector<uint8_t>& out, const char* format);

// Reads the records before the file's first picture and its image
// descriptor (gif->Image then describes it), handing each extension's
// code and first block (giflib's, its size first) to onExtension. Raises a
// read error naming the format for damaged records, a file without a
// picture, or a picture of no size.
void ReadToFirstImage(GifFileType* gif, const char* format,
                      const std::function<void(int code, const GifByteType* block)>& onExtension = {});
