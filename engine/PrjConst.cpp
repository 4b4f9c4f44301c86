/*
 * Builds the user-facing lines of the project from English source texts, looked up in Qt's
 * translation tables under one context and returned as UTF-8 std::string. Fixed texts come from
 * the VA_MESSAGE macro as functions without arguments. Texts with parts (names, counts, reasons)
 * are written out by hand and fill %1, %2 and so on through QString::arg. Nothing is cached: each
 * call looks its text up anew, so a translator installed later changes what later calls return.
 */
#include "PrjConst.h"

#include <QCoreApplication>

namespace {

// The translation context shared by all entries of the table. The helpers
// are not called tr: lupdate takes a tr( call for one of its own and then
// misses the QT_TRANSLATE_NOOP text inside it.
constexpr const char* kContext = "PrjConst";

// When no translation is loaded for the text, translate gives back the source itself, so the
// English written here is what the user then sees; toStdString hands the result on as UTF-8.
std::string Translated(const char* source)
{
    return QCoreApplication::translate(kContext, source).toStdString();
}

// The translated text with %1, %2, ... replaced in one pass (a "%2" within
// a file name stays as it is), so that a translation may put them in its
// own order.
template <class... TArgs>
std::string Translated(const char* source, const TArgs&... args)
{
    // Every caller passes QStrings only, names through Q and numbers through QString::number,
    // because this multi-argument arg takes string arguments.
    return QCoreApplication::translate(kContext, source).arg(args...).toStdString();
}

QString Q(const std::string& text)
{
    // The bytes are read as UTF-8, the same form toStdString gives back, so a name passes through
    // a message unchanged.
    return QString::fromStdString(text);
}

} // namespace

// Each text stands in QT_TRANSLATE_NOOP where it is listed, so that lupdate
// finds it for the translation sources.
#define VA_MESSAGE(name, text) \
    std::string name() { return Translated(text); }

// The lookup key is the exact source text, its "\r\n" included, so changing any wording leaves its
// translations unmatched until the translation sources are updated. The context written in each
// QT_TRANSLATE_NOOP must stay "PrjConst", the same as kContext, or lupdate files the text where
// the lookup never looks.
VA_MESSAGE(SFileMissingDeleteLink,
           QT_TRANSLATE_NOOP("PrjConst", "The file used in the project does not exist.\r\n"
                                         "Do you want to delete the link to this file?"))
VA_MESSAGE(SAttentionExcl, QT_TRANSLATE_NOOP("PrjConst", "Attention!"))
VA_MESSAGE(SCannotCreateAlbumFolder, QT_TRANSLATE_NOOP("PrjConst", "Could not create album folder."))
VA_MESSAGE(SGalleryStyleAbsent, QT_TRANSLATE_NOOP("PrjConst", "Gallery style absent."))
VA_MESSAGE(SGalleryHeaderAbsent, QT_TRANSLATE_NOOP("PrjConst", "Gallery header absent."))
VA_MESSAGE(SGalleryNameAbsent, QT_TRANSLATE_NOOP("PrjConst", "Gallery name absent."))
VA_MESSAGE(SEnterRows, QT_TRANSLATE_NOOP("PrjConst", "Please enter the number of rows in the table."))
VA_MESSAGE(SEnterColumns, QT_TRANSLATE_NOOP("PrjConst", "Please enter the number of columns in the table."))
VA_MESSAGE(SConfirmDeleteFiles,
           QT_TRANSLATE_NOOP("PrjConst", "Are you sure you want to delete selected files from the project?"))
VA_MESSAGE(SAttention, QT_TRANSLATE_NOOP("PrjConst", "Attention"))
VA_MESSAGE(SFinish, QT_TRANSLATE_NOOP("PrjConst", "Finish"))
VA_MESSAGE(SNextPage, QT_TRANSLATE_NOOP("PrjConst", "Next >"))
VA_MESSAGE(SRotateHint,
           QT_TRANSLATE_NOOP("PrjConst", "Rotate image for correct orientation.  This will affect the original file."))
VA_MESSAGE(SUse, QT_TRANSLATE_NOOP("PrjConst", "Use "))
VA_MESSAGE(SLeft, QT_TRANSLATE_NOOP("PrjConst", "Left"))
VA_MESSAGE(SSlash, QT_TRANSLATE_NOOP("PrjConst", " / "))
VA_MESSAGE(SRight, QT_TRANSLATE_NOOP("PrjConst", "Right"))
VA_MESSAGE(SRotateButtons, QT_TRANSLATE_NOOP("PrjConst", " buttons to rotate image."))
VA_MESSAGE(SSearchHint,
           QT_TRANSLATE_NOOP("PrjConst", "You will be able to use search system only if you assign keywords "
                                         "to each image."))
