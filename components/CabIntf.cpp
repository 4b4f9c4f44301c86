/*
 * Binds the cabinet library at run time. A single file-scope Library opens the shared object with
 * dlopen on the first FDICreate call and resolves all nine entries into an Entries table with
 * dlsym. FDICopy and FDIDestroy call through the table without checking, so they rely on FDICreate
 * having loaded it first. A failure in Load closes the handle and clears the table, so a later
 * call starts over. SetCabinetLibraryName unloads too, and the next FDICreate loads the new name.
 */
#include "CabIntf.h"

#include <dlfcn.h>

#include <cerrno>

#include "SysUtils.h"

namespace CabIntf {

namespace {

struct Entries {
    decltype(&::FCICreate) fciCreate = nullptr;
    decltype(&::FCIAddFile) fciAddFile = nullptr;
    decltype(&::FCIFlushCabinet) fciFlushCabinet = nullptr;
    decltype(&::FCIFlushFolder) fciFlushFolder = nullptr;
    decltype(&::FCIDestroy) fciDestroy = nullptr;
    decltype(&::FDICreate) fdiCreate = nullptr;
    decltype(&::FDIIsCabinet) fdiIsCabinet = nullptr;
    decltype(&::FDICopy) fdiCopy = nullptr;
    decltype(&::FDIDestroy) fdiDestroy = nullptr;
};

// The loaded library; freed at program end.
class Library {
public:
    ~Library() { Free(); }

    bool Loaded() const { return handle_ != nullptr; }

    void Load()
    {
        if (handle_)
            return;
        // RTLD_NOW resolves the library's symbols at once, so a broken library fails here and not
        // in mid-call. RTLD_LOCAL keeps its symbols out of later lookups.
        handle_ = ::dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Any failed open is reported as ENOENT, whatever the cause.
        if (!handle_)
            RaiseOSError(ENOENT);
        try {
            bind(entries.fciCreate, "FCICreate");
            bind(entries.fciAddFile, "FCIAddFile");
            bind(entries.fciFlushCabinet, "FCIFlushCabinet");
            bind(entries.fciFlushFolder, "FCIFlushFolder");
            bind(entries.fciDestroy, "FCIDestroy");
            bind(entries.fdiCreate, "FDICreate");
            bind(entries.fdiIsCabinet, "FDIIsCabinet");
            bind(entries.fdiCopy, "FDICopy");
            bind(entries.fdiDestroy, "FDIDestroy");
        } catch (...) {
            // Without this, a partly bound table would leave Loaded() true while some entries are
            // null.
            Free();
            throw;
        }
    }

    void Free()
    {
        if (handle_)
            ::dlclose(handle_);
        handle_ = nullptr;
        // Every pointer is reset to null, so no entry still points into the closed library.
        entries = Entries{};
    }

    void SetName(const std::string& name)
    {
        // Freeing first makes the next use load the new name.
        Free();
        name_ = name;
    }

    Entries entries;

private:
    template <typename F>
    void bind(F& entry, const char* name)
    {
        // A missing symbol comes back null and raises ENOSYS, and Load turns that into a full
        // unload.
        entry = reinterpret_cast<F>(::dlsym(handle_, name));
        if (!entry)
            RaiseOSError(ENOSYS);
    }

    void* handle_ = nullptr;
    std::string name_ = "libcabinet.so";
};

// Destroyed at program exit, which closes the library through ~Library.
Library library;

} // namespace

void LoadCabinetDll() { library.Load(); }

HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
               PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf)
{
    // Only this wrapper loads on demand.
    if (!library.Loaded())
        LoadCabinetDll();
    return library.entries.fdiCreate(pfnalloc, pfnfree, pfnopen, pfnread, pfnwrite, pfnclose, pfnseek, cpuType, perf);
}

int FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin, PFNFDIDECRYPT pfnfdid,
            void* pvUser)
{
    return library.entries.fdiCopy(hfdi, pszCabinet, pszCabPath, flags, pfnfdin, pfnfdid, pvUser);
}

int FDIDestroy(HFDI hfdi) { return library.entries.fdiDestroy(hfdi); }

void SetCabinetLibraryName(const std::string& name) { library.SetName(name); }

} // namespace CabIntf
