/*
 * Builds a cabinet exception from the library's error record. The constructor copies the record's
 * fields, then message() uses them to pick the FDI or FCI text and to add the hexadecimal codes.
 */
#include "ESTCabinet.h"

#include <QCoreApplication>

#include "CabSTConsts.h"

namespace {

// At least four upper-case digits; a negative number shows its 32-bit two's
// complement.
std::string hex(int32_t n) { return Format("%.4X", static_cast<uint32_t>(n)); }

std::string message(const ESTCabinet& e)
{
    if (!e.HasError)
        return (e.IsFCIError ? QCoreApplication::translate("CabSTConsts", "FCI error")
                             : QCoreApplication::translate("CabSTConsts", "FDI error"))
            .toStdString();
    // For example, FDI error 4 with system error 2 gives the table text, " [0x0004]", a line
    // break, then the system text and " [0x0002]".
    std::string text = (e.IsFCIError ? FciErrorText(e.ErrorCode) : FdiErrorText(e.ErrorCode)) + " [0x" + hex(e.ErrorCode) + "]";
    if (e.OSErrorCode != 0)
        text += ".\r\n" + SysErrorMessage(e.OSErrorCode) + " [0x" + hex(e.OSErrorCode) + "].";
    return text;
}

} // namespace

ESTCabinet::ESTCabinet(const ERF& error, bool IsFCI)
    : Exception(std::string()), ErrorCode(error.erfOper), OSErrorCode(error.erfType), HasError(error.fError != 0),
      IsFCIError(IsFCI)
{
    SetMessage(message(*this));
}
