/*
 * Builds the picture open dialog's filter string from a fixed table of formats, keeping in each
 * row only the extensions whose codec can read them. A row left with no readable extension is
 * dropped. The kept masks are also gathered into an "All graphics" entry, which goes first, and
 * the entries are joined with ";;".
 */
#include "PictureFilter.h"

#include <QObject>
#include <QStringList>

#include "ImageCodec.h"

namespace {

struct TFormatRow {
    const char* display;
    const char* extensions;  // without dots, separated by blanks
};

// The display texts and extensions as the imaging library names them.
constexpr TFormatRow kFormats[] = {
    {"TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)", "tif tiff fax g3n g3f"},
    {"CompuServe Bitmap (GIF)", "gif"},
    {"JPEG Bitmap (JPG;JPEG;JPE)", "jpg jpeg jpe"},
    {"PaintBrush (PCX)", "pcx"},
    {"Windows Bitmap (BMP;DIB;RLE)", "bmp dib rle"},
    {"Windows Icon (ICO)", "ico"},
    {"Windows Cursor (CUR)", "cur"},
    {"Portable Network Graphics (PNG)", "png"},
    {"Windows Metafile (WMF)", "wmf"},
    {"Enhanced Windows Metafile (EMF)", "emf"},
    {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "tga targa vda icb vst pix"},
    {"Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)", "pxm ppm pgm pbm"},
    {"JPEG2000 (JP2)", "jp2"},
    {"JPEG2000 Code Stream (J2K;JPC;J2C)", "j2k jpc j2c"},
    {"Video for Windows (AVI)", "avi"},
};

bool Readable(const QString& extension)
{
    // The codec is looked up from a made-up name "x.<ext>", so only the extension decides; any
    // codec other than TUnreadableCodec counts as readable.
    const TImageCodec& codec = CodecFor(FileTypeOfPath("x." + extension.toStdString()));
    return dynamic_cast<const TUnreadableCodec*>(&codec) == nullptr;
}

} // namespace

QString PictureOpenFilter()
{
    QStringList entries;
    QStringList all;
    for (const TFormatRow& row : kFormats) {
        QStringList masks;
        for (const QString& extension : QString::fromLatin1(row.extensions).split(QLatin1Char(' ')))
            if (Readable(extension))
                masks << QStringLiteral("*.") + extension;
        // A row with no readable extension gets no entry, rather than one with empty parentheses.
        if (masks.isEmpty())
            continue;
        all << masks;
        entries << QStringLiteral("%1 (%2)").arg(QLatin1String(row.display), masks.join(QLatin1Char(' ')));
    }
    // Added after the loop so it lists every kept mask; with only gif and png readable the result
    // is "All graphics (*.gif *.png);;CompuServe Bitmap (GIF) (*.gif);;Portable Network Graphics
    // (PNG) (*.png)".
    entries.prepend(QObject::tr("All graphics (%1)").arg(all.join(QLatin1Char(' '))));
    return entries.join(QStringLiteral(";;"));
}
