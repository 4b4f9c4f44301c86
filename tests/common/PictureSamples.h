#pragma once
// Pictures made at test time: synthetic bitmaps, JPEG files from our
// encoder or from cjpeg, and the parts of JPEG files tests compare.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ImageCodec.h"
#include "ImageIO.h"
#include "TestSupport.h"

namespace testsupport {

// A smooth photo-like pattern with some detail, so compressed sizes and
// transforms behave as with real pictures.
inline TBitmap PhotoLike(int32_t width, int32_t height, int32_t channels = 3)
{
    TBitmap b;
    b.Allocate(width, height, channels);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = b.Row(y);
        for (int32_t x = 0; x < width; ++x, p += channels) {
            const double fx = double(x) / width, fy = double(y) / height;
            p[0] = uint8_t(127 + 120 * std::sin(6.0 * fx + 2.0 * fy));
            p[1] = uint8_t(255 * fy);
            p[2] = uint8_t(((x / 8 + y / 8) % 2) ? 200 : 60);
            if (channels == 4)
                p[3] = 255;
        }
    }
    return b;
}

inline TBitmap Filled(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, int32_t channels = 3)
{
    TBitmap bitmap;
    bitmap.Allocate(width, height, channels);
    for (size_t i = 0; i < bitmap.Pixels.size(); i += size_t(channels)) {
        bitmap.Pixels[i] = r;
        bitmap.Pixels[i + 1] = g;
        bitmap.Pixels[i + 2] = b;
        if (channels == 4)
            bitmap.Pixels[i + 3] = 255;
    }
    return bitmap;
}

inline std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
inline std::string ToString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline void WriteJpeg(const std::string& path, const TBitmap& bitmap, const TPictureMeta& meta = {})
{
    WriteFileBytes(path, JpegCodec().Encode(bitmap, meta));
}

// The bitmap as binary PPM (colour) or PGM (gray: the red samples).
// Damaged pictures as other people's folders hold them, made in folder:
// text named as a JPEG, a JPEG cut in half, text named as a PNG. Message is
// how the error about each begins: it names the file.
struct DamagedPicture {
    std::string Path;
    std::string Message;
};
inline std::vector<DamagedPicture> MakeDamagedPictures(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string text = folder + "text.jpg";
    writeFile(text, "this is no picture");
    const std::string cut = folder + "cut.jpg";
    WriteJpeg(cut, PhotoLike(256, 192));
    const std::string whole = readFile(cut);
    writeFile(cut, whole.substr(0, whole.size() / 2));
    const std::string png = folder + "text.png";
    writeFile(png, "this is no picture");
    return {
        {text, "\"" + text + "\": Damaged JPEG picture: Not a JPEG file: starts with 0x74 0x68"},
        {cut, "\"" + cut + "\": Damaged JPEG picture: Premature end of JPEG file"},
        {png, "\"" + png + "\": Cannot read PNG picture: "},
    };
}

inline void WritePnm(const std::string& path, const TBitmap& b, bool gray)
{
    std::string out = (gray ? "P5\n" : "P6\n") + std::to_string(b.Width) + " " + std::to_string(b.Height) + "\n255\n";
    for (int32_t y = 0; y < b.Height; ++y)
        for (int32_t x = 0; x < b.Width; ++x)
            for (int c = 0; c < (gray ? 1 : 3); ++c)
                out += char(b.Row(y)[size_t(x) * size_t(b.Channels) + size_t(c)]);
    writeFile(path, out);
}

// A JPEG made by cjpeg from the bitmap with the given options.
inline std::string CjpegFile(const ScratchDir& dir, const std::string& name, const TBitmap& b,
                             std::vector<std::string> options)
{
    const bool gray = std::find(options.begin(), options.end(), "-grayscale") != options.end();
    const std::string pnm = dir.file(name + (gray ? ".pgm" : ".ppm"));
    WritePnm(pnm, b, gray);
    const std::string jpg = dir.file(name + ".jpg");
    options.insert(options.end(), {"-outfile", jpg, pnm});
    if (runProgram("cjpeg", options) != 0)
        throw std::runtime_error("cjpeg failed for " + name);
    return jpg;
}

