// JPEG through the libjpeg API: decoding with DCT scaling, encoding at
// quality 80 with the source's markers, and the markers themselves.

#include "CodecUtils.h"
#include "ExifOrientation.h"
#include "ImageCodec.h"
#include "JpegLib.h"
#include "JpegMarkers.h"
#include "Orientation.h"
#include "Resample.h"

#include <cstring>

namespace {

constexpr int kQuality = 80;
constexpr uint8_t kAPP1 = 0xE1;
constexpr uint8_t kAPP2 = 0xE2;
constexpr uint8_t kAPP14 = 0xEE;
constexpr uint8_t kAPP15 = 0xEF;
constexpr uint8_t kCOM = 0xFE;

bool StartsWith(const std::vector<uint8_t>& data, const char* text)
{
    const size_t n = std::strlen(text);
    return data.size() >= n && std::memcmp(data.data(), text, n) == 0;
}

bool IsCMYK(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Reads the header and what the picture brings besides its pixels.
TPictureInfo ReadHeader(TJpegDecompressor& d, const uint8_t* data, size_t size)
{
    jpeg_decompress_struct& cinfo = d.Info();
    d.Guard([&cinfo, data, size] {
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        for (int code = kAPP1; code <= kAPP15; ++code)
            jpeg_save_markers(&cinfo, code, 0xFFFF);
        jpeg_save_markers(&cinfo, kCOM, 0xFFFF);
        jpeg_read_header(&cinfo, TRUE);
    });

    TPictureInfo info;
    info.Width = int32_t(cinfo.image_width);
    info.Height = int32_t(cinfo.image_height);
    info.BitDepth = cinfo.num_components * 8;
    const bool cmyk = IsCMYK(cinfo.jpeg_color_space);
    info.Cmyk = cmyk;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        TJpegMarker marker{uint8_t(m->marker), std::vector<uint8_t>(m->data, m->data + m->data_length)};
        // Our files are YCbCr: the source's Adobe colour-transform marker
        // would make readers take them for RGB, and a CMYK source's ICC
        // profile does not describe them.
        if (marker.Code == kAPP14 && StartsWith(marker.Data, "Adobe"))
            continue;
        if (cmyk && marker.Code == kAPP2 && StartsWith(marker.Data, "ICC_PROFILE"))
            continue;
        info.Meta.Markers.push_back(std::move(marker));
    }
    info.Meta.IPTC = IPTCFromMarkers(info.Meta.Markers);
    info.Orientation = ExifOrientationTag(info.Meta.Markers);
    return info;
}

// The smallest scale M/8 whose output still covers the requested minimum;
// full size when no minimum is asked or none is large enough.
void ChooseScale(TJpegDecompressor& d, const TDecodeRequest& request)
{
    jpeg_decompress_struct& cinfo = d.Info();
    if (request.MinWidth <= 0 || request.MinHeight <= 0)
        return;
    for (unsigned m = 1; m <= 8; ++m) {
        d.Guard([&cinfo, m] {
            cinfo.scale_num = m;
            cinfo.scale_denom = 8;
            jpeg_calc_output_dimensions(&cinfo);
        });
        if (cinfo.output_width >= unsigned(request.MinWidth) && cinfo.output_height >= unsigned(request.MinHeight))
            return;
    }
}

// Adobe writes CMYK inverted (0 = full ink); the Adobe marker tells.
void CMYKToRGB(const uint8_t* cmyk, uint8_t* rgb, size_t width, bool inverted)
{
    for (size_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned v = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = uint8_t((v * k + 127) / 255);
        }
    }
}

class TJpegCodec : public TImageCodec {
public:
    const char* Name() const override { return "JPEG"; }

    TPictureInfo ReadStoredInfo(const uint8_t* data, size_t size) const override
    {
        TJpegDecompressor d;
        return ReadHeader(d, data, size);
    }

