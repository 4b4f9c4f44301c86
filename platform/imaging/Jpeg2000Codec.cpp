// JPEG 2000 through OpenJPEG: the JP2 file format and bare code streams
// (the reader goes by the file's signature, so either kind loads under
// either extension). Components of any precision are scaled to 8 bits and
// sub-sampled ones stretched; writing is lossless (reversible 5/3 wavelet).
#include "ImageCodec.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "CodecUtils.h"

namespace {

// Each deleter hands its object to OpenJPEG's own destroy function, so the codec, stream and image
// are freed on every exit, an unwinding ReadError or WriteError included.
struct TCodecFree {
    void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct TStreamFree {
    void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};
struct TImageFree {
    void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};
using TCodecPtr = std::unique_ptr<opj_codec_t, TCodecFree>;
using TStreamPtr = std::unique_ptr<opj_stream_t, TStreamFree>;
using TImagePtr = std::unique_ptr<opj_image_t, TImageFree>;

// A memory buffer as OpenJPEG's stream: read from data, or written into out.
struct TBuffer {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    // Null when reading; Limit tells the two directions apart by it.
    std::vector<uint8_t>* Out = nullptr;
    // One position shared by the read, write, skip and seek callbacks. When writing, a skip or
    // seek may leave it past the end of Out, and WriteBytes grows Out to reach it.
    size_t Pos = 0;
};

// Copies at most what is left: with Size 100, Pos 90 and count 64 it copies 10 bytes. At the end
// it returns (OPJ_SIZE_T)-1, which OpenJPEG takes as the stream being over.
OPJ_SIZE_T ReadBytes(void* dst, OPJ_SIZE_T count, void* user)
{
    auto* b = static_cast<TBuffer*>(user);
    if (b->Pos >= b->Size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min(size_t(count), b->Size - b->Pos);
    std::memcpy(dst, b->Data + b->Pos, n);
    b->Pos += n;
    return n;
}

// Grows Out to Pos + count, filling any gap left by a skip with zeros, so a write after a seek
// backwards overwrites in place. A failed allocation is caught because the caller is C code, and
// is reported as (OPJ_SIZE_T)-1.
OPJ_SIZE_T WriteBytes(void* src, OPJ_SIZE_T count, void* user)
{
    auto* b = static_cast<TBuffer*>(user);
    try {
        if (b->Out->size() < b->Pos + count)
            b->Out->resize(b->Pos + count);
    } catch (...) {
        return OPJ_SIZE_T(-1);
    }
    std::memcpy(b->Out->data() + b->Pos, src, count);
    b->Pos += count;
    return count;
}

// How far skip and seek may go: the data's end when reading, twice kMaxBitmapBytes when writing.
size_t Limit(const TBuffer* b) { return b->Out ? kMaxBitmapBytes * 2 : b->Size; }

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user)
{
    auto* b = static_cast<TBuffer*>(user);
    // The min keeps the subtraction from wrapping when Pos is already past the limit; the room is
    // then zero, so only a skip of 0 passes. With Size 100 and Pos 90, a skip of 10 succeeds and
    // one of 11 returns -1.
    if (count < 0 || uint64_t(count) > Limit(b) - std::min(Limit(b), b->Pos))
        return -1;
    b->Pos += size_t(count);
    return count;
}

OPJ_BOOL SeekTo(OPJ_OFF_T pos, void* user)
{
    auto* b = static_cast<TBuffer*>(user);
    if (pos < 0 || uint64_t(pos) > Limit(b))
        return OPJ_FALSE;
    b->Pos = size_t(pos);
    return OPJ_TRUE;
}

void Ignore(const char*, void*) {}

// Keeps only the latest error message, without its trailing line ends, for Fail or WriteError to
// report.
void KeepError(const char* message, void* user)
{
    std::string& text = *static_cast<std::string*>(user);
    text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

// The stream gets buffer's address and no function to free it, so buffer must outlive the stream.
// The data length tells the reader where the input ends.
TStreamPtr MakeStream(TBuffer& buffer, bool input)
{
    TStreamPtr stream(opj_stream_create(64 * 1024, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        throw EImageError("JPEG 2000: out of memory");
    if (input) {
        opj_stream_set_read_function(stream.get(), ReadBytes);
        opj_stream_set_user_data_length(stream.get(), buffer.Size);
    } else {
        opj_stream_set_write_function(stream.get(), WriteBytes);
    }
    opj_stream_set_skip_function(stream.get(), SkipBytes);
    opj_stream_set_seek_function(stream.get(), SeekTo);
    opj_stream_set_user_data(stream.get(), &buffer, nullptr);
    return stream;
}

void SetHandlers(opj_codec_t* codec, std::string& error)
{
    opj_set_info_handler(codec, Ignore, nullptr);
    opj_set_warning_handler(codec, Ignore, nullptr);
    opj_set_error_handler(codec, KeepError, &error);
}

// Shifts signed samples up by half their range, clamps to 0..2^prec-1 and rescales with rounding.
// A 12-bit unsigned 2048 gives (2048·255 + 2047) / 4095 = 128; a signed 8-bit -128 gives 0.
// Clamping prec to 1..31 keeps the shifts defined.
uint8_t To8Bits(int32_t value, const opj_image_comp_t& comp)
{
    const unsigned prec = std::clamp<unsigned>(comp.prec, 1, 31);
    int64_t v = value;
    if (comp.sgnd)
        v += int64_t(1) << (prec - 1);
    const int64_t max = (int64_t(1) << prec) - 1;
    v = std::clamp<int64_t>(v, 0, max);
    return uint8_t((v * 255 + max / 2) / max);
}

uint8_t Clamp8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// OpenJPEG allocates the structures of every tile and component the
// header declares while it reads the header, before any pixel is there:
// a few bytes could ask for gigabytes. The size marker that follows the
// code stream's start is checked first.
constexpr uint64_t kMaxTileComponents = uint64_t(1) << 16;

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Where the code stream starts: at once in a bare code stream, in the
// contiguous code stream box of a JP2 file.
size_t CodeStreamStart(const uint8_t* data, size_t size, bool jp2, const char* format)
{
    // Walks the boxes by their lengths: 1 means a 64-bit length follows the type, and 0 means the
    // box runs to the data's end. A length shorter than the header just read is refused, so each
    // step moves forward. jp2c is returned before its length is checked, so a truncated code
    // stream box still passes.
    if (!jp2)
        return 0;
    TByteReader r(data, size, format);
    for (;;) {
        const size_t box = r.Pos();
        uint64_t length = r.U32BE();
        const uint8_t* type = r.Take(4);
        if (length == 1)
            length = uint64_t(r.U32BE()) << 32 | r.U32BE();
        else if (length == 0)
            length = size - box;
        if (length < r.Pos() - box)
            throw ReadError(format, "damaged box");
        if (std::memcmp(type, "jp2c", 4) == 0)
            return r.Pos();
        if (length > size - box)
            r.Truncated();
        r.Seek(box + size_t(length));
    }
}

void CheckCodeStreamHeader(const uint8_t* data, size_t size, bool jp2, const char* format)
{
    TByteReader r(data, size, format);
    r.Seek(CodeStreamStart(data, size, jp2, format));
    // The code stream must open with SOC followed at once by SIZ.
    if (r.U16BE() != 0xFF4F || r.U16BE() != 0xFF51)
        throw ReadError(format, "no size marker");
    r.Skip(4);  // its length and the capabilities
    const uint64_t width = r.U32BE(), height = r.U32BE(), left = r.U32BE(), top = r.U32BE();
    const uint64_t tileWidth = r.U32BE(), tileHeight = r.U32BE(), tileLeft = r.U32BE(), tileTop = r.U32BE();
    const uint64_t components = r.U16BE();
    if (width <= left || height <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top
        || components == 0)
        throw ReadError(format, "invalid size");
    CheckDeclaredSize(format, int64_t(width - left), int64_t(height - top));
    // A width of 1000 with tiles of 256 from origin 0 gives 4 across, and a height of 600 gives 3
    // down: 12 tiles. With 3 components that makes 36, far under 65536.
    const uint64_t across = CeilDiv(width - tileLeft, tileWidth), down = CeilDiv(height - tileTop, tileHeight);
    // Each count is bounded before multiplying, so neither product can overflow: tiles is at most
    // 2^16 in the second test, and components fit in 16 bits.
    const uint64_t tiles = across <= kMaxTileComponents && down <= kMaxTileComponents ? across * down : UINT64_MAX;
    if (tiles > kMaxTileComponents || tiles * components > kMaxTileComponents)
        throw ReadError(format, Format("%llu tiles of %llu components are too many", (unsigned long long)tiles,
                                       (unsigned long long)components));
}

// Holds one picture's OpenJPEG objects. The constructor chooses the reader by signature, checks
// the size marker itself and then has OpenJPEG read the header; Info then needs no more reading,
// and Decode reads the pixels.
class TJ2kDecoder {
public:
    TJ2kDecoder(const uint8_t* data, size_t size, const char* format) : format_(format)
    {
        static const uint8_t jp2Signature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
        static const uint8_t codeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
        OPJ_CODEC_FORMAT kind;
        // Chosen by content, whichever codec name the caller used.
        if (size >= sizeof jp2Signature && std::memcmp(data, jp2Signature, sizeof jp2Signature) == 0)
            kind = OPJ_CODEC_JP2;
        else if (size >= sizeof codeStream && std::memcmp(data, codeStream, sizeof codeStream) == 0)
            kind = OPJ_CODEC_J2K;
        else
            throw ReadError(format_, "not a JPEG 2000 file");
        CheckCodeStreamHeader(data, size, kind == OPJ_CODEC_JP2, format_);
        buffer_.Data = data;
        buffer_.Size = size;
        stream_ = MakeStream(buffer_, true);
        codec_.reset(opj_create_decompress(kind));
        if (!codec_)
            throw ReadError(format_, "out of memory");
        SetHandlers(codec_.get(), error_);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* image = nullptr;
        // Strict mode has OpenJPEG fail on a truncated code stream instead of decoding what is
        // there. The calls stop at the first failure.
        const bool ok = opj_setup_decoder(codec_.get(), &parameters)
                        && opj_decoder_set_strict_mode(codec_.get(), OPJ_TRUE)
                        && opj_read_header(stream_.get(), codec_.get(), &image);
        // Taken over before ok is checked, so an image made before a failure is still freed.
        image_.reset(image);
        if (!ok || !image_)
            Fail();
        if (image_->x1 <= image_->x0 || image_->y1 <= image_->y0 || image_->numcomps == 0)
            throw ReadError(format_, "invalid size");
        CheckDeclaredSize(format_, int64_t(image_->x1) - image_->x0, int64_t(image_->y1) - image_->y0);
    }

    // BitDepth sums the components' precisions and SampleBits takes the largest: three 8-bit
    // components give 24 and 8.
    TPictureInfo Info() const
    {
        TPictureInfo info;
        info.Width = int32_t(image_->x1 - image_->x0);
        info.Height = int32_t(image_->y1 - image_->y0);
        info.BitDepth = 0;
        info.Cmyk = image_->color_space == OPJ_CLRSPC_CMYK && image_->numcomps >= 4;
        for (uint32_t c = 0; c < image_->numcomps; ++c) {
            info.BitDepth += int32_t(image_->comps[c].prec);
            info.SampleBits = std::max(info.SampleBits, int32_t(image_->comps[c].prec));
        }
        return info;
    }

    void Decode(TBitmap& bitmap)
    {
        // OpenJPEG keeps 32-bit samples for every component.
        uint64_t samples = 0;
        // A 4000 by 3000 picture with three full-size components holds 36 million samples, 144 MB
        // as 32-bit values, compared with kMaxBitmapBytes before anything is decoded.
        for (uint32_t c = 0; c < image_->numcomps; ++c) {
            const opj_image_comp_t& comp = image_->comps[c];
            if (comp.dx == 0 || comp.dy == 0)
                throw ReadError(format_, "invalid component");
            samples += uint64_t(comp.w) * comp.h;
        }
        if (samples * 4 > kMaxBitmapBytes)
            throw ReadError(format_, "picture too large");
        if (!opj_decode(codec_.get(), stream_.get(), image_.get()) || !opj_end_decompress(codec_.get(), stream_.get()))
            Fail();
        const TPictureInfo info = Info();
        const uint32_t n = image_->numcomps;
        for (uint32_t c = 0; c < n; ++c)
            if (!image_->comps[c].data || image_->comps[c].w == 0 || image_->comps[c].h == 0)
                throw ReadError(format_, "component without data");
        // One component is grey, two are grey and alpha, three are colour, and four are colour and
        // alpha unless the space is CMYK; of more components, only the first four are read.
        const bool grey = n < 3;
        const bool cmyk = image_->color_space == OPJ_CLRSPC_CMYK && n >= 4;
        const bool alpha = !cmyk && (n == 2 || n >= 4);
        // Sub-sampled chroma in a three-component code stream is YCC even when
        // nothing says so.
        const bool ycc = n >= 3
                         && (image_->color_space == OPJ_CLRSPC_SYCC
                             || (image_->color_space != OPJ_CLRSPC_SRGB && image_->comps[0].dx == 1
                                 && image_->comps[1].dx != 1));
        bitmap.Allocate(info.Width, info.Height, alpha ? 4 : 3);
        bitmap.BitDepth = info.BitDepth;
        const uint32_t colourCount = grey ? 1 : 3;
        uint8_t v[4] = {0, 0, 0, 255};
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            uint8_t* out = bitmap.Row(y);
            for (int32_t x = 0; x < bitmap.Width; ++x) {
                for (uint32_t c = 0; c < std::min<uint32_t>(n, 4); ++c)
                    v[c] = Sample(c, x, y, info);
                if (grey) {
                    out[0] = out[1] = out[2] = v[0];
                } else if (ycc) {
                    // Full-range YCbCr to RGB: Y, Cb and Cr all 128 give grey 128.
                    const double cb = v[1] - 128.0, cr = v[2] - 128.0;
                    out[0] = Clamp8(v[0] + 1.402 * cr);
                    out[1] = Clamp8(v[0] - 0.344136 * cb - 0.714136 * cr);
                    out[2] = Clamp8(v[0] + 1.772 * cb);
                } else if (cmyk) {
                    // Uninverted CMYK: C 0 and K 0 give 255, and K 255 gives 0.
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint8_t((255 - v[c]) * (255 - v[3]) / 255);
                } else {
                    std::memcpy(out, v, 3);
                }
                // v[1] after grey, v[3] after colour.
                if (alpha)
                    out[3] = v[colourCount];
                out += bitmap.Channels;
            }
        }
    }

private:
    // Nearest-neighbour stretch of a sub-sampled component: with a width of 100 and a component 50
    // wide, x = 99 reads column 49.
    uint8_t Sample(uint32_t c, int32_t x, int32_t y, const TPictureInfo& info) const
    {
        const opj_image_comp_t& comp = image_->comps[c];
        const uint64_t cx = std::min<uint64_t>(uint64_t(x) * comp.w / uint64_t(info.Width), comp.w - 1);
        const uint64_t cy = std::min<uint64_t>(uint64_t(y) * comp.h / uint64_t(info.Height), comp.h - 1);
        return To8Bits(comp.data[cy * comp.w + cx], comp);
    }

    // Uses OpenJPEG's last error message when there is one.
    [[noreturn]] void Fail() const { throw ReadError(format_, error_.empty() ? "damaged data" : error_); }

    const char* format_;
    // Declared before stream_, as error_ is before codec_, so each is destroyed after the object
    // holding its address.
    TBuffer buffer_;
    std::string error_;
    TStreamPtr stream_;
    TCodecPtr codec_;
    TImagePtr image_;
};

std::vector<uint8_t> EncodeJ2k(const TBitmap& bitmap, OPJ_CODEC_FORMAT kind, const char* format)
{
    // Each channel becomes one unsigned 8-bit component at full size; the memset leaves every
    // other field at zero.
    CheckEncodable(format, bitmap);
    const uint32_t channels = uint32_t(bitmap.Channels);
    opj_image_cmptparm_t parts[4];
    std::memset(parts, 0, sizeof parts);
    for (uint32_t c = 0; c < channels; ++c) {
        parts[c].dx = parts[c].dy = 1;
        parts[c].w = uint32_t(bitmap.Width);
        parts[c].h = uint32_t(bitmap.Height);
        parts[c].prec = 8;
    }
    TImagePtr image(opj_image_create(channels, parts, OPJ_CLRSPC_SRGB));
    if (!image)
        throw WriteError(format, "out of memory");
    image->x1 = uint32_t(bitmap.Width);
    image->y1 = uint32_t(bitmap.Height);
    if (bitmap.HasAlpha())
        image->comps[3].alpha = 1;
    const size_t count = size_t(bitmap.Width) * size_t(bitmap.Height);
    // Component c of pixel i lies at i·channels + c in the interleaved bitmap.
    for (uint32_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < count; ++i)
            image->comps[c].data[i] = bitmap.Pixels[i * channels + c];

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // One layer at rate 0 with the reversible wavelet keeps every value; tcp_mct applies the
    // reversible colour transform to the first three components.
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;  // lossless
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;
    parameters.tcp_mct = 1;
    // Each resolution level halves the picture; small pictures have fewer.
    const int smallest = std::min(bitmap.Width, bitmap.Height);
    // Counts levels while the smaller side, halved that many times, stays above 0, up to 6: a
    // smallest side of 20 gives 5, of 1 gives 1, of 1000 gives 6.
    parameters.numresolution = 1;
    while (parameters.numresolution < 6 && (smallest >> parameters.numresolution) > 0)
        ++parameters.numresolution;

    // Declared before codec, as out and buffer are before stream, so each outlives what holds its
    // address.
    std::string error;
    TCodecPtr codec(opj_create_compress(kind));
    if (!codec)
        throw WriteError(format, "out of memory");
    SetHandlers(codec.get(), error);
    std::vector<uint8_t> out;
    TBuffer buffer;
    buffer.Out = &out;
    TStreamPtr stream = MakeStream(buffer, false);
    // OpenJPEG needs these calls in this order; the chain stops at the first failure.
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()) || !opj_start_compress(codec.get(), image.get(), stream.get())
        || !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
        throw WriteError(format, error.empty() ? "encoding failed" : error);
    return out;
}

// One class serves both formats: kind chooses only the container written, since reading goes by
// content.
class TJ2kCodec : public TImageCodec {
public:
    TJ2kCodec(const char* name, OPJ_CODEC_FORMAT kind) : name_(name), kind_(kind) {}

    const char* Name() const override { return name_; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        return TJ2kDecoder(data, size, name_).Info();
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        TJ2kDecoder decoder(data, size, name_);
        info = decoder.Info();
        decoder.Decode(bitmap);
    }

    bool CanWrite() const override { return true; }
    bool KeepsTransparencyOf(const TBitmap&) const override { return true; }

    // The metadata is not written.
    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        return EncodeJ2k(bitmap, kind_, name_);
    }

private:
    const char* name_;
    OPJ_CODEC_FORMAT kind_;
};

} // namespace

// Built on first use; C++ makes the initialisation of a function-local static thread-safe.
const TImageCodec& Jp2Codec()
{
    static const TJ2kCodec codec("JPEG 2000", OPJ_CODEC_JP2);
    return codec;
}

const TImageCodec& J2kCodec()
{
    static const TJ2kCodec codec("JPEG 2000 code stream", OPJ_CODEC_J2K);
    return codec;
}