// The samples djpeg decodes from a JPEG file, as RGB (gray repeated).
inline TBitmap Djpeg(const std::string& jpegPath)
{
    std::string pnm;
    if (runProgram("djpeg", {"-pnm", jpegPath}, &pnm) != 0)
        throw std::runtime_error("djpeg failed for " + jpegPath);
    const bool gray = pnm.compare(0, 2, "P5") == 0;
    int w = 0, h = 0, maxval = 0, consumed = 0;
    if (std::sscanf(pnm.c_str() + 2, "%d %d %d%n", &w, &h, &maxval, &consumed) != 3)
        throw std::runtime_error("unexpected djpeg output");
    size_t pos = 2 + size_t(consumed) + 1;
    TBitmap b;
    b.Allocate(w, h, 3);
    for (size_t i = 0; i < b.Pixels.size(); i += 3, pos += gray ? 1 : 3)
        for (size_t c = 0; c < 3; ++c)
            b.Pixels[i + c] = uint8_t(pnm[gray ? pos : pos + c]);
    return b;
}

// The bytes from the first SOS marker to the end: the compressed picture.
inline std::string ScanData(const std::string& jpeg)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF && uint8_t(jpeg[pos + 1]) != 0xDA)
        pos += 2 + (size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]));
    return jpeg.substr(pos);
}

// The JPEG with bytes put just before the marker of its first segment of
// the given code (before the first scan): stray bytes between two
// segments, as some writers leave them, or fill bytes.
inline std::string WithBytesBeforeSegment(const std::string& jpeg, uint8_t code, const std::string& bytes)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF && uint8_t(jpeg[pos + 1]) != code
           && uint8_t(jpeg[pos + 1]) != 0xDA)
        pos += 2 + (size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]));
    if (pos + 4 > jpeg.size() || uint8_t(jpeg[pos + 1]) != code)
        throw std::runtime_error("no such segment before the first scan");
    return jpeg.substr(0, pos) + bytes + jpeg.substr(pos);
}

// A stray marker inside the first restart interval of a picture coded in
// restart intervals (cjpeg -restart), followed by what a walk of the
// segments takes for a segment's length: the decoder drops the marker and
// reads on from the next restart, while the walk would jump far ahead.
inline std::string WithStrayMarkerInInterval(const std::string& picture)
{
    const size_t sos = picture.size() - ScanData(picture).size();
    const size_t data = sos + 2 + (size_t(uint8_t(picture[sos + 2])) << 8 | uint8_t(picture[sos + 3]));
    const size_t restart = picture.find("\xFF\xD0", data);
    if (restart == std::string::npos)
        throw std::runtime_error("no restart marker");
    size_t at = data + (restart - data) / 2;
    while (uint8_t(picture[at - 1]) == 0xFF)
        ++at;
    return picture.substr(0, at) + "\xFF\x12\x7F\xF0" + picture.substr(at);
}

// The JPEG with the Orientation tag of its EXIF IFD0 stored as a LONG, as
// some writers store it, instead of a SHORT of the same value.
inline std::string WithOrientationAsLong(std::string jpeg)
{
    const size_t mm = jpeg.find(std::string("\x01\x12\x00\x03\x00\x00\x00\x01", 8));
    if (mm != std::string::npos) {
        jpeg[mm + 3] = '\x04';
        jpeg.replace(mm + 8, 4, std::string("\0\0", 2) + jpeg.substr(mm + 8, 2));
        return jpeg;
    }
    const size_t ii = jpeg.find(std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8));
    if (ii == std::string::npos)
        throw std::runtime_error("no Orientation tag stored as a SHORT");
    jpeg[ii + 2] = '\x04';  // the value's bytes read the same
    return jpeg;
}

// Bytes after a picture as a phone's motion photo keeps its video there.
inline std::string VideoLike(size_t size)
{
    std::string video("\0\0\0\x18" "ftypmp42", 12);
    for (size_t i = 0; video.size() < size; ++i)
        video += char(i % 5 ? i * 13 : 0xFF);
    return video;
}

// The number of XMP segments before the first scan: APP1 segments of the
// main packet ("http://ns.adobe.com/xap/1.0/") or of extended XMP
// ("http://ns.adobe.com/xmp/extension/").
inline int XmpSegments(const std::string& jpeg)
{
    int count = 0;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF && uint8_t(jpeg[pos + 1]) != 0xDA) {
        const size_t length = size_t(uint8_t(jpeg[pos + 2])) << 8 | uint8_t(jpeg[pos + 3]);
        const std::string data = jpeg.substr(pos + 4, length >= 2 ? length - 2 : 0);
        if (uint8_t(jpeg[pos + 1]) == 0xE1
            && (data.rfind(std::string("http://ns.adobe.com/xap/1.0/\0", 29), 0) == 0
                || data.rfind(std::string("http://ns.adobe.com/xmp/extension/\0", 35), 0) == 0))
            ++count;
        pos += 2 + length;
    }
    return count;
}

