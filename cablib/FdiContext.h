#pragma once
// The state behind an FDI context handle, and libmspack's view of the
// caller's file and memory callbacks: everything libmspack reads, writes or
// allocates goes through the callbacks that were given to FDICreate.

#include <mspack.h>

#include "fdi_fci.h"

namespace cablib {

struct FdiContext;

struct FdiContext {
    mspack_system system;
    PFNALLOC pfnalloc;
    PFNFREE pfnfree;
    PFNOPEN pfnopen;
    PFNREAD pfnread;
    PFNWRITE pfnwrite;
    PFNCLOSE pfnclose;
    PFNSEEK pfnseek;
    PERF perf;
    mscab_decompressor* cabd;
    // The handle that fdintCOPY_FILE returned for the file being extracted.
    intptr_t target;
};

// The name under which libmspack opens the target of an extraction. Its
// address, not its text, marks it, so no cabinet or file name can be taken
// for it.
extern const char kTargetName[];

// Fills in the mspack_system of the context.
void InitFdiSystem(FdiContext& context);

// libmspack hands its decompressors copies of the mspack_system, so the
// callbacks cannot find their context from the system they are given: each
// FDI entry makes its context the active one of the thread while it runs.
class ActiveContext {
public:
    explicit ActiveContext(FdiContext& context);
    ~ActiveContext();
    ActiveContext(const ActiveContext&) = delete;
    ActiveContext& operator=(const ActiveContext&) = delete;

private:
    FdiContext* previous_;
};

// Whole reads through the caller's callbacks; false on an error or a short
// read.
bool ReadExact(const FdiContext& context, intptr_t hf, void* buffer, unsigned int count);

} // namespace cablib
