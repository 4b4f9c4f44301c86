/*
 * Connects giflib to memory buffers. Reads come from a TGifInput through ReadBytes, and writes
 * append to a vector through WriteBytes; each callback finds its buffer through the file's
 * UserData. Handles are held by smart pointers whose deleters close them. ReadToFirstImage walks
 * the records up to the first image descriptor and passes each extension to a callback.
 */
#include "GifIO.h"

#include <algorithm>
#include <cstring>

#include "CodecUtils.h"

namespace {

int ReadBytes(GifFileType* gif, GifByteType* dst, int count)
{
    auto* in = static_cast<TGifInput*>(gif->UserData);
    // Copies at most what is left. A negative count reads nothing, and a short count shows that
    // the data has ended.
    const size_t n = std::min(size_t(std::max(count, 0)), in->Size - in->Pos);
    if (n > 0)
        std::memcpy(dst, in->Data + in->Pos, n);
    in->Pos += n;
    return int(n);
}

int WriteBytes(GifFileType* gif, const GifByteType* src, int count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    // A failed insert returns 0, so no exception crosses giflib's C code.
    try {
        out->insert(out->end(), src, src + count);
    } catch (...) {
        return 0;
    }
    return count;
}

} // namespace

std::string GifMessage(int error)
{
    const char* text = GifErrorString(error);
    // Codes that giflib has no text for get a generic message.
    return text ? text : "damaged data";
}

void TDGifClose::operator()(GifFileType* gif) const
{
    int error = 0;
    DGifCloseFile(gif, &error);
}

void TEGifClose::operator()(GifFileType* gif) const
{
    int error = 0;
    EGifCloseFile(gif, &error);
}

TGifReadFile OpenGifInput(TGifInput& input, const char* format)
{
    int error = 0;
    TGifReadFile file(DGifOpen(&input, ReadBytes, &error));
    if (!file)
        throw ReadError(format, GifMessage(error));
    return file;
}

TGifWriteFile OpenGifOutput(std::vector<uint8_t>& out, const char* format)
{
    int error = 0;
    TGifWriteFile file(EGifOpen(&out, WriteBytes, &error));
    if (!file)
        throw WriteError(format, GifMessage(error));
    return file;
}

void ReadToFirstImage(GifFileType* gif, const char* format,
                      const std::function<void(int code, const GifByteType* block)>& onExtension)
{
    const auto fail = [gif, format] { throw ReadError(format, GifMessage(gif->Error)); };
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            fail();
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            throw ReadError(format, "the file holds no picture");
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            fail();
        if (onExtension)
            onExtension(code, block);
        // The remaining sub-blocks of the extension must be consumed before the next record type
        // can be read.
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                fail();
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        fail();
    // Images with no pixels are rejected here, so callers can size buffers from them.
    if (gif->Image.Width <= 0 || gif->Image.Height <= 0)
        throw ReadError(format, "invalid size");
}