// A small ICC profile readers accept: a display profile header for RGB
// with the XYZ connection space and one tag, the copyright "Test".
inline std::string MinimalIccProfile()
{
    std::string p(160, '\0');
    const auto put = [&p](size_t at, const std::string& bytes) { p.replace(at, bytes.size(), bytes); };
    put(0, std::string("\0\0\0\xA0", 4));  // size
    put(8, std::string("\x02\x10\0\0", 4));  // version 2.1
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(24, std::string("\x07\xE8\0\x01\0\x01", 6));  // 2024-01-01
    put(36, "acsp");
    put(68, std::string("\0\0\xF6\xD6\0\x01\0\0\0\0\xD3\x2D", 12));  // D50
    put(128, std::string("\0\0\0\x01" "cprt" "\0\0\0\x90" "\0\0\0\x0D", 16));  // the tag table
    put(144, std::string("text\0\0\0\0Test", 12));
    return p;
}

// Mean absolute difference of the samples of two bitmaps of one size.
inline double MeanDifference(const TBitmap& a, const TBitmap& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        sum += std::abs(int(a.Pixels[i]) - int(b.Pixels[i]));
    return sum / double(a.Pixels.size());
}

// What exiftool reports for a file (-j with the given options), as JSON.
inline QJsonObject ExifTool(const std::string& path, std::vector<std::string> options)
{
    options.insert(options.begin(), "-j");
    options.push_back(path);
    std::string out;
    runProgram("exiftool", options, &out);
    const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

inline std::string JsonText(const QJsonObject& o, const char* key) { return o.value(key).toVariant().toString().toStdString(); }

// The CRC of PNG chunks (ISO 3309).
inline uint32_t PngCrc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string BigEndian(uint32_t v, int bytes = 4)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(v >> (8 * i));
    return out;
}

inline std::string PngChunk(const std::string& type, const std::string& data)
{
    return BigEndian(uint32_t(data.size())) + type + data + BigEndian(PngCrc(type + data));
}

// A PNG of RGB samples of 8 or 16 bits; with more than one frame, an
// animated PNG whose frames all show the same picture.
inline std::string GradientPng(int32_t w, int32_t h, int bits, int frames = 1)
{
    std::string rows;
    for (int32_t y = 0; y < h; ++y) {
        rows += '\0';  // no filter
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = uint32_t((x * 3 + y * 5 + c * 7) * 997);
                rows += bits == 16 ? BigEndian(v & 0xFFFF, 2) : std::string(1, char(v));
            }
    }
    // qCompress puts the length in front of a zlib stream.
    const QByteArray packed = qCompress(QByteArray(rows.data(), qsizetype(rows.size())));
    const std::string data(packed.constData() + 4, size_t(packed.size() - 4));
    const std::string frameControl = BigEndian(uint32_t(w)) + BigEndian(uint32_t(h)) + std::string(8, '\0')
                                     + BigEndian(1, 2) + BigEndian(10, 2) + std::string(2, '\0');
    std::string png = "\x89PNG\r\n\x1A\n"
                      + PngChunk("IHDR", BigEndian(uint32_t(w)) + BigEndian(uint32_t(h)) + char(bits) + '\x02'
                                             + std::string(3, '\0'));
    uint32_t sequence = 0;
    if (frames > 1) {
        png += PngChunk("acTL", BigEndian(uint32_t(frames)) + BigEndian(0));
        png += PngChunk("fcTL", BigEndian(sequence++) + frameControl);
    }
    png += PngChunk("IDAT", data);
    for (int f = 1; f < frames; ++f) {
        png += PngChunk("fcTL", BigEndian(sequence++) + frameControl);
        png += PngChunk("fdAT", BigEndian(sequence++) + data);
    }
    return png + PngChunk("IEND", "");
}

