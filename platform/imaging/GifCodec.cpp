// GIF through giflib: the first image of the file on its logical screen,
// with the transparent colour of its graphic control block as alpha.
// Writing reduces the picture to 256 colours (255 and a transparent one
// when some pixels are transparent).
#include "ImageCodec.h"

#include <algorithm>
#include <cstring>

#include "CodecUtils.h"
#include "ColorQuantizer.h"
#include "GifIO.h"

namespace {

constexpr const char* kFormat = "GIF";
// An LZW code of at least 9 bits (for 8-bit pictures) stands for at most
// 4096 pixels.
constexpr double kMaxPixelsPerByte = 4096.0;

// The images the file holds, counted over its blocks without decoding
// them; a damaged tail ends the count.
int32_t CountFrames(const uint8_t* data, size_t size)
{
    // The logical screen descriptor ends at byte 13.
    size_t pos = 13;  // signature and logical screen
    if (size < pos)
        return 1;
    // Bit 7 of packed byte 10 announces a global table of 2^(n+1) RGB entries; low bits 7 give
    // 3*256 = 768 bytes.
    if (data[10] & 0x80)
        pos += 3 * (size_t(2) << (data[10] & 7));
    // Steps over length-prefixed sub-blocks and their zero terminator. pos can end past size,
    // which the outer loop and the image check catch.
    const auto skipSubBlocks = [&] {
        while (pos < size && data[pos] != 0)
            pos += size_t(data[pos]) + 1;
        ++pos;
    };
    int32_t frames = 0;
    while (pos < size) {
        const uint8_t introducer = data[pos++];
        if (introducer == 0x21) {
            ++pos;  // the label
            skipSubBlocks();
        } else if (introducer == 0x2C) {
            // The descriptor's position, size and flags take 9 bytes, and the LZW code size takes
            // 1 more.
            if (size - pos < 10)
                break;
            const uint8_t flags = data[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3 * (size_t(2) << (flags & 7));
            ++pos;  // the LZW code size
            skipSubBlocks();
            // An image whose data runs past the end is not counted.
            if (pos > size)
                break;
            ++frames;
        } else {
            break;  // the trailer, or damage
        }
    }
    // Never less than 1.
    return std::max(frames, 1);
}

// Opens the file and reads up to the first image descriptor at construction, so Info and Decode
// both see that image. input_ must be declared before file_, because giflib reads through it while
// opening.
class TGifReader {
public:
    TGifReader(const uint8_t* data, size_t size) : input_{data, size, 0}, file_(OpenGifInput(input_, kFormat))
    {
        gif_ = file_.get();
        ToFirstImage();
    }

    TPictureInfo Info() const
    {
        const GifImageDesc& frame = gif_->Image;
        TPictureInfo info;
        // A first image that reaches past a (damaged) logical screen widens it
        // rather than being cut.
        info.Width = std::max(gif_->SWidth, frame.Left + frame.Width);
        info.Height = std::max(gif_->SHeight, frame.Top + frame.Height);
        const ColorMapObject* map = ColourMap();
        // Without any colour table, 8 bits is reported.
        info.BitDepth = map ? map->BitsPerPixel : 8;
        return info;
    }

    // Reads the first image into a bitmap the size of the screen. The bitmap gets alpha when a
    // transparent colour is set or the image leaves part of the screen uncovered; pixels outside
    // the image are never written.
    void Decode(TBitmap& bitmap)
    {
        const TPictureInfo info = Info();
        const GifImageDesc& frame = gif_->Image;
        CheckDeclaredSize(kFormat, info.Width, info.Height);
        // Rejects image sizes the input is too short to encode at 4096 pixels per byte, before the
        // bitmap is allocated.
        CheckDataHolds(kFormat, frame.Width, frame.Height, input_.Size, kMaxPixelsPerByte);
        const ColorMapObject* map = ColourMap();
        if (!map)
            throw ReadError(kFormat, "no colour table");
        const bool covers = frame.Left == 0 && frame.Top == 0 && frame.Width == info.Width
                            && frame.Height == info.Height;
        bitmap.Allocate(info.Width, info.Height, transparent_ >= 0 || !covers ? 4 : 3);
        bitmap.BitDepth = info.BitDepth;
        std::vector<GifPixelType> line(size_t(frame.Width));
        auto readRow = [&](int y) {
            if (DGifGetLine(gif_, line.data(), frame.Width) == GIF_ERROR)
                Fail();
            // Rows land at the image's offset within the screen.
            uint8_t* out = bitmap.Row(frame.Top + y) + size_t(frame.Left) * size_t(bitmap.Channels);
            for (const GifPixelType index : line) {
                // An index past the table leaves the colour channels unwritten.
                if (index < map->ColorCount) {
                    out[0] = map->Colors[index].Red;
                    out[1] = map->Colors[index].Green;
                    out[2] = map->Colors[index].Blue;
                }
                if (bitmap.HasAlpha())
                    out[3] = index == transparent_ ? 0 : 255;
                out += bitmap.Channels;
            }
        };
        if (frame.Interlace) {
            // Interlaced rows are stored in four passes: every 8th row from 0, every 8th from 4,
            // every 4th from 2, then every 2nd from 1. DGifGetLine returns rows in stored order,
            // so they are placed in this order.
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < frame.Height; y += step[pass])
                    readRow(y);
        } else {
            for (int y = 0; y < frame.Height; ++y)
                readRow(y);
        }
    }

private:
    [[noreturn]] void Fail() const { throw ReadError(kFormat, GifMessage(gif_->Error)); }

    // The image's local table takes precedence over the global one.
    const ColorMapObject* ColourMap() const { return gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap; }

    // Reads the records before the first image, keeping the transparent
    // colour its graphic control block names.
    void ToFirstImage()
    {
        // Only graphic control extensions with at least 4 data bytes are decoded; a later one
        // before the image replaces an earlier transparent index.
        ReadToFirstImage(gif_, kFormat, [this](int code, const GifByteType* block) {
            GraphicsControlBlock gcb;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4
                && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                transparent_ = gcb.TransparentColor;
        });
    }

    TGifInput input_;
    TGifReadFile file_;
    GifFileType* gif_ = nullptr;
    // Stays NO_TRANSPARENT_COLOR unless a control block sets it; Decode tests for a value of at
    // least 0.
    int transparent_ = NO_TRANSPARENT_COLOR;
};

// Used for one Write, which closes the file and hands over out_. out_ must be declared before
// file_, because giflib writes into it from the moment it opens.
class TGifWriter {
public:
    TGifWriter() : file_(OpenGifOutput(out_, kFormat)) { gif_ = file_.get(); }