VA_MESSAGE(SEnterName, QT_TRANSLATE_NOOP("PrjConst", "Enter name:"))
VA_MESSAGE(SEnterKeywords, QT_TRANSLATE_NOOP("PrjConst", "Enter keywords (limited to 64 symbols)"))
VA_MESSAGE(SEnterCategory, QT_TRANSLATE_NOOP("PrjConst", "Enter category:"))
VA_MESSAGE(SSaveInfoClick, QT_TRANSLATE_NOOP("PrjConst", "To save information, click "))
VA_MESSAGE(SSaveInfoHere, QT_TRANSLATE_NOOP("PrjConst", "here"))
VA_MESSAGE(SCopyImagesBadParams,
           QT_TRANSLATE_NOOP("PrjConst", "incorrect parameters passed to procedure - CopyImages2tmpFolderFromFilelist"))

VA_MESSAGE(SAlbumFolderAbsent, QT_TRANSLATE_NOOP("PrjConst", "Album folder absent."))
VA_MESSAGE(SPictureInClearedAlbum,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" lies in the album folder \"%2\", which "
                                         "\"Clear album folder\" would move to the trash.\r\n"
                                         "Publishing has not started."))
VA_MESSAGE(SPictureOverwrittenByImage,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" would be overwritten by the published picture "
                                         "\"%2\".\r\nPublishing has not started."))
VA_MESSAGE(SPictureOverwrittenByThumbnail,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" would be overwritten by the thumbnail \"%2\".\r\n"
                                         "Publishing has not started."))
VA_MESSAGE(SPictureRenamed,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" would be renamed to \"%2\" "
                                         "(\"Rename image files\").\r\nPublishing has not started."))
VA_MESSAGE(SPictureOverwrittenByRenaming,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" would be overwritten by \"%2\" when the published "
                                         "files are renamed (\"Rename image files\").\r\n"
                                         "Publishing has not started."))

VA_MESSAGE(SPictureOverwrittenByPage,
           QT_TRANSLATE_NOOP("PrjConst", "The picture \"%1\" would be overwritten by the page \"%2\".\r\n"
                                         "Publishing has not started."))

VA_MESSAGE(SPicturesLeftOut, QT_TRANSLATE_NOOP("PrjConst", "These files were not added to the project:"))

#undef VA_MESSAGE

std::string SAlbumFolderNotCleared(const std::string& folder)
{
    // %1 is the folder as given, shown between quotes; like the VA_MESSAGE texts above, the line
    // ends by saying that publishing has not started.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "The album folder \"%1\" could not be moved to the trash "
                                                    "(\"Clear album folder\").\r\nPublishing has not started."),
                      Q(folder));
}

// Takes no parts, like the VA_MESSAGE texts, and is looked up the same way under the same context.
std::string SPicturesLeftAsTheyAre()
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "These pictures were left as they are:"));
}

std::string SFormatNotWritable(const std::string& name, const std::string& format)
{
    // %1 is the picture's file name and %2 the format name that the codec reports, as
    // RewriteRefusal passes them.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1: %2 pictures cannot be written by this program"), Q(name), Q(format));
}

std::string SFormatHoldsNoSearchInfo(const std::string& name, const std::string& format)
{
    // RewriteRefusal asks for this only when saving search information, for a writer that stores
    // no IPTC data.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1: %2 pictures cannot hold search information"), Q(name), Q(format));
}

std::string STurnLosesFrames(const std::string& name, int frames, int lost)
{
    // At every caller shown, lost is frames - 1, because one frame is kept: 12 frames gives "has
    // 12 frames; turning it would lose 11 of them".
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has %2 frames; turning it would lose %3 of them"),
              Q(name), QString::number(frames), QString::number(lost));
}

std::string STurnLosesPages(const std::string& name, int pages, int lost)
{
    // The same for pages: a 3-page TIFF reads "has 3 pages; turning it would lose 2 of them".
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has %2 pages; turning it would lose %3 of them"),
              Q(name), QString::number(pages), QString::number(lost));
}

std::string STurnLosesSampleBits(const std::string& name, int bits)
{
    // bits is above 8 at the caller, e.g. 16 gives "has 16 bits per sample; turning it would keep
    // only 8".
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has %2 bits per sample; turning it would keep only 8"),
              Q(name), QString::number(bits));
}

std::string STurnLosesTransparency(const std::string& name)
{
    // Only the name is a part; the text does not tell how the transparency is stored.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 is partly transparent; turning it would lose its transparency"),
              Q(name));
}