// A 32-bit PCX (red, green, blue and alpha planes) whose left half is
// transparent.
inline std::string TransparentPcx(int32_t w, int32_t h)
{
    const size_t line = size_t(w + 1) / 2 * 2;
    std::string pcx(128, '\0');
    pcx[0] = '\x0A', pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = char(w - 1), pcx[9] = char((w - 1) >> 8), pcx[10] = char(h - 1), pcx[11] = char((h - 1) >> 8);
    pcx[65] = 4;
    pcx[66] = char(line), pcx[67] = char(line >> 8);
    pcx[68] = 1;
    for (int32_t y = 0; y < h; ++y)
        for (int plane = 0; plane < 4; ++plane)
            for (size_t x = 0; x < line; ++x) {
                const uint8_t v = plane == 3 ? (int32_t(x) < w / 2 ? 0 : 255) : uint8_t(x * 20 + size_t(plane) * 60);
                pcx += '\xC1';  // a run of one: every value may follow
                pcx += char(v);
            }
    return pcx;
}

// A GIF of our writer, w x h of one colour, with a plain text block (text
// that readers draw upright on a grid of the logical screen) before its
// picture.
inline std::string GifWithDrawnText(int32_t w, int32_t h)
{
    std::string gif = ToString(GifCodec().Encode(Filled(w, h, 200, 30, 30), TPictureMeta{}));
    const uint8_t flags = uint8_t(gif[10]);
    const size_t table = 13 + (flags & 0x80 ? 3 * (size_t(2) << (flags & 7)) : 0);
    // The grid's left, top, width and height, a cell's width and height,
    // the text's and the background's colours; then the text.
    const std::string block = std::string("\x21\x01\x0C" "\0\0\0\0\x08\0\x08\0" "\x08\x08\x01\0", 15)
                              + std::string("\x02Hi\0", 4);
    gif.insert(table, block);
    return gif;
}

// A picture that a turn or a save of search information cannot rewrite
// whole, made at test time, with the lines that say why each leaves it as
// it is. An empty line: that rewrite keeps the picture whole and is made.
struct TUnkeptPicture {
    std::string Path;
    std::string TurnLine;
    std::string SearchInfoLine;
};

// Every picture here is left as it is by a turn: animated GIF and PNG
// pictures of three frames and of two (the least that a turn would lose a
// frame of), a 16-bit PGM and a partly transparent PCX (their writers keep
// 8 bits and no transparency), a GIF with text drawn over it, and TIFF
// pictures that cannot be turned as stored: three pages, JPEG-compressed, a
// BigTIFF. The GIF pictures, the PGM and the PCX cannot hold search
// information either, nor can a BigTIFF be given it here; the other TIFF
// pictures take it. The animated GIF and the TIFF pictures come from
// ImageMagick and are left out when it is missing.
inline std::vector<TUnkeptPicture> MakeUnkeptPictures(const std::string& folder)
{
    const std::string keep = "; turning it would ";
    std::vector<TUnkeptPicture> pictures;
    const std::string apng = folder + "/moving.png";
    writeFile(apng, GradientPng(12, 8, 8, 3));
    pictures.push_back({apng, "moving.png has 3 frames" + keep + "lose 2 of them",
                        "moving.png: PNG pictures cannot hold search information"});
    const std::string apng2 = folder + "/twice.png";
    writeFile(apng2, GradientPng(12, 8, 8, 2));
    pictures.push_back({apng2, "twice.png has 2 frames" + keep + "lose 1 of them",
                        "twice.png: PNG pictures cannot hold search information"});
    const std::string pgm = folder + "/deep.pgm";
    std::string pgmBytes = "P5\n3 2\n65535\n";
    for (int i = 0; i < 6; ++i)
        pgmBytes += BigEndian(uint32_t(i * 10001), 2);
    writeFile(pgm, pgmBytes);
    pictures.push_back({pgm, "deep.pgm has 16 bits per sample" + keep + "keep only 8",
                        "deep.pgm: PNM pictures cannot hold search information"});
    const std::string pcx = folder + "/glass.pcx";
    writeFile(pcx, TransparentPcx(10, 6));
    pictures.push_back({pcx, "glass.pcx is partly transparent" + keep + "lose its transparency",
                        "glass.pcx: PCX pictures cannot hold search information"});
    const std::string drawn = folder + "/drawn.gif";
    writeFile(drawn, GifWithDrawnText(12, 8));
    pictures.push_back({drawn,
                        "drawn.gif holds text that readers draw over the picture; turning it would leave the text "
                        "standing as it was",
                        "drawn.gif: GIF pictures cannot hold search information"});
    if (!haveProgram("convert"))
        return pictures;
    const auto magick = [&](std::vector<std::string> args) {
        if (runProgram("convert", args) != 0)
            throw std::runtime_error("convert failed: " + args.back());
        return args.back();
    };
    pictures.push_back({magick({"-size", "12x8", "xc:red", "xc:lime", "xc:blue", folder + "/moving.gif"}),
                        "moving.gif has 3 frames" + keep + "lose 2 of them",
                        "moving.gif: GIF pictures cannot hold search information"});
    pictures.push_back({magick({"-size", "12x8", "xc:red", "xc:lime", folder + "/twice.gif"}),
                        "twice.gif has 2 frames" + keep + "lose 1 of them",
                        "twice.gif: GIF pictures cannot hold search information"});
    pictures.push_back({magick({"-size", "12x8", "xc:red", "xc:lime", "xc:blue", "-depth", "8", folder + "/pages.tif"}),
                        "pages.tif has 3 pages" + keep + "lose 2 of them", ""});
    pictures.push_back({magick({"-size", "32x16", "gradient:red-blue", "-compress", "JPEG", folder + "/photo.tif"}),
                        "photo.tif is JPEG-compressed" + keep + "encode the picture anew and lose detail", ""});
    const std::string big = folder + "/big.tif";
    magick({"-size", "12x8", "gradient:red-blue", "-depth", "8", "TIFF64:" + big});
    pictures.push_back({big, "big.tif is a BigTIFF file, which this program cannot turn as stored",
                        "big.tif is a BigTIFF file, which this program cannot add search information to"});
    return pictures;
}

