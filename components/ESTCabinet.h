#pragma once
// A failed call of the cabinet library, with the library's error record and
// a message built from it: the error's text and number, and the system's
// text for the recorded system error when there is one.

#include <cstdint>

#include "fdi_fci.h"
#include "SysUtils.h"

class ESTCabinet : public Exception {
public:
    // IsFCI: the record comes from the compressing side (FCI texts).
    ESTCabinet(const ERF& error, bool IsFCI);

    int32_t ErrorCode;    // erfOper
    int32_t OSErrorCode;  // erfType: a system error code, 0 = none
    bool HasError;        // fError <> 0
    bool IsFCIError;
};
