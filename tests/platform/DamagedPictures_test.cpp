// A folder of damaged pictures (truncated, bytes flipped, a huge declared
// size, zero bytes, the wrong extension) gives clear errors and never a
// crash, a hang or an absurd allocation; so do names of pictures that are
// no files at all (a named pipe, a link to an endless device). Also built with AddressSanitizer
// and UBSan (the imaging_damaged_asan test).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "FileOps.h"
#include "ImageIO.h"
#include "ImagingTestSupport.h"
#include "JpegTransform.h"
#include "SysUtils.h"

using namespace imagingtest;

namespace {

struct TPicture {
    std::string Name;
    std::string Bytes;
};

void PutBE32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = char(v >> (8 * i));
}

uint32_t LE(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + size_t(i)]);
    return v;
}

// Good pictures of every readable format: our own encoders' and, where
// ImageMagick is installed, its variants and the formats we do not write
// (made by one convert run, once for all tests).
const std::vector<TPicture>& GoodPictures()
{
    static const std::vector<TPicture> good = [] {
        std::vector<TPicture> pictures;
        const TBitmap rgb = TestBitmap(37, 23, 3), rgba = TestBitmap(37, 23, 4);
        for (const char* name : {"rgb.png", "rgba.png", "rgb.bmp", "rgba.bmp", "rgb.tif", "rgba.tif", "rgba.gif",
                                 "rgb.pcx", "rgb.ppm", "rgb.jp2", "rgba.j2k"}) {
            const TBitmap& b = name[3] == 'a' ? rgba : rgb;
            pictures.push_back({name, AsString(CodecFor(FileTypeOfPath(name)).Encode(b, TPictureMeta{}))});
        }
        if (!HaveMagick())
            return pictures;
        const testsupport::ScratchDir dir;
        const std::vector<std::pair<std::string, std::vector<std::string>>> made = {
            {"png48:p16.png", {"-depth", "16", "-interlace", "PNG"}},
            {"png8:pal.png", {"-colors", "20"}},
            {"bmp3:rle.bmp", {"-colors", "40", "-compress", "RLE"}},
            {"bmp3:four.bmp", {"-colors", "16", "-type", "Palette"}},
            {"bmp2:os2.bmp", {}},
            {"rle.tga", {"-compress", "RLE"}},
            {"map.tga", {"-colors", "30", "-type", "Palette", "-compress", "RLE"}},
            {"grey.tga", {"-type", "Grayscale"}},
            {"pal.pcx", {"-colors", "50", "-type", "Palette"}},
            {"mask.ico", {"-colors", "16", "-type", "PaletteAlpha"}},
            {"alpha.cur", {}},
            {"png.ico", {"-resize", "256x256!"}},
            {"inter.gif", {"-colors", "20", "-interlace", "GIF"}},
            {"zip.tif", {"-depth", "8", "-compress", "Zip", "-define", "tiff:tile-geometry=16x16"}},
            {"pal.tif", {"-colors", "30", "-type", "Palette", "-compress", "LZW"}},
            {"grey.jp2", {"-colorspace", "gray"}},
            {"plain.pbm", {"-compress", "none"}},
            {"plain.ppm", {"-compress", "none"}},
            {"raw16.pgm", {"-depth", "16"}},
            {"fax:page.g3n", {"-threshold", "50%"}},
        };
        // Without dithering ImageMagick reduces colours many times faster.
        std::vector<std::string> args = {WriteSource(dir, rgba, "source.png"), "+dither"};
        std::vector<std::string> names;
        for (const auto& [target, options] : made) {
            const size_t colon = target.find(':');
            names.push_back(colon == std::string::npos ? target : target.substr(colon + 1));
            args.insert(args.end(), {"(", "+clone"});
            args.insert(args.end(), options.begin(), options.end());
            args.insert(args.end(), {"-write", target.substr(0, colon + 1) + dir.file(names.back()), "+delete", ")"});
        }
        args.push_back("null:");
        Magick(args);
        for (const std::string& name : names)
            pictures.push_back({name, testsupport::readFile(dir.file(name))});
        return pictures;
    }();
    return good;
}

