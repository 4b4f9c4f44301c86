#include "GifRewrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "CodecUtils.h"
#include "GifIO.h"
#include "PackedRows.h"
#include "RewriteProof.h"

namespace {

constexpr const char* kFormat = "GIF";
// An LZW code of at least 9 bits (for 8-bit pictures) stands for at most
// 4096 pixels.
constexpr double kMaxPixelsPerByte = 4096.0;
// The logical screen: its width, height, flags, background colour and
// pixel aspect ratio follow the signature.
constexpr size_t kScreenAt = 6;
constexpr size_t kAspectAt = 12;
constexpr size_t kScreenEnd = 13;
constexpr uint8_t kExtension = 0x21, kImage = 0x2C;
constexpr uint8_t kPlainTextLabel = 0x01;

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

size_t ColourTableBytes(uint8_t flags) { return flags & 0x80 ? 3 * (size_t(2) << (flags & 7)) : 0; }

// One block of the file after the logical screen and its colour table: an
// extension or a picture, from its introducer to the end of its last
// sub-block.
struct TGifBlock {
    bool Image = false;
    uint8_t Label = 0;     // an extension's
    size_t Start = 0;
    size_t DataStart = 0;  // a picture's LZW code size, after its own colour table
    size_t End = 0;
};

struct TGifLayout {
    size_t BlocksStart = 0;  // after the global colour table
    std::vector<TGifBlock> Blocks;
    // Where the trailer, or whatever a writer left in its stead, starts:
    // from here on the file is kept as it is.
    size_t Tail = 0;
};

[[noreturn]] void Truncated() { throw ReadError(kFormat, "data truncated"); }

size_t SkipSubBlocks(const uint8_t* data, size_t size, size_t pos)
{
    for (;;) {
        if (pos >= size)
            Truncated();
        const size_t length = data[pos++];
        if (length == 0)
            return pos;
        if (length > size - pos)
            Truncated();
        pos += length;
    }
}

TGifLayout LayoutOf(const std::vector<uint8_t>& gif)
{
    const uint8_t* data = gif.data();
    const size_t size = gif.size();
    if (size < kScreenEnd || std::memcmp(data, "GIF", 3) != 0)
        throw ReadError(kFormat, "not a GIF file");
    TGifLayout layout;
    layout.BlocksStart = kScreenEnd + ColourTableBytes(data[10]);
    if (layout.BlocksStart > size)
        Truncated();
    size_t pos = layout.BlocksStart;
    while (pos < size && (data[pos] == kExtension || data[pos] == kImage)) {
        TGifBlock block;
        block.Start = pos;
        if (data[pos] == kExtension) {
            if (size - pos < 2)
                Truncated();
            block.Label = data[pos + 1];
            block.End = SkipSubBlocks(data, size, pos + 2);
        } else {
            if (size - pos < 10)
                Truncated();
            block.Image = true;
            block.DataStart = pos + 10 + ColourTableBytes(data[pos + 9]);
            if (block.DataStart >= size)
                Truncated();
            block.End = SkipSubBlocks(data, size, block.DataStart + 1);
        }
        layout.Blocks.push_back(block);
        pos = block.End;
    }
    layout.Tail = pos;
    return layout;
}

// The one picture of the file. A file of several, or one with text drawn
// over the picture, is refused: the turn would leave them standing as they
// were.
const TGifBlock& ThePicture(const TGifLayout& layout)
{
    const TGifBlock* picture = nullptr;
    for (const TGifBlock& block : layout.Blocks) {
        if (block.Image && picture)
            throw WriteError(kFormat, "the frames of an animated picture cannot be turned");
        if (block.Image)
            picture = &block;
        if (!block.Image && block.Label == kPlainTextLabel)
            throw WriteError(kFormat, "text drawn over the picture cannot be turned");
    }
    if (!picture)
        throw ReadError(kFormat, "the file holds no picture");
    return *picture;
}

// The logical screen as the reader shows it (widened to hold all of the
// picture) and the picture's place on it.
struct TGifPlace {
    uint32_t ScreenWidth = 0, ScreenHeight = 0;
    uint32_t Left = 0, Top = 0, Width = 0, Height = 0;