std::string SSaveInfoLosesFrames(const std::string& name, int frames, int lost)
{
    // The search-information counterparts below take the same arguments as the turn texts and
    // differ only in wording, so a translator sees two entries for each case.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has %2 frames; saving its search information would lose %3 of them"),
              Q(name), QString::number(frames), QString::number(lost));
}

std::string SSaveInfoLosesPages(const std::string& name, int pages, int lost)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has %2 pages; saving its search information would lose %3 of them"),
              Q(name), QString::number(pages), QString::number(lost));
}

std::string SSaveInfoLosesSampleBits(const std::string& name, int bits)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1 has %2 bits per sample; saving its search information would keep only 8"),
              Q(name), QString::number(bits));
}

std::string SSaveInfoLosesTransparency(const std::string& name)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1 is partly transparent; saving its search information would lose its transparency"),
              Q(name));
}

std::string STurnLosesInks(const std::string& name)
{
    // Chosen when the loaded picture's information reports CMYK, after the frame, page and bit
    // checks have passed.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has CMYK colours; turning it would convert them to RGB"), Q(name));
}

std::string STurnLosesFollowingPictures(const std::string& name)
{
    // TurnPictureFile picks this line for every EJpegTrailerUnkept obstacle other than EndUnknown,
    // which gets the next one.
    return Translated(
        QT_TRANSLATE_NOOP("PrjConst", "%1 holds further pictures whose index is damaged; turning it would lose them"),
        Q(name));
}

std::string STurnPictureEndUnknown(const std::string& name)
{
    // One of the two turn texts for what follows a JPEG's picture; it names the kinds of trailer
    // that would be at stake.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1: where its picture ends cannot be found; turning it could lose "
                                                    "what follows the picture (a video or further pictures)"),
                      Q(name));
}

std::string SSaveInfoLosesFollowingPictures(const std::string& name)
{
    // Search-information counterpart of the damaged-index text; it has the same single part.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 holds further pictures whose index is damaged; saving its "
                                                    "search information would lose them"),
                      Q(name));
}

std::string SSaveInfoPictureEndUnknown(const std::string& name)
{
    // Search-information counterpart of the unknown-end text, worded for further pictures only.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 holds further pictures, but where its own picture ends cannot "
                                                    "be found; saving its search information would lose them"),
                      Q(name));
}

std::string SSaveInfoLosesInks(const std::string& name)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1 has CMYK colours; saving its search information would convert them to RGB"),
              Q(name));
}

std::string STurnReencodesJpeg(const std::string& name)
{
    // StoredRewriteRefusal maps the TIFF obstacle JpegCompressed here.
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1 is JPEG-compressed; turning it would encode the picture anew and lose detail"),
              Q(name));
}

std::string STurnCompressionNotWritable(const std::string& name, const std::string& compression)
{
    // %2 is the compression string from CheckTiffTurn's result, placed as it is, not translated.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 is compressed as %2, which this program cannot write; "
                                                    "turning it would change its compression"),
              Q(name), Q(compression));
}

std::string STurnSubsampledColours(const std::string& name)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 has subsampled YCbCr colours; turning it would resample them"),
              Q(name));
}

std::string STurnPixelBits(const std::string& name, int bits)
{
    // bits comes from the TIFF check's PixelBits, converted to int by the caller.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 stores its pixels in units of %2 bits, which this program "
                                                    "cannot turn as stored"),
              Q(name), QString::number(bits));
}

std::string STurnBigTiff(const std::string& name)
{
    // The turn refusal for BigTIFF; search information has its own BigTIFF text further down.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 is a BigTIFF file, which this program cannot turn as stored"),
              Q(name));
}

std::string STurnLeavesLayers(const std::string& name)
{
    // Here and in the next two texts the turn would not lose data; the file would keep parts that
    // no longer match the turned picture.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 holds Photoshop layers; turning it would leave them as they were"),
              Q(name));
}

std::string STurnLeavesFurtherPictures(const std::string& name)
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 holds further pictures of it (previews or a raw picture); "
                                                    "turning it would leave them as they were"),
              Q(name));
}

std::string STurnLeavesDrawnText(const std::string& name)
{
    // StoredRewriteRefusal uses this for a GIF whose bytes GifDrawsText finds drawing text.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1 holds text that readers draw over the picture; "
                                                    "turning it would leave the text standing as it was"),
              Q(name));
}

std::string SSaveInfoBigTiff(const std::string& name)
{
    // The one refusal that search information rewritten as stored can get.
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1 is a BigTIFF file, which this program cannot add search information to"),
              Q(name));
}

