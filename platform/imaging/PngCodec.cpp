// PNG through libpng. libpng reports errors by longjmp, which must not cross
// C++ frames that own objects, so every libpng call that can fail runs in a
// small function that holds nothing but its setjmp.
#include "ImageCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "CodecUtils.h"
#include "PngIO.h"

namespace {

constexpr const char* kFormat = "PNG";


// False when libpng reported an error; its message is then in the TPngIO.
bool ReadHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// Every picture becomes 8-bit RGB, or RGBA when it has an alpha channel or
// a transparent colour.
bool SetUpTransforms(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Palette and grey below 8 bits expand to 8 bits and a tRNS colour to alpha, 16-bit samples
    // scale to 8, grey becomes RGB, and png_read_image puts interlaced passes together.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Channel counts read after this describe the transformed rows.
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

bool WritePicture(png_structp png, png_infop info, const TBitmap& bitmap, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(bitmap.Width), png_uint_32(bitmap.Height), 8,
                 bitmap.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Total length of the IDAT chunks: the compressed pixels, which bound the
// size a picture can honestly declare.
size_t CompressedLength(const uint8_t* data, size_t size)
{
    size_t total = 0;
    size_t pos = 8;
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte check sum, so at least 12
    // bytes must remain to read one.
    while (pos < size && size - pos >= 12) {
        const uint32_t length = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16)
                                | (uint32_t(data[pos + 2]) << 8) | uint32_t(data[pos + 3]);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            total += std::min<size_t>(length, size - pos - 8);
        if (length > size - pos - 12)
            break;
        pos += size_t(length) + 12;
    }
    return total;
}

// The frames of an animated PNG: its animation control chunk counts them,
// and the picture that PNG readers show is one more when its control
// chunk does not make it the first of them. 1 for a still picture.
int32_t AnimationFrames(const uint8_t* data, size_t size)
{
    int64_t frames = 0;
    bool pictureIsFrame = false;
    for (size_t pos = 8; pos < size && size - pos >= 12;) {
        const uint32_t length = (uint32_t(data[pos]) << 24) | (uint32_t(data[pos + 1]) << 16)
                                | (uint32_t(data[pos + 2]) << 8) | uint32_t(data[pos + 3]);
        const uint8_t* type = data + pos + 4;
        // The first four bytes of acTL's data are the frame count, big-endian; a cut acTL is not
        // read.
        if (std::memcmp(type, "acTL", 4) == 0 && length >= 8 && length <= size - pos - 12)
            frames = (int64_t(data[pos + 8]) << 24) | (data[pos + 9] << 16) | (data[pos + 10] << 8) | data[pos + 11];
        else if (std::memcmp(type, "fcTL", 4) == 0)
            pictureIsFrame = true;  // before the picture's data
        else if (std::memcmp(type, "IDAT", 4) == 0)
            break;
        if (length > size - pos - 12)
            break;
        pos += size_t(length) + 12;
    }
    if (frames == 0)
        return 1;
    // acTL counting 3 with no fcTL before the picture gives 4; a 32-bit count is clamped to fit
    // int32_t.
    return int32_t(std::min<int64_t>(frames + (pictureIsFrame ? 0 : 1), INT32_MAX));
}

class TPngDecoder {
public:
    TPngDecoder(const uint8_t* data, size_t size)
    {
        if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
            throw ReadError(kFormat, "not a PNG file");
        // The read callback takes bytes from io_, so it is filled before the header is read.
        io_.Data = data;
        io_.Size = size;
        // All members are built by now, so when Fail throws, s_ frees libpng's structures.
        if (!ReadHeader(png_, info_))
            Fail();
    }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;

    TPictureInfo Info() const
    {
        TPictureInfo info;
        info.Width = int32_t(png_get_image_width(png_, info_));
        info.Height = int32_t(png_get_image_height(png_, info_));
        // Read before the transforms, so this is stored bits times stored channels: 16-bit RGBA
        // gives 64, an 8-bit palette picture 8.
        info.BitDepth = png_get_bit_depth(png_, info_) * png_get_channels(png_, info_);
        info.SampleBits = png_get_bit_depth(png_, info_);
        info.Frames = AnimationFrames(io_.Data, io_.Size);
        return info;
    }

    void Decode(TBitmap& bitmap)
    {
        const TPictureInfo info = Info();
        // Allowed pixels per compressed byte: 1032 * 8 / 24 = 344 for 8-bit RGB, checked before
        // the bitmap is allocated.
        CheckDataHolds(kFormat, info.Width, info.Height, CompressedLength(io_.Data, io_.Size),
                       1032.0 * 8 / info.BitDepth);
        if (!SetUpTransforms(png_, info_))
            Fail();
        // After the transforms: 3, or 4 when alpha was stored or made from tRNS.
        const int channels = png_get_channels(png_, info_);
        bitmap.Allocate(info.Width, info.Height, channels);
        bitmap.BitDepth = info.BitDepth;
        // Row pointers into the bitmap let libpng write each row in place.
        std::vector<png_bytep> rows(size_t(bitmap.Height));
        for (int32_t y = 0; y < bitmap.Height; ++y)
            rows[size_t(y)] = bitmap.Row(y);
        if (!ReadRows(png_, rows.data()))
            Fail();
    }

private:
    [[noreturn]] void Fail() const { throw ReadError(kFormat, io_.Message); }

    // io_ comes before s_, which takes it by reference; png_ and info_ then copy s_'s pointers.
    TPngIO io_;
    TPngReadStructs s_{io_, kFormat};
    png_structp png_ = s_.Png;
    png_infop info_ = s_.Info;
};

class TPngEncoder {
public:
    // Only the write callback uses Out, inside WritePicture, so setting it after s_ is built is
    // enough.
    TPngEncoder() { io_.Out = &out_; }
    TPngEncoder(const TPngEncoder&) = delete;
    TPngEncoder& operator=(const TPngEncoder&) = delete;

    std::vector<uint8_t> Encode(const TBitmap& bitmap)
    {
        std::vector<png_bytep> rows(size_t(bitmap.Height));
        for (int32_t y = 0; y < bitmap.Height; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(bitmap.Row(y));
        if (!WritePicture(png_, info_, bitmap, rows.data()))
            throw WriteError(kFormat, io_.Message);
        // The output is moved out, so each encoder encodes once; TPngCodec makes a new one each
        // call.
        return std::move(out_);
    }

private:
    TPngIO io_;
    std::vector<uint8_t> out_;
    TPngWriteStructs s_{io_, kFormat};
    png_structp png_ = s_.Png;
    png_infop info_ = s_.Info;
};

class TPngCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        return TPngDecoder(data, size).Info();
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        TPngDecoder decoder(data, size);
        info = decoder.Info();
        decoder.Decode(bitmap);
    }

    bool CanWrite() const override { return true; }
    bool KeepsTransparencyOf(const TBitmap&) const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        CheckEncodable(kFormat, bitmap);
        return TPngEncoder().Encode(bitmap);
    }
};

} // namespace

const TImageCodec& PngCodec()
{
    static const TPngCodec codec;
    return codec;
}