    bool operator==(const TGifPlace&) const = default;
};

TGifPlace PlaceOf(const std::vector<uint8_t>& gif, const TGifBlock& picture)
{
    const uint8_t* d = gif.data() + picture.Start + 1;
    TGifPlace place{0, 0, U16(d), U16(d + 2), U16(d + 4), U16(d + 6)};
    place.ScreenWidth = std::max(U16(gif.data() + kScreenAt), place.Left + place.Width);
    place.ScreenHeight = std::max(U16(gif.data() + kScreenAt + 2), place.Top + place.Height);
    return place;
}

TGifPlace TurnedPlace(const TGifPlace& place, TOrientation orientation)
{
    TGifPlace turned;
    const bool swap = orientation.SwapsSides();
    turned.ScreenWidth = swap ? place.ScreenHeight : place.ScreenWidth;
    turned.ScreenHeight = swap ? place.ScreenWidth : place.ScreenHeight;
    turned.Width = swap ? place.Height : place.Width;
    turned.Height = swap ? place.Width : place.Height;
    // The picture's opposite corners land on opposite corners.
    const TPixelPlace a = TurnedPixelPlace(orientation, place.ScreenWidth, place.ScreenHeight, place.Left, place.Top);
    const TPixelPlace b = TurnedPixelPlace(orientation, place.ScreenWidth, place.ScreenHeight,
                                           place.Left + place.Width - 1, place.Top + place.Height - 1);
    turned.Left = std::min(a.X, b.X);
    turned.Top = std::min(a.Y, b.Y);
    return turned;
}

// The pixel aspect ratio byte (a pixel's width over its height is
// (value + 15) / 64; 0 for none given) of pixels a quarter turned: the
// nearest value to the inverse ratio.
uint8_t TradedAspect(uint8_t aspect)
{
    if (aspect == 0)
        return 0;
    const long traded = std::lround(64.0 * 64.0 / (aspect + 15)) - 15;
    return uint8_t(std::clamp(traded, 1L, 255L));
}

[[noreturn]] void Fail(const GifFileType* gif) { throw ReadError(kFormat, GifMessage(gif->Error)); }

// The rows of an interlaced picture are stored in four passes.
template <typename TRowFunction>
void ForRowsAsStored(uint32_t height, bool interlaced, TRowFunction row)
{
    if (!interlaced) {
        for (uint32_t y = 0; y < height; ++y)
            row(y);
        return;
    }
    static const uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = start[pass]; y < height; y += step[pass])
            row(y);
}

// The colour indices of the file's first picture as stored, top row first,
// read by giflib as the codec reads them.
TPackedRows ReadIndices(const std::vector<uint8_t>& bytes)
{
    TGifInput input{bytes.data(), bytes.size(), 0};
    const TGifReadFile file = OpenGifInput(input, kFormat);
    GifFileType* gif = file.get();
    ReadToFirstImage(gif, kFormat);
    const GifImageDesc& frame = gif->Image;
    CheckDataHolds(kFormat, frame.Width, frame.Height, bytes.size(), kMaxPixelsPerByte);
    TPackedRows rows;
    rows.Width = uint32_t(frame.Width);
    rows.Height = uint32_t(frame.Height);
    rows.PixelBits = 8;
    rows.Bytes.resize(rows.RowBytes() * rows.Height);
    ForRowsAsStored(rows.Height, frame.Interlace, [&](uint32_t y) {
        if (DGifGetLine(gif, rows.Row(y), frame.Width) == GIF_ERROR)
            Fail(gif);
    });
    return rows;
}

// The picture data of the rows (the LZW code size and the sub-blocks that
// follow it) as giflib writes it with codes of codeSize bits to start
// with, the rows in the order of the passes when interlaced.
std::vector<uint8_t> EncodeIndices(TPackedRows& rows, int codeSize, bool interlaced)
{
    // giflib takes the code size from the colour table, whose colours do
    // not matter here: only the picture data is used.
    const int bits = std::clamp(codeSize, 1, 8);
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    std::vector<uint8_t> out;
    TGifWriteFile file = OpenGifOutput(out, kFormat);
    GifFileType* gif = file.get();
    const auto check = [&](int result) {
        if (result == GIF_ERROR)
            throw WriteError(kFormat, GifMessage(gif->Error));
    };
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    if (!map)
        throw WriteError(kFormat, "out of memory");
    const int put = EGifPutScreenDesc(gif, int(rows.Width), int(rows.Height), 8, 0, map);
    GifFreeMapObject(map);
    check(put);
    check(EGifPutImageDesc(gif, 0, 0, int(rows.Width), int(rows.Height), interlaced, nullptr));
    ForRowsAsStored(rows.Height, interlaced,
                    [&](uint32_t y) { check(EGifPutLine(gif, rows.Row(y), int(rows.Width))); });
    int error = 0;
    if (EGifCloseFile(file.release(), &error) == GIF_ERROR)
        throw WriteError(kFormat, GifMessage(error));
    const TGifLayout layout = LayoutOf(out);
    const TGifBlock& picture = ThePicture(layout);
    return std::vector<uint8_t>(out.begin() + long(picture.DataStart), out.begin() + long(picture.End));
}

// The LZW code size the picture data starts with, as the decoder takes it.
int CodeSizeOf(const std::vector<uint8_t>& gif, const TGifBlock& picture)
{
    const int codeSize = gif[picture.DataStart];
    if (codeSize < 1 || codeSize > 8)
        throw ReadError(kFormat, "the picture data's code size is damaged");
    return codeSize;
}

bool Interlaced(const std::vector<uint8_t>& gif, const TGifBlock& picture)
{
    return gif[picture.Start + 9] & 0x40;
}

} // namespace

