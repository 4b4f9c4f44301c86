// FCI: this library reads cabinets only. The entry points exist so that a
// caller binding the whole published interface finds them; creating a
// compression context fails, so no other FCI call ever gets a context.

#include <cerrno>

#include "fdi_fci.h"

extern "C" {

FDI_FCI_API HFCI FCICreate(PERF perf, PFNFCIFILEPLACED, PFNFCIALLOC, PFNFCIFREE, PFNFCIOPEN, PFNFCIREAD, PFNFCIWRITE,
                           PFNFCICLOSE, PFNFCISEEK, PFNFCIDELETE, PFNFCIGETTEMPFILE, PCCAB, void*)
{
    if (perf)
        *perf = ERF{FCIERR_CAB_FILE, ENOSYS, 1};
    return nullptr;
}

FDI_FCI_API int FCIAddFile(HFCI, char*, char*, int, PFNFCIGETNEXTCABINET, PFNFCISTATUS, PFNFCIGETOPENINFO, TCOMP)
{
    return 0;
}

FDI_FCI_API int FCIFlushCabinet(HFCI, int, PFNFCIGETNEXTCABINET, PFNFCISTATUS) { return 0; }

FDI_FCI_API int FCIFlushFolder(HFCI, PFNFCIGETNEXTCABINET, PFNFCISTATUS) { return 0; }

FDI_FCI_API int FCIDestroy(HFCI) { return 0; }

} // extern "C"
