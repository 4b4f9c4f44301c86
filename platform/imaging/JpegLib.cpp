/*
 * Connects libjpeg to C++. Its fatal errors jump back through the error manager's jump buffer and
 * are raised as EImageError, its warnings only record whether data ran out, and compressed output
 * goes into a std::vector that doubles as it fills. TJpegDecompressor and TJpegCompressor each own
 * a libjpeg object with its error manager, and the compressor also its destination.
 */
#include "JpegLib.h"

#include <cstring>
#include <new>

#include <jerror.h>

#include "ImageCodec.h"

namespace {

void ErrorExit(j_common_ptr cinfo)
{
    // libjpeg's error_exit must not return. The cast relies on pub lying at the start of
    // TJpegErrorManager, since cinfo->err points to it.
    std::longjmp(reinterpret_cast<TJpegErrorManager*>(cinfo->err)->jump, 1);
}

// Corrupt-data warnings that libjpeg recovers from are common in camera
// files and ignored; what matters is the file ending while the decoder
// still needed data. The end alone is harmless: many files lack only their
// EOI marker, and the decoder reads ahead.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    // Running out of data marks the end; a marker met after that means the decoder needed more,
    // which CheckDataComplete reports.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->endOfFile = true;
    else if (cinfo->err->msg_code == JWRN_HIT_MARKER && err->endOfFile)
        err->dataMissing = true;
}

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegCompressor::TDestination*>(cinfo->dest);
    dest->out->resize(65536);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegCompressor::TDestination*>(cinfo->dest);
    const size_t used = dest->out->size();
    bool grown = true;
    try {
        // libjpeg calls this only when the buffer is full, so every byte so far is kept and
        // writing resumes at used: at 65536 in a buffer of 131072.
        dest->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Outside the handler: the error callback jumps away.
    if (!grown)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegCompressor::TDestination*>(cinfo->dest);
    // Cuts the vector to the bytes actually written.
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

} // namespace

void InitJpegErrorManager(TJpegErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
}

std::string JpegMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    return text;
}

TJpegDecompressor::TJpegDecompressor()
{
    std::memset(&cinfo_, 0, sizeof cinfo_);
    InitJpegErrorManager(err_);
    cinfo_.err = &err_.pub;
    Guard([this] { jpeg_create_decompress(&cinfo_); });
}

TJpegDecompressor::~TJpegDecompressor() { jpeg_destroy_decompress(&cinfo_); }

void TJpegDecompressor::RaiseError()
{
    throw EImageError("Damaged JPEG picture: " + JpegMessage(reinterpret_cast<j_common_ptr>(&cinfo_)));
}

void TJpegDecompressor::CheckDataComplete() const
{
    if (err_.dataMissing)
        throw EImageError("Damaged JPEG picture: Premature end of JPEG file");
}

TJpegCompressor::TJpegCompressor(std::vector<uint8_t>& out)
{
    std::memset(&cinfo_, 0, sizeof cinfo_);
    InitJpegErrorManager(err_);
    cinfo_.err = &err_.pub;
    Guard([this] { jpeg_create_compress(&cinfo_); });
    dest_.pub.init_destination = InitDestination;
    dest_.pub.empty_output_buffer = EmptyOutputBuffer;
    dest_.pub.term_destination = TermDestination;
    dest_.out = &out;
    // Set after jpeg_create_compress, which clears the structure apart from err.
    cinfo_.dest = &dest_.pub;
}

TJpegCompressor::~TJpegCompressor() { jpeg_destroy_compress(&cinfo_); }

void TJpegCompressor::RaiseError()
{
    throw EImageError("Cannot write JPEG picture: " + JpegMessage(reinterpret_cast<j_common_ptr>(&cinfo_)));
}
