#include "PrjConst.h"

#include <QCoreApplication>

namespace {

// The translation context shared by all entries of the table.
constexpr const char* kContext = "PrjConst";

std::string tr(const char* source)
{
    return QCoreApplication::translate(kContext, source).toStdString();
}

} // namespace

#define VA_MESSAGE(name, text) \
    std::string name() { return tr(QT_TRANSLATE_NOOP("PrjConst", text)); }

VA_MESSAGE(SFileMissingDeleteLink,
           "The file used in the project does not exist.\r\nDo you want to delete the link to this file?")
VA_MESSAGE(SAttentionExcl, "Attention!")
VA_MESSAGE(SCannotCreateAlbumFolder, "Could not create album folder.")
VA_MESSAGE(SGalleryStyleAbsent, "Gallery style absent.")
VA_MESSAGE(SGalleryHeaderAbsent, "Gallery header absent.")
VA_MESSAGE(SGalleryNameAbsent, "Gallery name absent.")
VA_MESSAGE(SEnterRows, "Please enter the number of rows in the table.")
VA_MESSAGE(SEnterColumns, "Please enter the number of columns in the table.")
VA_MESSAGE(SConfirmDeleteFiles, "Are you sure you want to delete selected files from the project?")
VA_MESSAGE(SAttention, "Attention")
VA_MESSAGE(SFinish, "Finish")
VA_MESSAGE(SNextPage, "Next >")
VA_MESSAGE(SRotateHint, "Rotate image for correct orientation.  This will affect the original file.")
VA_MESSAGE(SUse, "Use ")
VA_MESSAGE(SLeft, "Left")
VA_MESSAGE(SSlash, " / ")
VA_MESSAGE(SRight, "Right")
VA_MESSAGE(SRotateButtons, " buttons to rotate image.")
VA_MESSAGE(SSearchHint, "You will be able to use search system only if you assign keywords to each image.")
VA_MESSAGE(SEnterName, "Enter name:")
VA_MESSAGE(SEnterKeywords, "Enter keywords (limited to 64 symbols)")
VA_MESSAGE(SEnterCategory, "Enter category:")
VA_MESSAGE(SSaveInfoClick, "To save information, click ")
VA_MESSAGE(SSaveInfoHere, "here")
VA_MESSAGE(SCopyImagesBadParams,
           "incorrect parameters passed to procedure - CopyImages2tmpFolderFromFilelist")

VA_MESSAGE(SAlbumFolderAbsent, "Album folder absent.")

#undef VA_MESSAGE