    std::vector<uint8_t> Write(const TBitmap& bitmap)
    {
        const bool transparency = HasTransparentPixels(bitmap);
        // With transparent pixels, 255 colours leave the next index free. The quantizer gives
        // left-out pixels that index, Palette.size().
        const TColorQuantizer::TResult q = TColorQuantizer::Quantize(bitmap, transparency ? 255 : 256, transparency);
        const int used = int(q.Palette.size()) + (transparency ? 1 : 0);
        int bits = 1;
        // The smallest table that holds every used index. 200 colours plus a transparent slot make
        // 201, so bits = 8; 2 colours give bits = 1.
        while ((1 << bits) < used)
            ++bits;
        // Table entries beyond the palette are black.
        std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
        for (size_t i = 0; i < q.Palette.size(); ++i)
            colours[i] = {q.Palette[i][0], q.Palette[i][1], q.Palette[i][2]};
        ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
        if (!map)
            throw WriteError(kFormat, "out of memory");
        // Selects GIF89a, which the graphic control extension needs.
        EGifSetGifVersion(gif_, true);
        const int put = EGifPutScreenDesc(gif_, bitmap.Width, bitmap.Height, bits, 0, map);
        // The map is freed before the result is checked, so a failure does not leak it.
        GifFreeMapObject(map);
        Check(put);
        if (transparency) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
            // One past the last palette colour, matching the index the quantizer gives transparent
            // pixels.
            gcb.TransparentColor = int(q.Palette.size());
            GifByteType block[4];
            EGifGCBToExtension(&gcb, block);
            Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block));
        }
        Check(EGifPutImageDesc(gif_, 0, 0, bitmap.Width, bitmap.Height, false, nullptr));
        std::vector<GifPixelType> line(size_t(bitmap.Width));
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            // Indexes are one byte per pixel in top-down rows, so each row is copied directly.
            std::memcpy(line.data(), q.Indexes.data() + size_t(y) * size_t(bitmap.Width), line.size());
            Check(EGifPutLine(gif_, line.data(), bitmap.Width));
        }
        int error = 0;
        // release hands the handle to EGifCloseFile, which finishes the stream and frees it, so
        // TGifWriteFile does not close it a second time.
        const int closed = EGifCloseFile(file_.release(), &error);
        if (closed == GIF_ERROR)
            throw WriteError(kFormat, GifMessage(error));
        return std::move(out_);
    }

private:
    void Check(int result) const
    {
        if (result == GIF_ERROR)
            throw WriteError(kFormat, GifMessage(gif_->Error));
    }

    std::vector<uint8_t> out_;
    TGifWriteFile file_;
    GifFileType* gif_ = nullptr;
};

class TGifCodec : public TImageCodec {
public:
    const char* Name() const override { return kFormat; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        TPictureInfo info = TGifReader(data, size).Info();
        // Frames are counted from the raw bytes, because the reader stops at the first image.
        info.Frames = CountFrames(data, size);
        return info;
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest&, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        TGifReader reader(data, size);
        info = reader.Info();
        info.Frames = CountFrames(data, size);
        reader.Decode(bitmap);
    }

    bool CanWrite() const override { return true; }

    // A pixel is stored either transparent or opaque.
    bool KeepsTransparencyOf(const TBitmap& bitmap) const override
    {
        // Without alpha, every pixel is opaque.
        if (!bitmap.HasAlpha())
            return true;
        // Alpha is every fourth byte; any value other than 0 or 255 would be lost.
        for (size_t i = 3; i < bitmap.Pixels.size(); i += 4)
            if (bitmap.Pixels[i] != 0 && bitmap.Pixels[i] != 255)
                return false;
        return true;
    }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta&) const override
    {
        // GIF stores sizes in 16 bits.
        CheckEncodable(kFormat, bitmap, 65535);
        return TGifWriter().Write(bitmap);
    }
};

} // namespace

// Built once, on first use, and shared.
const TImageCodec& GifCodec()
{
    static const TGifCodec codec;
    return codec;
}