    void DecodeStored(const uint8_t* data, size_t size, const TDecodeRequest& request, TBitmap& bitmap,
                TPictureInfo& info) const override
    {
        TJpegDecompressor d;
        TPictureInfo header = ReadHeader(d, data, size);
        jpeg_decompress_struct& cinfo = d.Info();
        // Refuse a damaged or hostile header before libjpeg allocates for it.
        CheckDeclaredSize("JPEG", cinfo.image_width, cinfo.image_height);
        const bool cmyk = IsCMYK(cinfo.jpeg_color_space);
        cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        // The request is for the picture as it stands; the scale applies
        // to it as stored.
        ChooseScale(d, TOrientation::FromTag(header.Orientation).SwapsSides()
                           ? TDecodeRequest{request.MinHeight, request.MinWidth}
                           : request);
        d.Guard([&cinfo] { jpeg_start_decompress(&cinfo); });

        TBitmap result;
        // Every row is written below.
        result.SetSize(int32_t(cinfo.output_width), int32_t(cinfo.output_height), 3);
        result.BitDepth = header.BitDepth;
        std::vector<uint8_t> cmykRow(cmyk ? size_t(cinfo.output_width) * 4 : 0);
        const bool inverted = cinfo.saw_Adobe_marker;
        d.Guard([&cinfo, &result, &cmykRow, cmyk, inverted] {
            while (cinfo.output_scanline < cinfo.output_height) {
                uint8_t* row = result.Row(int32_t(cinfo.output_scanline));
                JSAMPROW target = cmyk ? cmykRow.data() : row;
                jpeg_read_scanlines(&cinfo, &target, 1);
                if (cmyk)
                    CMYKToRGB(cmykRow.data(), row, cinfo.output_width, inverted);
            }
        });
        // The file's end (EOI) is not awaited: the rows are all read.
        d.CheckDataComplete();
        bitmap = std::move(result);
        info = std::move(header);
    }

    bool CanWrite() const override { return true; }
    bool WritesIPTC() const override { return true; }

    std::vector<uint8_t> Encode(const TBitmap& bitmap, const TPictureMeta& meta) const override
    {
        if (bitmap.Empty())
            throw EImageError("Cannot write JPEG picture: the picture is empty");
        std::vector<TJpegMarker> markers = MarkersForWriting(meta);
        // Every bitmap here stands upright (decoding turns it as its
        // orientation says): a tag kept from the source would have viewers
        // turn it once more.
        ResetExifOrientation(markers);
        std::vector<uint8_t> out;
        std::vector<uint8_t> rgbRow(bitmap.HasAlpha() ? size_t(bitmap.Width) * 3 : 0);
        TJpegCompressor c(out);
        jpeg_compress_struct& cinfo = c.Info();
        c.Guard([&cinfo, &bitmap, &markers, &rgbRow] {
            cinfo.image_width = JDIMENSION(bitmap.Width);
            cinfo.image_height = JDIMENSION(bitmap.Height);
            cinfo.input_components = 3;
            cinfo.in_color_space = JCS_RGB;
            // Baseline YCbCr, 4:2:0, standard Huffman tables.
            jpeg_set_defaults(&cinfo);
            jpeg_set_quality(&cinfo, kQuality, TRUE);
            jpeg_start_compress(&cinfo, TRUE);
            for (const TJpegMarker& m : markers)
                jpeg_write_marker(&cinfo, m.Code, m.Data.data(), unsigned(m.Data.size()));
            while (cinfo.next_scanline < cinfo.image_height) {
                const uint8_t* row = bitmap.Row(int32_t(cinfo.next_scanline));
                if (bitmap.HasAlpha()) {
                    RGBAToRGBOverWhite(row, rgbRow.data(), size_t(bitmap.Width));
                    row = rgbRow.data();
                }
                JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
                jpeg_write_scanlines(&cinfo, rows, 1);
            }
            jpeg_finish_compress(&cinfo);
        });
        return out;
    }
};

} // namespace

const TImageCodec& JpegCodec()
{
    static const TJpegCodec codec;
    return codec;
}