// The same picture claiming a size far beyond what any bitmap may take.
std::string HugeSize(const TPicture& p, uint32_t value)
{
    std::string b = p.Bytes;
    const std::string ext = ExtractFileExt(p.Name);
    if (ext == ".png") {
        PutBE32(b, 16, value);
        PutBE32(b, 20, value);
        PutBE32(b, 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + 12), 17)));
    } else if (ext == ".bmp") {
        PutLE(b, 18, value, 4);
        PutLE(b, 22, value, 4);
    } else if (ext == ".gif") {
        PutLE(b, 6, value, 2);
        PutLE(b, 8, value, 2);
    } else if (ext == ".tga") {
        PutLE(b, 12, value, 2);
        PutLE(b, 14, value, 2);
    } else if (ext == ".pcx") {
        PutLE(b, 8, value, 2);
        PutLE(b, 10, value, 2);
    } else if (ext == ".ico" || ext == ".cur") {
        const size_t image = LE(b, 18, 4);
        if (b.compare(image + 1, 3, "PNG") == 0) {
            PutBE32(b, image + 16, value);
            PutBE32(b, image + 20, value);
            PutBE32(b, image + 29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + image + 12), 17)));
        } else {
            PutLE(b, image + 4, value, 4);
            PutLE(b, image + 8, value, 4);
        }
    } else if (ext == ".jp2" || ext == ".j2k") {
        const size_t siz = b.find("\xFF\x51");
        PutBE32(b, siz + 6, value);
        PutBE32(b, siz + 10, value);
    } else if (ext == ".tif" || ext == ".tiff") {
        // Little-endian files: the first directory's width and length.
        const size_t ifd = LE(b, 4, 4);
        for (uint32_t i = 0, n = LE(b, ifd, 2); i < n; ++i) {
            const size_t entry = ifd + 2 + i * 12;
            const uint32_t tag = LE(b, entry, 2);
            if (tag == 256 || tag == 257)
                PutLE(b, entry + 8, value, LE(b, entry + 2, 2) == 3 ? 2 : 4);
        }
    } else if (ext == ".ppm" || ext == ".pgm" || ext == ".pbm") {
        const size_t end = b.find('\n', b.find('\n') + 1);
        b.replace(0, end, b.substr(0, 2) + "\n" + std::to_string(value) + " " + std::to_string(value));
    } else {
        return {};
    }
    return b;
}

std::vector<TPicture> Damaged(const std::vector<TPicture>& good)
{
    std::vector<TPicture> damaged;
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (const TPicture& p : good) {
        const size_t size = p.Bytes.size();
        for (const size_t cut : {size_t(0), size_t(1), size_t(8), size_t(20), size_t(40), size_t(100), size / 4,
                                 size / 2, size * 3 / 4, size - 1})
            if (cut < size)
                damaged.push_back({"cut" + std::to_string(cut) + "-" + p.Name, p.Bytes.substr(0, cut)});
        for (int k = 0; k < 40; ++k) {
            std::string b = p.Bytes;
            // Most flips fall into the headers, where they do most harm.
            const uint32_t reach = k % 2 ? uint32_t(size) : uint32_t(std::min<size_t>(size, 200));
            for (uint32_t n = 1 + random(4); n > 0; --n) {
                static const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
                const size_t at = random(reach);
                b[at] = char(random(2) ? values[random(5)] : uint8_t(b[at]) ^ uint8_t(1 << random(8)));
            }
            damaged.push_back({"flip" + std::to_string(k) + "-" + p.Name, b});
        }
        for (const uint32_t value : {0xFFFFu, 0x7FFFFFFFu, 0x10000u})
            if (std::string b = HugeSize(p, value); !b.empty())
                damaged.push_back({"huge" + std::to_string(value) + "-" + p.Name, b});
        // Every other extension's reader on the same bytes.
        for (const char* ext : {".jpg", ".png", ".tif", ".gif", ".jp2", ".j2k", ".bmp", ".pcx", ".ico", ".cur",
                                ".tga", ".ppm", ".wmf", ".emf", ".fax", ".avi"})
            if (ext != ExtractFileExt(p.Name))
                damaged.push_back({"ext-" + ChangeFileExt(p.Name, ext), p.Bytes});
    }
    return damaged;
}

// Loads a file by its extension; returns the error message, or "" when it
// loaded. Anything but one of our exceptions fails the test.
std::string Load(const std::string& path)
{
    const std::string bytes = testsupport::readFile(path);
    const TImageCodec& codec = CodecFor(FileTypeOfPath(path));
    try {
        codec.ReadInfo(Data(bytes), bytes.size());
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty()) << path;
    }
    try {
        TBitmap bitmap;
        TPictureInfo info;
        codec.Decode(Data(bytes), bytes.size(), TDecodeRequest{}, bitmap, info);
        EXPECT_FALSE(bitmap.Empty()) << path;
        EXPECT_EQ(bitmap.Pixels.size(), bitmap.Stride() * size_t(bitmap.Height)) << path;
        return "";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().empty()) << path;
        return e.Message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << path << ": not a program error: " << e.what();
    }
    return "unexpected";
}

