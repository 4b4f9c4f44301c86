/*
 * Turns the cabinet library's error numbers into translated texts: FDI numbers (the unpacking
 * side) and FCI numbers (the packing side). Each number picks a source text, which
 * QCoreApplication::translate looks up under the context "CabSTConsts", so a loaded translation
 * replaces it. The result is converted to std::string. The two functions share no state, and any
 * number outside a table, negatives included, gets that table's generic text.
 */
#include "CabSTConsts.h"

#include <QCoreApplication>
#include <QString>

// "No error" stands in both tables; the disambiguation keeps them two
// entries of the catalogue.

std::string FdiErrorText(int error)
{
    // Exactly one branch fills the QString, and it is converted once at the end; toStdString
    // yields UTF-8, so a translated text keeps its non-ASCII letters.
    QString text;
    switch (error) {
    case 0:
        // The third argument is the disambiguation, so a translation file must carry "No error"
        // under "FDI" for this entry; without it, Qt returns the English source text.
        text = QCoreApplication::translate("CabSTConsts", "No error", "FDI");
        break;
    case 1:
        text = QCoreApplication::translate("CabSTConsts", "Cabinet not found");
        break;
    case 2:
        text = QCoreApplication::translate("CabSTConsts", "Cabinet file does not have the correct format");
        break;
    case 3:
        text = QCoreApplication::translate("CabSTConsts", "Cabinet file has an unknown version number");
        break;
    case 4:
        text = QCoreApplication::translate("CabSTConsts", "Cabinet file is corrupt");
        break;
    case 5:
        text = QCoreApplication::translate("CabSTConsts", "Could not allocate enough memory");
        break;
    case 6:
        text = QCoreApplication::translate("CabSTConsts", "Unknown compression type in a cabinet folder");
        break;
    case 7:
        text = QCoreApplication::translate("CabSTConsts", "Failure decompressing data from a cabinet file");
        break;
    case 8:
        text = QCoreApplication::translate("CabSTConsts", "Failure writing to target file");
        break;
    case 9:
        text = QCoreApplication::translate("CabSTConsts", "Cabinets in a set do not have the same RESERVE sizes");
        break;
    case 10:
        text = QCoreApplication::translate("CabSTConsts", "Cabinet returned on fdintNEXT_CABINET is incorrect");
        break;
    case 11:
        text = QCoreApplication::translate("CabSTConsts", "FDI aborted");
        break;
    // Numbers above 11 and negative numbers end here: 12 and -1 both give "FDI error". This is the
    // same context and source text that ESTCabinet uses for a record without an error, so one
    // translation serves both.
    default:
        text = QCoreApplication::translate("CabSTConsts", "FDI error");
        break;
    }
    return text.toStdString();
}

// Same shape as FdiErrorText with its own numbering: 1 here means a file to be stored could not be
// opened, not "Cabinet not found", so a caller must choose the table by the side that filled the
// record.
std::string FciErrorText(int error)
{
    QString text;
    switch (error) {
    case 0:
        text = QCoreApplication::translate("CabSTConsts", "No error", "FCI");
        break;
    case 1:
        text = QCoreApplication::translate("CabSTConsts", "Failure opening file to be stored in cabinet");
        break;
    case 2:
        text = QCoreApplication::translate("CabSTConsts", "Failure reading file to be stored in cabinet");
        break;
    case 3:
        text = QCoreApplication::translate("CabSTConsts", "Out of memory in FCI");
        break;
    case 4:
        text = QCoreApplication::translate("CabSTConsts", "Could not create a temporary file");
        break;
    case 5:
        text = QCoreApplication::translate("CabSTConsts", "Unknown compression type");
        break;
    case 6:
        text = QCoreApplication::translate("CabSTConsts", "Could not create cabinet file");
        break;
    case 7:
        text = QCoreApplication::translate("CabSTConsts", "Client requested abort");
        break;
    case 8:
        text = QCoreApplication::translate("CabSTConsts", "Failure compressing data");
        break;
    // Numbers above 8 and negative numbers fall here, giving the same source text ESTCabinet uses
    // for an FCI record without an error.
    default:
        text = QCoreApplication::translate("CabSTConsts", "FCI error");
        break;
    }
    return text.toStdString();
}