std::string STurnNotWrittenWhole(const std::string& name)
{
    // ReplaceWithProvenRewrite sets this when the proof refuses a turned result; the file was not
    // touched.
    return Translated(
        QT_TRANSLATE_NOOP("PrjConst", "%1: the turned picture could not be written whole; it is left as it was"),
        Q(name));
}

std::string SSaveInfoNotWrittenWhole(const std::string& name)
{
    // The search-information counterpart, set on the same path for that purpose.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1: the picture with its search information could not be "
                                                    "written whole; it is left as it was"),
                      Q(name));
}

std::string SLeftOutName(const std::string& name)
{
    // Only the name is a part; the text does not say which character was met.
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                "%1: its name holds a line break or another character that a project file cannot keep"),
              Q(name));
}

std::string SLeftOutNotRegular(const std::string& name)
{
    // The whole reason follows the name after a colon, like the text above.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "%1: it is not a regular file"), Q(name));
}

std::string SLeftOutMore(size_t count)
{
    // count goes in as a decimal number: 7 gives "... and 7 more."
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "... and %1 more."), QString::number(count));
}

std::string SStoreSectionRefused(const std::string& section, const std::string& why)
{
    // why comes last, so one of the lowercase reason texts below completes the sentence, e.g.
    // section "a;b" reads "Cannot store a value in section [a;b]: a section name cannot hold ";"".
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "Cannot store a value in section [%1]: %2"), Q(section), Q(why));
}

std::string SStoreNameRefused(const std::string& name, const std::string& section, const std::string& why)
{
    // Order of parts: the name quoted, the section in brackets, then the reason.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "Cannot store a value named \"%1\" in section [%2]: %3"), Q(name),
                      Q(section), Q(why));
}

std::string SStoreValueRefused(const std::string& value, const std::string& name, const std::string& section,
                               const std::string& why)
{
    // The value is quoted, but the name %2 stands without quotes; the reason again comes last.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "Cannot store \"%1\" as the value %2 of section [%3]: %4"),
                      Q(value), Q(name), Q(section), Q(why));
}

std::string SStoreLineEndNotKept()
{
    // A reason text without parts, meant to follow the colon of the three texts above.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a line break or a zero byte cannot be kept in a settings file"));
}

std::string SStoreSectionSemicolon()
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a section name cannot hold \";\""));
}

std::string SStoreSectionTooDeep(size_t levels)
{
    // levels fills "more than %1 levels", so it is the largest depth allowed, not the depth that
    // was found.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a section path cannot have more than %1 levels"),
                      QString::number(levels));
}

std::string SStoreSectionEmptyLevel()
{
    // One reason covers both a wholly empty path and an empty level inside it.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a section path cannot be empty or have an empty level"));
}

std::string SStoreNameEmpty()
{
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a value name cannot be empty"));
}

std::string SStoreNameStart()
{
    // Names the two characters a value name may not begin with.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a value name cannot begin with \";\" or \"[\""));
}

std::string SStoreNameEquals()
{
    // The reason combines two rules, "=" only inside double quotes and paired double quotes, in
    // one sentence.
    return Translated(QT_TRANSLATE_NOOP(
        "PrjConst", "a value name can hold \"=\" only between double quotes, and its double quotes must pair"));
}

std::string SStoreNameBracket()
{
    // The rule applies only to names whose last character is "]".
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "a value name that ends in \"]\" cannot hold \"[\""));
}

std::string SStoreFileTooDeep(const std::string& path, size_t levels)
{
    // path is shown as given; levels is the depth limit, as in the section-depth text.
    return Translated(QT_TRANSLATE_NOOP("PrjConst", "Cannot open file %1. Its sections are nested deeper than %2 levels"),
                      Q(path), QString::number(levels));
}

std::string SSettingsFileTooLarge(const std::string& path, uint64_t bytes, uint64_t limit)
{
    // Rounds up to whole units of 2^20 bytes: 0 gives 0, 1 gives 1, 1 048 576 gives 1, 1 048 577
    // gives 2.
    const auto megabytes = [](uint64_t n) { return QString::number((n + (1u << 20) - 1) >> 20); };
    // The size and the limit are rounded the same way: a limit of 16 MiB prints 16, and a file of
    // 20 000 000 bytes (about 19.07 MiB) prints 20.
    return Translated(QT_TRANSLATE_NOOP("PrjConst",
                                        "Cannot open file %1. It is %2 MB, too large for a project or settings file "
                                        "(at most %3 MB)."),
                      Q(path), megabytes(bytes), megabytes(limit));
}