TEST(DamagedPictures, GiveClearErrorsAndNoCrash)
{
    testsupport::ScratchDir dir;
    const std::vector<TPicture>& good = GoodPictures();
    for (const TPicture& p : good)
        testsupport::writeFile(dir.file(p.Name), p.Bytes);
    for (const TPicture& p : good)
        EXPECT_EQ(Load(dir.file(p.Name)), "") << p.Name << " is a good picture";

    testsupport::ScratchDir folder;
    const std::vector<TPicture> damaged = Damaged(good);
    for (const TPicture& p : damaged)
        testsupport::writeFile(folder.file(p.Name), p.Bytes);
    size_t refused = 0;
    for (const TPicture& p : damaged)
        refused += !Load(folder.file(p.Name)).empty();
    // Most damage must be noticed (flips in pixel data may well pass).
    EXPECT_GT(refused, damaged.size() / 2);
}

TEST(DamagedPictures, HugeDeclaredSizesAreRefusedBeforeAllocating)
{
    testsupport::ScratchDir dir;
    for (const TPicture& p : GoodPictures()) {
        const std::string b = HugeSize(p, 0x7FFFFFFF);
        if (b.empty())
            continue;
        testsupport::writeFile(dir.file(p.Name), b);
        const std::string message = Load(dir.file(p.Name));
        EXPECT_FALSE(message.empty()) << p.Name;
    }
}

