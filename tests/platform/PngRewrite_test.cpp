// Turning a PNG as stored: the samples turn exactly at their own depth
// (ImageMagick's -rotate as the oracle, at 16 bits per sample, and the
// picture data inflated and unfiltered here: one stream, the turned rows
// once), the header keeps its depth, colour type and interlace method, and
// every chunk but the header and the picture data stays byte for byte in
// its place (pHYs trading its values), as do the bytes after the end
// chunk; exiftool sees the same tags but the sizes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>

#include "PngRewrite.h"
#include "StoredPictures.h"

using namespace testsupport;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A PNG from ImageMagick (width x height, made with the options, written
// as the output prefix says, such as PNG24:), with text in tEXt, iTXt and
// zTXt chunks, an XMP packet, EXIF data (eXIf), an ICC profile (iCCP), a
// resolution of 300 x 150 pixels per inch (pHYs) and tIME, gAMA and cHRM,
// as exiftool and ImageMagick write them, and two chunks of a program of
// its own (before and after the picture data) that no one but that program
// knows.
// With idatBytes, the picture data is split into chunks of that many bytes,
// as libpng writes a photo's; after follows the end chunk.
std::string MakePng(const ScratchDir& dir, const std::string& name, uint32_t width, uint32_t height,
                    const std::vector<std::string>& options, const std::string& prefix, size_t idatBytes,
                    const std::string& after)
{
    const std::string file = dir.file(name + ".png");
    std::vector<std::string> args = {"-size", std::to_string(width) + "x" + std::to_string(height),
                                     "gradient:red-blue", "-density", "300x150", "-units", "PixelsPerInch"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(prefix + file);
    RunPeer("convert", args);
    const std::string icc = dir.file(name + ".icc");
    writeFile(icc, MinimalIccProfile());
    RunPeer("exiftool", {"-q", "-q", "-overwrite_original", "-XMP:Creator=Ann", "-EXIF:Artist=Ann",
                         "-EXIF:Copyright=(c) Ann", "-PNG:Title=Sea", "-PNG:Comment=Ärmel am Meer",
                         "-ICC_Profile<=" + icc, file});
    RunPeer("exiftool", {"-q", "-q", "-z", "-overwrite_original",
                         "-PNG:Description=" + std::string(300, 'z') + " a long text worth compressing", file});
    std::string png = readFile(file);
    const size_t idat = png.find("IDAT") - 4;
    const size_t iend = png.find("IEND") - 4;
    std::string pictureData = png.substr(idat, iend - idat);
    if (idatBytes) {
        const std::vector<TPngChunkView> chunks = PngChunks(png.substr(0, 8) + pictureData);
        if (chunks.size() != 1 || chunks[0].Type != "IDAT")
            throw std::runtime_error(name + ": ImageMagick did not write one picture data chunk");
        pictureData.clear();
        for (size_t at = 0; at < chunks[0].Data.size(); at += idatBytes)
            pictureData += PngChunk("IDAT", chunks[0].Data.substr(at, idatBytes));
    }
    png = png.substr(0, idat) + PngChunk("prVt", std::string("\0\1\2 private", 10)) + pictureData
          + PngChunk("laTe", "after the picture") + png.substr(iend) + after;
    writeFile(file, png);
    return file;
}

// The samples as a PNG stores them, read without libpng: the picture data
// chunks taken together, inflated by zlib, unfiltered and put in their
// places (an interlaced picture's seven passes), each row packed.
struct TRaster {
    uint32_t Width = 0, Height = 0;
    unsigned PixelBits = 0;
    std::vector<uint8_t> Bytes;

    size_t RowBytes() const { return (size_t(Width) * PixelBits + 7) / 8; }
    std::string Pixel(uint32_t x, uint32_t y) const
    {
        const uint8_t* row = Bytes.data() + size_t(y) * RowBytes();
        if (PixelBits >= 8)
            return std::string(reinterpret_cast<const char*>(row) + size_t(x) * PixelBits / 8, PixelBits / 8);
        return std::string(1, char(GetSample(row, x, PixelBits)));
    }
};

// Fails when the picture data is not one zlib stream that ends with the
// last of its chunks and inflates to exactly the filtered rows.
TRaster StoredRaster(const std::string& png)
{
    const std::vector<TPngChunkView> chunks = PngChunks(png);
    const std::string& ihdr = chunks.at(0).Data;
    TRaster raster;
    raster.Width = BigU32(ihdr, 0);
    raster.Height = BigU32(ihdr, 4);
    const unsigned depth = uint8_t(ihdr[8]), colourType = uint8_t(ihdr[9]);
    const bool interlaced = ihdr[12] == 1;
    static const std::map<unsigned, unsigned> kChannels = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    raster.PixelBits = depth * kChannels.at(colourType);
    raster.Bytes.assign(raster.RowBytes() * raster.Height, 0);
    std::string data;
    for (const TPngChunkView& c : chunks)
        if (c.Type == "IDAT")
            data += c.Data;

    struct TPass {
        uint32_t X0, Y0, DX, DY;
    };
    const std::vector<TPass> passes =
        interlaced ? std::vector<TPass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<TPass>{{0, 0, 1, 1}};
    size_t filtered = 0;
    for (const TPass& p : passes) {
        const size_t w = (raster.Width + p.DX - 1 - p.X0) / p.DX, h = (raster.Height + p.DY - 1 - p.Y0) / p.DY;
        if (w && h)
            filtered += h * (1 + (w * raster.PixelBits + 7) / 8);
    }
    std::string inflated(filtered + 1, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(inflated.data());
    z.avail_out = uInt(inflated.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // One whole stream, nothing after it, and exactly the rows.
    EXPECT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the picture data's stream";
    EXPECT_EQ(z.total_out, filtered);
    inflated.resize(filtered);

    const size_t bpp = std::max<size_t>(1, raster.PixelBits / 8);
    size_t at = 0;
    for (const TPass& p : passes) {
        const size_t w = (raster.Width + p.DX - 1 - p.X0) / p.DX, h = (raster.Height + p.DY - 1 - p.Y0) / p.DY;
        if (!w || !h)
            continue;
        const size_t rowBytes = (w * raster.PixelBits + 7) / 8;
        std::vector<uint8_t> previous(rowBytes, 0), row(rowBytes);
        for (size_t j = 0; j < h; ++j) {
            const uint8_t filter = uint8_t(inflated.at(at++));
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= bpp ? row[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                row[i] = uint8_t(uint8_t(inflated.at(at++)) + predicted[filter < 5 ? filter : 0]);
            }
            EXPECT_LT(filter, 5) << "filter type";
            for (size_t i = 0; i < w; ++i) {
                uint8_t* to = raster.Bytes.data() + (p.Y0 + j * p.DY) * raster.RowBytes();
                const size_t x = p.X0 + i * p.DX;
                if (raster.PixelBits >= 8) {
                    std::memcpy(to + x * raster.PixelBits / 8, row.data() + i * raster.PixelBits / 8,
                                raster.PixelBits / 8);
                } else {
                    const size_t bit = x * raster.PixelBits;
                    const uint64_t value = GetSample(row.data(), i, raster.PixelBits);
                    to[bit / 8] |= uint8_t(value << (8 - raster.PixelBits - bit % 8));
                }
            }
            previous = row;
        }
    }
    return raster;
}

long PictureDataChunks(const std::vector<TPngChunkView>& chunks)
{
    return std::count_if(chunks.begin(), chunks.end(), [](const TPngChunkView& c) { return c.Type == "IDAT"; });
}

// Whether turned holds the samples of stored turned a quarter clockwise
// (right) or counter-clockwise.
::testing::AssertionResult TurnedRaster(const TRaster& turned, const TRaster& stored, bool right)
{
    if (turned.Width != stored.Height || turned.Height != stored.Width || turned.PixelBits != stored.PixelBits)
        return ::testing::AssertionFailure() << "size " << turned.Width << "x" << turned.Height;
    for (uint32_t y = 0; y < stored.Height; ++y)
        for (uint32_t x = 0; x < stored.Width; ++x) {
            const uint32_t tx = right ? stored.Height - 1 - y : y, ty = right ? x : stored.Width - 1 - x;
            if (turned.Pixel(tx, ty) != stored.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

struct TPngKind {
    std::string Name;
    std::vector<std::string> Options;
    std::string Prefix;
    uint8_t BitDepth;
    uint8_t ColourType;
    bool Interlaced = false;
    std::vector<std::string> Chunks = {};  // of this kind besides those every picture here has
    uint32_t Width = 13, Height = 7;
    size_t IdatBytes = 0;  // the picture data split into chunks of this size
    std::string After = {};  // bytes after the end chunk
};

const TPngKind kKinds[] = {
    {"rgb8", {}, "PNG24:", 8, 2},
    {"interlaced-rgb8", {"-interlace", "PNG"}, "PNG24:", 8, 2, true},
    {"palette-trns", {"-alpha", "set", "-channel", "A", "-fx", "i==3 || j==5 ? 0 : 1", "+channel"}, "PNG8:", 8, 3,
     false, {"PLTE", "tRNS"}},
    {"rgba16",
     {"(", "-size", "13x7", "gradient:", "-rotate", "90", "-resize", "13x7!", ")", "-alpha", "off", "-compose",
      "CopyOpacity", "-composite", "-depth", "16"},
     "PNG64:", 16, 6},
    {"grey1",
     {"-colorspace", "gray", "-ordered-dither", "o2x2", "-define", "png:bit-depth=1", "-define", "png:color-type=0"},
     "", 1, 0},
    {"grey-alpha8",
     {"-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-define",
      "png:color-type=4", "-define", "png:bit-depth=8"},
     "", 8, 4},
    {"interlaced-grey2",
     {"-colorspace", "gray", "-interlace", "PNG", "-define", "png:bit-depth=2", "-define", "png:color-type=0"}, "",
     2, 0, true},
    // A photo as libpng writes it: its picture data over several chunks,
    // more than one chunk's worth once turned too.
    {"photo-idats", {"+noise", "Random"}, "PNG24:", 8, 2, false, {}, 96, 64, 8192},
    {"interlaced-idats", {"+noise", "Random", "-interlace", "PNG"}, "PNG24:", 8, 2, true, {}, 64, 48, 1000},
    // Bytes a program left after the end chunk.
    {"after-end", {}, "PNG24:", 8, 2, false, {}, 13, 7, 0, std::string("\0\1after the end\xFF", 17)},
};

// What exiftool reads of a PNG that a turn may change: its size and the
// resolution's two values.
const std::set<std::string> kSizeTags = {"PNG:ImageWidth", "PNG:ImageHeight", "PNG-pHYs:PixelsPerUnitX",
                                         "PNG-pHYs:PixelsPerUnitY", "Composite:ImageSize"};

} // namespace

TEST(PngRewrite, TheSamplesTurnAsStoredAndEveryOtherChunkStays)
{
    ScratchDir dir;
    for (const TPngKind& kind : kKinds) {
        const std::string file =
            MakePng(dir, kind.Name, kind.Width, kind.Height, kind.Options, kind.Prefix, kind.IdatBytes, kind.After);
        const std::string before = readFile(file);
        const std::vector<TPngChunkView> chunks = PngChunks(before);
        const TRaster raster = StoredRaster(before);
        if (kind.IdatBytes) {
            ASSERT_GT(PictureDataChunks(chunks), 1) << kind.Name;
        }
        ASSERT_EQ(chunks[0].Type, "IHDR");
        // The kind of picture meant, as ImageMagick wrote it.
        ASSERT_EQ(uint8_t(chunks[0].Data[8]), kind.BitDepth) << kind.Name;
        ASSERT_EQ(uint8_t(chunks[0].Data[9]), kind.ColourType) << kind.Name;
        ASSERT_EQ(chunks[0].Data[12] == 1, kind.Interlaced) << kind.Name;
        std::vector<std::string> types = {"tEXt", "iTXt", "zTXt", "iCCP", "eXIf",
                                          "pHYs", "tIME", "gAMA", "prVt", "laTe"};
        types.insert(types.end(), kind.Chunks.begin(), kind.Chunks.end());
        for (const std::string& type : types)
            ASSERT_TRUE(std::any_of(chunks.begin(), chunks.end(), [&](const auto& c) { return c.Type == type; }))
                << kind.Name << " has no " << type;
        const QJsonObject tags = ExifToolAll(file);
        for (const bool right : {false, true}) {
            SCOPED_TRACE(kind.Name + (right ? " right" : " left"));
            const std::string turned = dir.file("turned.png");
            writeFile(turned, ToString(TurnedPng(Bytes(before), TOrientation::QuarterTurn(right))));
            EXPECT_TRUE(MagickSamples(turned) == MagickSamples(file, {"-rotate", right ? "90" : "-90"}));
            // The picture data holds the turned samples as stored, once.
            const std::string turnedBytes = readFile(turned);
            EXPECT_TRUE(TurnedRaster(StoredRaster(turnedBytes), raster, right));
            if (kind.IdatBytes) {
                EXPECT_GT(PictureDataChunks(PngChunks(turnedBytes)), 1);
            }
            // What follows the end chunk stays byte for byte.
            EXPECT_TRUE(turnedBytes.substr(turnedBytes.size() - kind.After.size()) == kind.After);
            EXPECT_EQ(turnedBytes.size() - turnedBytes.rfind("IEND") - 8, kind.After.size());

            const std::vector<TPngChunkView> now = PngChunks(readFile(turned));
            std::vector<TPngChunkView> kept, keptNow;
            for (const TPngChunkView& c : chunks)
                if (c.Type != "IHDR" && c.Type != "IDAT" && c.Type != "pHYs")
                    kept.push_back(c);
            for (const TPngChunkView& c : now)
                if (c.Type != "IHDR" && c.Type != "IDAT" && c.Type != "pHYs")
                    keptNow.push_back(c);
            EXPECT_TRUE(kept == keptNow);
            // Each chunk in its place: the order of the types is the same
            // but for the number of picture data chunks.
            std::vector<std::string> order, orderNow;
            for (const TPngChunkView& c : chunks)
                if (c.Type != "IDAT" || order.back() != "IDAT")
                    order.push_back(c.Type);
            for (const TPngChunkView& c : now)
                if (c.Type != "IDAT" || orderNow.back() != "IDAT")
                    orderNow.push_back(c.Type);
            EXPECT_EQ(orderNow, order);
            // Width and height traded; depth, colour type, compression,
            // filter and interlace method as they were.
            EXPECT_EQ(now[0].Data.substr(0, 4), chunks[0].Data.substr(4, 4));
            EXPECT_EQ(now[0].Data.substr(4, 4), chunks[0].Data.substr(0, 4));
            EXPECT_EQ(now[0].Data.substr(8), chunks[0].Data.substr(8));

            const QJsonObject peer = ExifToolAll(turned);
            for (const std::string& tag : Keys(ChangedTags(tags, peer)))
                EXPECT_TRUE(kSizeTags.count(tag)) << tag << " changed";
            EXPECT_EQ(peer.value("PNG:ImageWidth").toInt(), int(kind.Height));
            EXPECT_EQ(peer.value("PNG:ImageHeight").toInt(), int(kind.Width));
            EXPECT_EQ(peer.value("PNG-pHYs:PixelsPerUnitX"), tags.value("PNG-pHYs:PixelsPerUnitY"));
            EXPECT_EQ(peer.value("PNG-pHYs:PixelsPerUnitY"), tags.value("PNG-pHYs:PixelsPerUnitX"));
            EXPECT_EQ(JsonText(peer, "XMP-dc:Creator"), "Ann");
            EXPECT_EQ(JsonText(peer, "PNG:Comment"), "Ärmel am Meer");
            // Bytes after the end chunk draw exiftool's warning, the same
            // before and after the turn.
            if (kind.After.empty()) {
                EXPECT_FALSE(peer.contains("ExifTool:Warning")) << JsonText(peer, "ExifTool:Warning");
            }
        }
    }
}

// The width and the height of a pixel in sCAL trade places with the sides.
TEST(PngRewrite, ThePixelsScaleTurnsWithThem)
{
    std::string png = GradientPng(5, 3, 8);
    const size_t idat = png.find("IDAT") - 4;
    png.insert(idat, PngChunk("sCAL", std::string("\x01" "0.25\0" "0.5", 9)));
    const std::vector<TPngChunkView> chunks =
        PngChunks(ToString(TurnedPng(Bytes(png), TOrientation::QuarterTurn(true))));
    ASSERT_EQ(chunks[1].Type, "sCAL");
    EXPECT_EQ(chunks[1].Data, std::string("\x01" "0.5\0" "0.25", 9));
}

// The frames of an animated PNG would stay as they were while the picture
// turned: such a file is not taken, nor is a damaged one.
TEST(PngRewrite, AnAnimatedOrDamagedPngIsNotTurned)
{
    const std::string animated = GradientPng(6, 4, 8, 2);
    EXPECT_THROW(TurnedPng(Bytes(animated), TOrientation::QuarterTurn(true)), EImageError);
    const std::string still = GradientPng(6, 4, 8);
    for (const std::string& damaged : {still.substr(0, still.size() - 20), std::string("\x89PNG\r\n\x1A\n"),
                                       std::string("no picture")}) {
        try {
            TurnedPng(Bytes(damaged), TOrientation::QuarterTurn(false));
            ADD_FAILURE() << "no error";
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot read PNG picture: ", 0), 0u) << e.Message();
        }
    }
}