std::vector<uint8_t> TurnedGif(const std::vector<uint8_t>& gif, TOrientation orientation)
{
    const TGifLayout layout = LayoutOf(gif);
    const TGifBlock& picture = ThePicture(layout);
    const int codeSize = CodeSizeOf(gif, picture);
    const TGifPlace place = PlaceOf(gif, picture);
    const TGifPlace turned = TurnedPlace(place, orientation);
    if (turned.ScreenWidth > 0xFFFF || turned.ScreenHeight > 0xFFFF)
        throw WriteError(kFormat, "the picture reaches too far past its logical screen");

    const TPackedRows stored = ReadIndices(gif);
    if (stored.Width != place.Width || stored.Height != place.Height)
        throw ReadError(kFormat, "the picture's size is damaged");
    TPackedRows rows = OrientPackedRows(stored, orientation);
    const std::vector<uint8_t> data = EncodeIndices(rows, codeSize, Interlaced(gif, picture));

    std::vector<uint8_t> out(gif.begin(), gif.begin() + long(layout.BlocksStart));
    out.reserve(gif.size() + data.size());
    PutU16(out.data() + kScreenAt, turned.ScreenWidth);
    PutU16(out.data() + kScreenAt + 2, turned.ScreenHeight);
    if (orientation.SwapsSides())
        out[kAspectAt] = TradedAspect(out[kAspectAt]);
    for (const TGifBlock& block : layout.Blocks) {
        if (!block.Image) {
            out.insert(out.end(), gif.begin() + long(block.Start), gif.begin() + long(block.End));
            continue;
        }
        // The descriptor's flags and the picture's own colour table stay.
        const size_t at = out.size();
        out.insert(out.end(), gif.begin() + long(block.Start), gif.begin() + long(block.DataStart));
        PutU16(out.data() + at + 1, turned.Left);
        PutU16(out.data() + at + 3, turned.Top);
        PutU16(out.data() + at + 5, turned.Width);
        PutU16(out.data() + at + 7, turned.Height);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.insert(out.end(), gif.begin() + long(layout.Tail), gif.end());
    return out;
}

bool GifDrawsText(const std::vector<uint8_t>& gif)
{
    const TGifLayout layout = LayoutOf(gif);
    return std::any_of(layout.Blocks.begin(), layout.Blocks.end(),
                       [](const TGifBlock& b) { return !b.Image && b.Label == kPlainTextLabel; });
}

void ProveTurnedGif(const std::vector<uint8_t>& gif, const std::vector<uint8_t>& turned, TOrientation orientation)
{
    const TGifLayout before = LayoutOf(gif);
    const TGifLayout after = LayoutOf(turned);
    const auto same = [&](size_t from, size_t to, size_t fromNow, size_t toNow) {
        return to - from == toNow - fromNow && std::equal(gif.begin() + long(from), gif.begin() + long(to),
                                                          turned.begin() + long(fromNow));
    };
    ProveSame(same(0, kScreenAt, 0, kScreenAt), "the signature");
    ProveSame(same(kScreenAt + 4, kAspectAt, kScreenAt + 4, kAspectAt),
              "the logical screen's colour table or background");
    const uint8_t aspect = orientation.SwapsSides() ? TradedAspect(gif[kAspectAt]) : gif[kAspectAt];
    ProveSame(turned[kAspectAt] == aspect, "the pixel aspect ratio");
    ProveSame(same(kScreenEnd, before.BlocksStart, kScreenEnd, after.BlocksStart), "the colour table");

    ProveSame(before.Blocks.size() == after.Blocks.size(), "the number of blocks");
    const TGifBlock& picture = ThePicture(before);
    for (size_t i = 0; i < before.Blocks.size(); ++i) {
        const TGifBlock& was = before.Blocks[i];
        const TGifBlock& now = after.Blocks[i];
        ProveSame(was.Image == now.Image, "the order of the blocks");
        if (!was.Image) {
            ProveSame(same(was.Start, was.End, now.Start, now.End), "an extension block");
            continue;
        }
        ProveSame(turned[now.Start + 9] == gif[was.Start + 9], "the picture's flags");
        ProveSame(same(was.Start + 10, was.DataStart, now.Start + 10, now.DataStart), "the picture's colour table");
    }
    ProveSame(same(before.Tail, gif.size(), after.Tail, turned.size()), "what follows the picture");

    const TGifPlace place = PlaceOf(gif, picture);
    ProveSame(PlaceOf(turned, ThePicture(after)) == TurnedPlace(place, orientation),
              "the logical screen or the picture's place on it");
    // The declared screen, not only the one the reader widens.
    const TGifPlace turnedPlace = TurnedPlace(place, orientation);
    ProveSame(U16(turned.data() + kScreenAt) == turnedPlace.ScreenWidth
                  && U16(turned.data() + kScreenAt + 2) == turnedPlace.ScreenHeight,
              "the logical screen's size");

    const TPackedRows was = ReadIndices(gif);
    const TPackedRows now = ReadIndices(turned);
    ProveSame(now.Width == turnedPlace.Width && now.Height == turnedPlace.Height, "the picture's size");
    for (uint32_t y = 0; y < was.Height; ++y)
        for (uint32_t x = 0; x < was.Width; ++x) {
            const TPixelPlace to = TurnedPixelPlace(orientation, was.Width, was.Height, x, y);
            ProveSame(was.Row(y)[x] == now.Row(to.Y)[to.X], "a colour index");
        }
}
