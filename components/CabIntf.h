#pragma once
// Binding of the cabinet library: it is loaded by name on first use, not
// linked, and all nine published FDI and FCI entries must be there before
// any is used. Main thread only.

#include <string>

#include "fdi_fci.h"

namespace CabIntf {

// Loads the library and binds its entries. A missing library or entry
// raises EOSError and leaves nothing loaded, so the next use tries again.
void LoadCabinetDll();

// Loads the library when it is not loaded, then calls its entry.
HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
               PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf);
// Only called with a context that FDICreate returned: the library is loaded.
int FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin, PFNFDIDECRYPT pfnfdid,
            void* pvUser);
int FDIDestroy(HFDI hfdi);

// The name the library is loaded by ("libcabinet.so"). Setting another one
// frees a loaded library; the tests point the binding at stand-ins this way.
void SetCabinetLibraryName(const std::string& name);

} // namespace CabIntf
