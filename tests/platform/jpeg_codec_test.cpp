/*
 * Checks the JPEG codec against libjpeg's own tools and exiftool: encoding must match cjpeg byte
 * for byte at quality 80, and decoding must match djpeg. Further cases cover gray and CMYK input,
 * DCT scaling to a requested minimum size, metadata markers and IPTC carried into a rewritten
 * file, and transparent pixels. The damaged-data cases check both the exact error messages and
 * that a header-only read works on a cut file. Decode and DecodeError wrap the codec so each case
 * can ask for the picture info or compare an error as plain text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include "ImageCodec.h"
#include "JpegMarkers.h"
#include "PictureSamples.h"

using namespace testsupport;

namespace {

const TImageCodec& Jpeg() { return JpegCodec(); }

// The codec's Decode writes its info into a reference, so a local TPictureInfo takes it when the
// caller passes none. The default request {} asks for no minimum size, which the scaling cases
// show decodes at full size.
TBitmap Decode(const std::vector<uint8_t>& bytes, TPictureInfo* info = nullptr, TDecodeRequest request = {})
{
    TBitmap bitmap;
    TPictureInfo dummy;
    Jpeg().Decode(bytes.data(), bytes.size(), request, bitmap, info ? *info : dummy);
    return bitmap;
}

// Returns "no error" when decoding succeeds, so one string comparison can expect success as well
// as a specific message.
std::string DecodeError(const std::vector<uint8_t>& bytes)
{
    try {
        Decode(bytes);
    } catch (const EImageError& e) {
        return e.Message();
    }
    return "no error";
}

// A CMYK JPEG of one colour, written straight through libjpeg: with the
// Adobe marker the samples are stored inverted, as Adobe programs do.
std::vector<uint8_t> CmykJpeg(uint8_t c, uint8_t m, uint8_t y, uint8_t k, bool adobe)
{
    // libjpeg compresses into a memory buffer that jpeg_mem_dest allocates and whose size it fills
    // in once compression finishes.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    cinfo.write_Adobe_marker = adobe;
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Every row is the same colour, so one row of 16 pixels × 4 samples (64 bytes) is built once
    // and written for all 16 scanlines. With the Adobe marker each sample is stored as 255 - v, so
    // c = 0 is stored as 255.
    std::vector<uint8_t> row;
    for (int x = 0; x < 16; ++x)
        for (uint8_t v : {c, m, y, k})
            row.push_back(adobe ? uint8_t(255 - v) : v);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    // The buffer was allocated by libjpeg, so it is released with free, and only after its bytes
    // are copied into the vector.
    free(buffer);
    return bytes;
}

} // namespace

TEST(JpegCodec, EncodesAsCjpegDoesAtQuality80AndDecodesBack)
{
    ScratchDir dir;
    const TBitmap source = PhotoLike(53, 37);
    const std::vector<uint8_t> ours = Jpeg().Encode(source, {});
    // Baseline, quality 80, 4:2:0, standard Huffman tables: cjpeg's
    // defaults at quality 80 give the same file.
    const std::string reference = CjpegFile(dir, "ref", source, {"-quality", "80"});
    EXPECT_EQ(ToString(ours), readFile(reference));
    WriteFileBytes(dir.file("ours.jpg"), ours);
    const QJsonObject tags = ExifTool(dir.file("ours.jpg"), {"-EncodingProcess", "-YCbCrSubSampling", "-JPEGQualityEstimate"});
    EXPECT_EQ(JsonText(tags, "EncodingProcess"), "Baseline DCT, Huffman coding");
    EXPECT_EQ(JsonText(tags, "YCbCrSubSampling"), "YCbCr4:2:0 (2 2)");
    EXPECT_EQ(JsonText(tags, "JPEGQualityEstimate"), "80");

    // The reference file is cjpeg's output at -quality 80. Byte equality means the encoder's
    // defaults (baseline, 4:2:0, standard Huffman tables) must stay as they are.
    TPictureInfo info;
    const TBitmap back = Decode(ours, &info);
    EXPECT_EQ(back.Width, 53);
    EXPECT_EQ(back.Height, 37);
    EXPECT_EQ(back.BitDepth, 24);
    EXPECT_EQ(info.Width, 53);
    EXPECT_EQ(info.BitDepth, 24);
    // Decoded as djpeg decodes it.
    EXPECT_EQ(back.Pixels, Djpeg(dir.file("ours.jpg")).Pixels);
}

TEST(JpegCodec, GrayscaleDecodesToGrayRGBWithDepth8)
{
    ScratchDir dir;
    const TBitmap source = PhotoLike(20, 12);
    const std::string file = CjpegFile(dir, "g", source, {"-grayscale", "-quality", "95"});
    TPictureInfo info;
    const TBitmap gray = Decode(ToBytes(readFile(file)), &info);
    EXPECT_EQ(info.BitDepth, 8);
    EXPECT_EQ(gray.BitDepth, 8);
    ASSERT_EQ(gray.Channels, 3);
    EXPECT_EQ(gray.Pixels, Djpeg(file).Pixels);
}

TEST(JpegCodec, CMYKIsConvertedToRGBWithOrWithoutAdobeInversion)
{
    struct Case {
        uint8_t c, m, y, k;
        bool adobe;
        int r, g, b;
    };
    // Half black is k = 128, which gives 255 - 128 = 127 on each channel. Each case compares with
    // a tolerance of 4 for JPEG loss at quality 95.
    const Case cases[] = {
        {0, 255, 255, 0, true, 255, 0, 0},     // red
        {0, 255, 255, 0, false, 255, 0, 0},
        {255, 0, 0, 0, true, 0, 255, 255},     // cyan
        {0, 0, 0, 128, false, 127, 127, 127},  // half black
    };
    for (const Case& c : cases) {
        TPictureInfo info;
        const TBitmap rgb = Decode(CmykJpeg(c.c, c.m, c.y, c.k, c.adobe), &info);
        // CMYK pictures report a depth of 32 in the info, even though the bitmap comes back as
        // RGB.
        EXPECT_EQ(info.BitDepth, 32);
        EXPECT_NEAR(rgb.Pixels[0], c.r, 4) << int(c.c) << " " << c.adobe;
        EXPECT_NEAR(rgb.Pixels[1], c.g, 4) << int(c.c) << " " << c.adobe;
        EXPECT_NEAR(rgb.Pixels[2], c.b, 4) << int(c.c) << " " << c.adobe;
        // The Adobe marker describes the CMYK source only.
        for (const TJpegMarker& m : info.Meta.Markers)
            EXPECT_NE(m.Code, 0xEE);
    }
}

TEST(JpegCodec, DCTScalingPicksTheSmallestScaleThatCoversTheRequest)
{
    const std::vector<uint8_t> bytes = Jpeg().Encode(Filled(4000, 3000, 10, 20, 30), {});
    struct Case {
        int32_t minW, minH, w, h;
    };
    // Each case is the minimum width and height asked for, then the expected size. Scales go in
    // eighths of 4000×3000. Asking for 800×533 gives 2/8 (1000×750), because 1/8 is only 500 wide.
    // Asking for 1001 gives 3/8 (1500×1125). Asking for 3501, or more than the picture has, gives
    // full size. A zero in either dimension also gives full size.
    const Case cases[] = {
        {0, 0, 4000, 3000},      {800, 533, 1000, 750},   {1000, 750, 1000, 750},
        {1001, 750, 1500, 1125}, {120, 79, 500, 375},     {3501, 10, 4000, 3000},
        {9000, 9000, 4000, 3000}, {800, 0, 4000, 3000},
    };
    for (const Case& c : cases) {
        TPictureInfo info;
        const TBitmap b = Decode(bytes, &info, {c.minW, c.minH});
        EXPECT_EQ(b.Width, c.w) << c.minW << "x" << c.minH;
        EXPECT_EQ(b.Height, c.h) << c.minW << "x" << c.minH;
        EXPECT_EQ(info.Width, 4000);
        EXPECT_EQ(info.Height, 3000);
        // The byte at offset 30 of row 10 is the red sample of pixel 10, which is expected to stay
        // near the fill value 10 at every scale.
        EXPECT_NEAR(b.Pixels[size_t(b.Width) * 3 * 10 + 30], 10, 3);
    }
}

TEST(JpegCodec, MarkersOfTheSourceAreWrittenAgain)
{
    ScratchDir dir;
    const std::string src = dir.file("src.jpg");
    WriteJpeg(src, PhotoLike(40, 30));
    // exiftool adds an Artist, a comment, an empty ICC profile, a caption and two keywords to the
    // source. All except the ICC profile are then checked in the rewritten file.
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-Comment=hello", "-ICC_Profile<=/dev/null",
                                      "-IPTC:Caption-Abstract=Beach", "-IPTC:Keywords=sea", "-IPTC:Keywords=sky", src}),
              0);
    TPictureInfo info;
    const TBitmap bitmap = Decode(ToBytes(readFile(src)), &info);
    EXPECT_EQ(info.Meta.IPTC.StringAt(info.Meta.IPTC.IndexOf(2, 120)), "Beach");
    const std::string out = dir.file("out.jpg");
    WriteJpeg(out, bitmap, info.Meta);

    const QJsonObject tags = ExifTool(out, {"-Artist", "-Comment", "-IPTC:all", "-JFIFVersion"});
    EXPECT_EQ(JsonText(tags, "Artist"), "Ann");
    EXPECT_EQ(JsonText(tags, "Comment"), "hello");
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "Beach");
    EXPECT_EQ(tags.value("Keywords").toArray(), QJsonArray({"sea", "sky"}));
    EXPECT_EQ(JsonText(tags, "JFIFVersion"), "1.01");
    // One JFIF segment: ours; the source's was not copied.
    const std::string bytes = readFile(out);
    // Equal first and last positions mean "JFIF" occurs once in the output.
    EXPECT_EQ(bytes.find("JFIF"), bytes.rfind("JFIF"));
}

TEST(JpegCodec, IPTCWithoutMarkersIsWrittenAsAnAPP13Block)
{
    ScratchDir dir;
    TPictureMeta meta;  // as a TIFF brings it: datasets, no JPEG markers
    // The 16 bytes are two datasets, each a 5-byte header plus 3 bytes of text: 2:120 holds "Sun"
    // and 2:15 (0x0F) holds "Sky".
    meta.IPTC = ParseIIMDatasets(reinterpret_cast<const uint8_t*>("\x1C\x02\x78\x00\x03Sun\x1C\x02\x0F\x00\x03Sky"), 16);
    const std::string out = dir.file("t.jpg");
    WriteJpeg(out, PhotoLike(16, 16), meta);
    const QJsonObject tags = ExifTool(out, {"-IPTC:all"});
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "Sun");
    EXPECT_EQ(JsonText(tags, "Category"), "Sky");
}

TEST(JpegCodec, ChangedIPTCRebuildsTheBlockAndKeepsOtherPhotoshopResources)
{
    ScratchDir dir;
    const std::string src = dir.file("src.jpg");
    WriteJpeg(src, PhotoLike(16, 16));
    // exiftool stores the URL as a second Photoshop resource in the same APP13 block as the IPTC.
    ASSERT_EQ(runProgram("exiftool", {"-q", "-overwrite_original", "-Photoshop:URL=http://example.org/",
                                      "-IPTC:Caption-Abstract=Old", src}),
              0);
    TPictureInfo info;
    const TBitmap bitmap = Decode(ToBytes(readFile(src)), &info);
    info.Meta.IPTC.SetStringAt(info.Meta.IPTC.IndexOf(2, 120), "New");
    const std::string out = dir.file("out.jpg");
    WriteJpeg(out, bitmap, info.Meta);
    const QJsonObject tags = ExifTool(out, {"-IPTC:all", "-Photoshop:URL"});
    EXPECT_EQ(JsonText(tags, "Caption-Abstract"), "New");
    EXPECT_EQ(JsonText(tags, "URL"), "http://example.org/");

    // A list left empty removes the block when nothing else is in it.
    std::vector<TJpegMarker> markers = info.Meta.Markers;
    TIPTCList none;
    StoreIPTCInMarkers(markers, none);
    // The marker count stays the same because the URL resource still needs the block.
    EXPECT_EQ(markers.size(), info.Meta.Markers.size()) << "URL resource keeps the block";
    EXPECT_EQ(IPTCFromMarkers(markers).Count(), 0);
    std::vector<TJpegMarker> onlyIPTC;
    TIPTCList one;
    one.Add(2, 120, "x");
    StoreIPTCInMarkers(onlyIPTC, one);
    ASSERT_EQ(onlyIPTC.size(), 1u);
    StoreIPTCInMarkers(onlyIPTC, none);
    EXPECT_TRUE(onlyIPTC.empty());
}

TEST(JpegCodec, TransparentPixelsAreWrittenOnWhite)
{
    // The picture is 4-channel. The loop clears the alpha of columns 8 to 15, so the right half is
    // fully transparent.
    TBitmap rgba = Filled(16, 16, 250, 10, 10, 4);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 8; x < 16; ++x)
            rgba.Row(y)[x * 4 + 3] = 0;
    const TBitmap back = Decode(Jpeg().Encode(rgba, {}));
    EXPECT_EQ(back.Channels, 3);
    // The decoded bitmap has 3 bytes per pixel. Column 2 lies in the opaque half and column 13 in
    // the transparent half.
    const uint8_t* opaque = back.Row(8) + 2 * 3;
    const uint8_t* clear = back.Row(8) + 13 * 3;
    EXPECT_NEAR(opaque[0], 250, 6);
    EXPECT_NEAR(opaque[1], 10, 6);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(clear[c], 255, 6);
}

TEST(JpegCodec, DamagedPicturesRaiseClearErrors)
{
    const std::vector<uint8_t> good = Jpeg().Encode(PhotoLike(64, 64), {});
    const std::vector<uint8_t> half(good.begin(), good.begin() + long(good.size() / 2));
    // Many files lack only their EOI marker; every row is there.
    const std::vector<uint8_t> noEOI(good.begin(), good.end() - 2);
    EXPECT_EQ(DecodeError(half), "Damaged JPEG picture: Premature end of JPEG file");
    EXPECT_EQ(DecodeError(noEOI), "no error");
    ScratchDir dir;
    const std::string progressive = readFile(CjpegFile(dir, "p", PhotoLike(64, 64), {"-progressive"}));
    EXPECT_EQ(DecodeError(ToBytes(progressive.substr(0, progressive.size() - 2))), "no error");
    EXPECT_EQ(DecodeError(ToBytes(progressive.substr(0, progressive.size() * 2 / 3))),
              "Damaged JPEG picture: Premature end of JPEG file");
    EXPECT_EQ(DecodeError(ToBytes("GIF89a not a jpeg")), "Damaged JPEG picture: Not a JPEG file: starts with 0x47 0x49");
    EXPECT_EQ(DecodeError({}), "Damaged JPEG picture: Empty input file");

    // A header that declares 65000 x 65000 pixels is refused before any
    // pixel memory is taken.
    std::vector<uint8_t> huge = good;
    // The loop looks for the first SOF0 marker (0xFF 0xC0), starting past the SOI marker. Bytes
    // i+5..i+6 hold the height and i+7..i+8 the width, both big-endian, and 0xFDE8 is 65000.
    for (size_t i = 2; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    }
    EXPECT_EQ(DecodeError(huge), "Cannot read JPEG picture: size 65000x65000 is too large");
}

TEST(JpegCodec, ReadInfoNeedsOnlyTheHeader)
{
    TPictureMeta meta;
    meta.IPTC.Add(2, 120, "Title");
    // The IPTC title is added so the cut file can show that metadata before the frame is still
    // read.
    const std::vector<uint8_t> good = Jpeg().Encode(PhotoLike(300, 200), meta);
    // Cut inside the compressed data: the pixels cannot be decoded, the
    // header and the metadata are all there.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 3));
    const TPictureInfo info = Jpeg().ReadInfo(cut.data(), cut.size());
    EXPECT_EQ(info.Width, 300);
    EXPECT_EQ(info.Height, 200);
    EXPECT_EQ(info.BitDepth, 24);
    EXPECT_EQ(info.Meta.IPTC.StringAt(0), "Title");
    // The same cut bytes that ReadInfo accepted must fail a full decode.
    EXPECT_THROW(Decode(cut), EImageError);
}