// A GIF of 35 bytes: a logical screen of the given size with one 1 x 1
// image at the given place.
std::string TinyGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t left, uint16_t top)
{
    std::string b = "GIF89a";
    const auto le16 = [&b](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    le16(screenWidth);
    le16(screenHeight);
    b += std::string("\x80\0\0", 3);               // a global table of two colours
    b += std::string("\0\0\0\xFF\xFF\xFF", 6);
    b += ',';
    le16(left);
    le16(top);
    le16(1);
    le16(1);
    b += '\0';
    b += std::string("\x02\x02\x44\x01\0", 5);     // LZW: clear, colour 0, end
    b += ';';
    return b;
}

// A run-length coded 8-bit bitmap of 64 bytes: one colour, a run of three
// pixels, the end of the line and the end of the bitmap.
std::string TinyRle8Bmp(int32_t width, int32_t height)
{
    std::string b(58, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 10, 58, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, uint32_t(width), 4);
    PutLE(b, 22, uint32_t(height), 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 30, 1, 4);  // BI_RLE8
    PutLE(b, 46, 1, 4);  // one colour
    PutLE(b, 54, 0x00FF8040, 4);
    b += std::string("\x03\0\0\0\0\x01", 6);
    PutLE(b, 2, uint32_t(b.size()), 4);
    return b;
}

// Files of a few bytes that declare more pixels than any picture may have,
// yet less than a bitmap could hold in bytes, are refused at once: before
// the limit they took gigabytes and many seconds. Built with AddressSanitizer
// any allocation above 1 GiB fails the test.
TEST(HostilePictures, SizesBeyondThePixelLimitAreRefusedBeforeAllocating)
{
    std::vector<TPicture> tiny = {
        {"screen.gif", TinyGif(65535, 8191, 0, 0)},
        {"offset.gif", TinyGif(1, 1, 65534, 8190)},
        {"rle8.bmp", TinyRle8Bmp(23170, 23170)},
        {"topdown-rle8.bmp", TinyRle8Bmp(23170, -23170)},
    };
    std::string jpeg = AsString(JpegCodec().Encode(TestBitmap(37, 23, 3), TPictureMeta{}));
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (const size_t at : {sof + 5, sof + 7}) {
        jpeg[at] = char(20000 >> 8);
        jpeg[at + 1] = char(20000 & 0xFF);
    }
    tiny.push_back({"20000.jpg", jpeg});
    testsupport::ScratchDir dir;
    // A JPEG 2000 code stream of 10000 x 10000 pixels in 62,500 tiles of
    // four components: OpenJPEG would set up every one of them while it
    // reads the header.
    std::string j2k = AsString(J2kCodec().Encode(TestBitmap(37, 23, 4), TPictureMeta{}));
    const size_t siz = j2k.find("\xFF\x51");
    ASSERT_NE(siz, std::string::npos);
    for (const auto& [at, value] : std::vector<std::pair<size_t, uint32_t>>{{6, 10000}, {10, 10000}, {22, 40}, {26, 40}})
        PutBE32(j2k, siz + at, value);
    testsupport::writeFile(dir.file("tiles.j2k"), j2k);
    EXPECT_NE(Load(dir.file("tiles.j2k")).find("tiles of 4 components are too many"), std::string::npos);
    for (const TPicture& p : tiny) {
        EXPECT_LE(p.Bytes.size(), 2048u) << p.Name;
        testsupport::writeFile(dir.file(p.Name), p.Bytes);
        const std::string message = Load(dir.file(p.Name));
        EXPECT_NE(message.find("is too large"), std::string::npos) << p.Name << ": " << message;
    }

    // Every other format, its good picture claiming 20000 x 20000 pixels.
    for (const TPicture& p : GoodPictures()) {
        const std::string b = HugeSize(p, 20000);
        if (b.empty())
            continue;
        testsupport::writeFile(dir.file(p.Name), b);
        EXPECT_FALSE(Load(dir.file(p.Name)).empty()) << p.Name;
    }
}

TEST(DamagedPictures, EmptyFilesNameTheirFormat)
{
    for (const char* name : {"a.png", "a.tif", "a.gif", "a.jp2", "a.j2k", "a.bmp", "a.pcx", "a.ico", "a.cur",
                             "a.tga", "a.pgm", "a.fax", "a.wmf", "a.emf", "a.avi"}) {
        const TImageCodec& codec = CodecFor(FileTypeOfPath(name));
        TBitmap bitmap;
        TPictureInfo info;
        try {
            codec.Decode(nullptr, 0, TDecodeRequest{}, bitmap, info);
            ADD_FAILURE() << name << " loaded from no data";
        } catch (const EImageError& e) {
            EXPECT_NE(e.Message().find(codec.Name()), std::string::npos) << name << ": " << e.Message();
        }
    }
}

TEST(UnreadableFormats, SayWhichFormat)
{
    for (const auto& [name, message] : std::vector<std::pair<const char*, const char*>>{
             {"a.emf", "EMF pictures cannot be read by this program"},
             {"a.wmf", "WMF pictures cannot be read by this program"},
             {"a.avi", "AVI pictures cannot be read by this program"}}) {
        const std::string bytes = "\x01\x00\x00\x00 some bytes";
        try {
            DecodeAs(bytes, name);
            ADD_FAILURE() << name;
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// Every way the imaging layer reads a file refuses an entry that is no
// regular file at once, with the open error's message, instead of waiting
// for a writer or reading without end; nothing is created or written.
TEST(NotFiles, EveryReaderRefusesThemAtOnce)
{
    testsupport::ScratchDir dir;
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> readers = {
        {"ReadFileBytes", [](const std::string& path) { ReadFileBytes(path); }},
        {"LoadFromFile",
         [](const std::string& path) {
             TBitmap bitmap;
             TImageIO(bitmap).LoadFromFile(path, TDecodeRequest{120, 120});
         }},
        {"ReadInfoFromFile",
         [](const std::string& path) {
             TBitmap bitmap;
             TImageIO(bitmap).ReadInfoFromFile(path);
         }},
        {"TReadOnlyFile", [](const std::string& path) { TReadOnlyFile file(path); }},
    };
    const auto expectRefused = [](const std::string& name, const testsupport::NotAFile& entry,
                                  const std::function<void(const std::string&)>& use) {
        try {
            use(entry.Path);
            ADD_FAILURE() << name << " read " << entry.Path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + entry.Path + "\". " + entry.Text) << name;
        }
    };
    for (const testsupport::NotAFile& entry : testsupport::makeNotFiles(dir.path())) {
        for (const auto& [name, read] : readers)
            expectRefused(name, entry, read);
        // The type of what cannot be read comes from its name.
        EXPECT_EQ(FileTypeOfFile(entry.Path), TImageFileType::JPEG);
        EXPECT_FALSE(CopyFileContents(entry.Path, dir.file("copy.jpg"), false));
        EXPECT_FALSE(testsupport::fileExists(dir.file("copy.jpg")));
    }
    // A turn reads the file and then writes it back: it is tried on entries
    // of the scratch folder's own, so that one going ahead by mistake could
    // not write onto the machine's device.
    ForceDirectories(dir.file("written"));
    for (const testsupport::NotAFile& entry : testsupport::makeNotFilesToWrite(dir.file("written")))
        expectRefused("TransformJpegFile", entry,
                      [](const std::string& path) { TransformJpegFile(path, TOrientation::QuarterTurn(true)); });
}

} // namespace