// A camera's multi-picture file: the first picture with an APP2 "MPF"
// index after its JFIF segment, then the further pictures after its end.
// The index's entries (16 bytes each: attribute, size, offset from the
// index's byte order field, two dependent picture numbers) locate every
// picture; Header and Entries are where the byte order field and the first
// entry stand in Bytes, so that a test can damage them.
struct MultiPicture {
    std::string Bytes;
    size_t Header = 0;
    size_t Entries = 0;
    size_t FirstSize = 0;
    bool Little = false;

    std::string Value(uint32_t v, int bytes = 4) const
    {
        std::string out = BigEndian(v, bytes);
        return Little ? std::string(out.rbegin(), out.rend()) : out;
    }
    // Puts v into the field of entry (from 0) at field (4: size, 8: offset).
    void SetEntry(size_t entry, size_t field, uint32_t v) { Bytes.replace(Entries + entry * 16 + field, 4, Value(v)); }
};

inline MultiPicture MakeMultiPicture(const std::string& first, const std::vector<std::string>& further,
                                     bool little = false)
{
    MultiPicture m;
    m.Little = little;
    const uint32_t count = uint32_t(further.size() + 1);
    std::string index = little ? std::string("II\x2A\0", 4) : std::string("MM\0\x2A", 4);
    index += m.Value(8) + m.Value(3, 2);
    index += m.Value(0xB000, 2) + m.Value(7, 2) + m.Value(4) + "0100";
    index += m.Value(0xB001, 2) + m.Value(4, 2) + m.Value(1) + m.Value(count);
    index += m.Value(0xB002, 2) + m.Value(7, 2) + m.Value(16 * count) + m.Value(8 + 2 + 3 * 12 + 4);
    index += m.Value(0);
    const size_t entriesInIndex = index.size();
    index += std::string(16 * count, '\0');
    const std::string data = std::string("MPF\0", 4) + index;
    const std::string segment = std::string("\xFF\xE2", 2) + BigEndian(uint32_t(data.size() + 2), 2) + data;
    // After SOI and the JFIF segment.
    const size_t at = 4 + (size_t(uint8_t(first[4])) << 8 | uint8_t(first[5]));
    m.Bytes = first.substr(0, at) + segment + first.substr(at);
    m.Header = at + 8;
    m.Entries = m.Header + entriesInIndex;
    m.FirstSize = m.Bytes.size();
    m.SetEntry(0, 0, 0x20030000);  // representative, the baseline primary picture
    m.SetEntry(0, 4, uint32_t(m.FirstSize));
    for (size_t i = 0; i < further.size(); ++i) {
        m.SetEntry(i + 1, 0, 0x00010001);  // a large thumbnail
        m.SetEntry(i + 1, 4, uint32_t(further[i].size()));
        m.SetEntry(i + 1, 8, uint32_t(m.Bytes.size() - m.Header));
        m.Bytes += further[i];
    }
    return m;
}

} // namespace testsupport
