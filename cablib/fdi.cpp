// FDI over libmspack. libmspack opens, checks and decompresses cabinets and
// joins the cabinets of a set; this layer gives the caller the published FDI
// behaviour: one FDICopy extracts the files that begin in the cabinet it is
// given, follows a file that continues into later cabinets through
// fdintNEXT_CABINET, and reports every step through the notification
// callback.

#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CabTable.h"
#include "FdiContext.h"

using namespace cablib;

namespace {

// An FDI error that ends the running call.
struct Failure {
    // Carried by the exception up to FDICopy, which writes it into the caller's error record.
    FDIERROR error;
};

void setError(const FdiContext& context, FDIERROR error)
{
    context.perf->erfOper = error;
    context.perf->erfType = 0;
    context.perf->fError = 1;
}

FDIERROR fromMspack(int error)
{
    switch (error) {
    case MSPACK_ERR_OPEN:
        return FDIERROR_CABINET_NOT_FOUND;
    case MSPACK_ERR_WRITE:
        return FDIERROR_TARGET_FILE;
    case MSPACK_ERR_NOMEMORY:
        return FDIERROR_ALLOC_FAIL;
    case MSPACK_ERR_SIGNATURE:
        return FDIERROR_NOT_A_CABINET;
    case MSPACK_ERR_DECRUNCH:
        return FDIERROR_MDI_FAIL;
    default:  // read, seek, data format and checksum failures
        return FDIERROR_CORRUPT_CABINET;
    }
}

// Deletes a cabinet through the decompressor that opened it.
struct CabinetCloser {
    mscab_decompressor* cabd;
    void operator()(mscabd_cabinet* cabinet) const { cabd->close(cabd, cabinet); }
};

// One cabinet of the chain that a copy reads: the first one, and each one
// that a continued file has drawn in. Once joined to the first, a cabinet
// is closed with it.
struct Link {
    // libmspack keeps the pointer to this text while the cabinet is open.
    std::unique_ptr<std::string> fileName;
    // Closes the cabinet if the link is dropped before it is joined. cabinet stays usable after
    // ownership is released.
    std::unique_ptr<mscabd_cabinet, CabinetCloser> owner;
    mscabd_cabinet* cabinet = nullptr;
    // Read by ReadCabTable, apart from libmspack, for the raw folder indexes and set numbers.
    CabTable table;
};

// Null names become a static empty buffer, so the callback never receives a null pointer.
char* text(char* s)
{
    static char empty[1] = "";
    return s ? s : empty;
}

class CopyRun {
public:
    // The buffer is zero-filled and at least CB_MAX_CAB_PATH long, with room for the path's
    // terminator.
    CopyRun(FdiContext& context, const std::string& cabinet, const std::string& path, PFNFDINOTIFY notify, void* user)
        : context_(context), cabinetName_(cabinet), notify_(notify), user_(user)
    {
        // The callback may write a path of CB_MAX_CAB_PATH characters here.
        pathBuffer_.assign(path.size() + 1 > CB_MAX_CAB_PATH ? path.size() + 1 : CB_MAX_CAB_PATH, '\0');
        path.copy(pathBuffer_.data(), path.size());
    }

    void Run()
    {
        // The path and name are joined with no separator added: "disk/" and "a.cab" give
        // "disk/a.cab".
        chain_.push_back(open(std::string(pathBuffer_.data()) + cabinetName_));
        announce(chain_.front());
        // Only the first cabinet's files are walked. The count is fixed before the loop, even
        // though continued files may draw later cabinets into the chain.
        const size_t count = chain_.front().table.files.size();
        for (size_t i = 0; i < count; ++i) {
            // A copy, so the table is untouched by anything done while its file is handled.
            const CabEntry entry = chain_.front().table.files[i];
            if (ContinuedFromPrev(entry.folder))
                partialFile(entry);
            else
                copyFile(i, entry);
        }
    }

private:
    // The caller's pointer is set on every notification, whatever the notification's type.
    intptr_t notify(FDINOTIFICATIONTYPE type, FDINOTIFICATION& n)
    {
        n.pv = user_;
        return notify_(type, &n);
    }

    // The table is read first with the caller's callbacks, then libmspack opens the same file.
    // Equal file counts let the table's i-th entry stand for libmspack's i-th file.
    Link open(const std::string& fileName)
    {
        Link link;
        if (FDIERROR error = ReadCabTable(context_, fileName, link.table))
            throw Failure{error};
        // On the heap, so the text keeps its address when the Link is moved into the chain.
        link.fileName = std::make_unique<std::string>(fileName);
        link.cabinet = context_.cabd->open(context_.cabd, link.fileName->c_str());
        if (!link.cabinet)
            throw Failure{fromMspack(context_.cabd->last_error(context_.cabd))};
        // Ownership is taken before the count check, so a mismatch's throw still closes the
        // cabinet.
        link.owner = std::unique_ptr<mscabd_cabinet, CabinetCloser>(link.cabinet, CabinetCloser{context_.cabd});
        size_t files = 0;
        for (const mscabd_file* f = link.cabinet->files; f; f = f->next)
            ++files;
        if (files != link.table.files.size())
            throw Failure{FDIERROR_CORRUPT_CABINET};
        return link;
    }

    void announce(const Link& link)
    {
        FDINOTIFICATION n{};
        n.psz1 = text(link.cabinet->nextname);
        n.psz2 = text(link.cabinet->nextinfo);
        n.psz3 = pathBuffer_.data();
        n.setID = link.table.header.setID;
        n.iCabinet = link.table.header.iCabinet;
        if (notify(fdintCABINET_INFO, n) == -1)
            throw Failure{FDIERROR_USER_ABORT};
    }

    // The previous cabinet's name and info always come from the first cabinet of the chain.
    void partialFile(const CabEntry& entry)
    {
        std::string name = entry.name;
        FDINOTIFICATION n{};
        n.psz1 = name.data();
        n.psz2 = text(chain_.front().cabinet->prevname);
        n.psz3 = text(chain_.front().cabinet->previnfo);
        if (notify(fdintPARTIAL_FILE, n) == -1)
            throw Failure{FDIERROR_USER_ABORT};
    }

    // The callback's handle decides: -1 aborts the whole copy, 0 skips the file, and any other
    // value becomes the extraction target.
    void copyFile(size_t index, const CabEntry& entry)
    {
        std::string name = entry.name;
        FDINOTIFICATION n{};
        n.psz1 = name.data();
        n.cb = long(entry.size);
        n.date = entry.date;
        n.time = entry.time;
        n.attribs = entry.attribs;
        n.iFolder = entry.folder;
        const intptr_t hf = notify(fdintCOPY_FILE, n);
        if (hf == -1)
            throw Failure{FDIERROR_USER_ABORT};
        if (hf == 0)
            return;
        // If joining or extracting fails, the callback never gets fdintCLOSE_FILE_INFO, so the
        // handle is closed here before the failure goes on.
        try {
            completeChain(entry);
            extract(index, hf);
        } catch (...) {
            context_.pfnclose(hf);
            throw;
        }
        // Restored because the callback was given a writable pointer to the name.
        name = entry.name;
        n = FDINOTIFICATION{};
        n.psz1 = name.data();
        n.hf = hf;
        n.date = entry.date;
        n.time = entry.time;
        n.attribs = entry.attribs;
        n.iFolder = entry.folder;
        // cb is 1 when the file's attributes carry _A_EXEC, 0 otherwise.
        n.cb = (entry.attribs & _A_EXEC) ? 1 : 0;
        // Only 1 counts as success; any other reply aborts the copy.
        if (notify(fdintCLOSE_FILE_INFO, n) != 1)
            throw Failure{FDIERROR_USER_ABORT};
    }

    // Draws in the later cabinets that hold the rest of a continued file.
    void completeChain(const CabEntry& entry)
    {
        if (!ContinuedToNext(entry.folder))
            return;
        // Starts at 1 because chain_[0] is the first cabinet. Cabinets drawn in for an earlier
        // file are reused, and a new one is appended only when the walk reaches the chain's end.
        // For a file spanning three cabinets, k=1 finds it continuing and k=2 finds it ending.
        for (size_t k = 1;; ++k) {
            if (k == chain_.size())
                appendNext();
            const CabEntry* continued = nullptr;
            for (const CabEntry& e : chain_[k].table.files)
                if (ContinuedFromPrev(e.folder) && e.name == entry.name) {
                    continued = &e;
                    break;
                }
            // A continued file whose next cabinet has no matching continued entry is treated as
            // corrupt.
            if (!continued)
                throw Failure{FDIERROR_CORRUPT_CABINET};
            if (!ContinuedToNext(continued->folder))
                return;
        }
    }

    // Asks for the next cabinet of the set until the callback gives one
    // that follows the last one read, or aborts.
    void appendNext()
    {
        Link& tail = chain_.back();
        // The last cabinet must announce a next one, both by flag and by name.
        if (!(tail.cabinet->flags & MSCAB_HDR_NEXTCAB) || !tail.cabinet->nextname)
            throw Failure{FDIERROR_CORRUPT_CABINET};
        // Passed to the callback as fdie on each retry, telling it why the cabinet it gave last
        // was refused; none on the first request.
        FDIERROR error = FDIERROR_NONE;
        for (;;) {
            std::string nextName = tail.cabinet->nextname;
            FDINOTIFICATION n{};
            n.psz1 = nextName.data();
            n.psz2 = text(tail.cabinet->nextinfo);
            n.psz3 = pathBuffer_.data();
            n.fdie = error;
            if (notify(fdintNEXT_CABINET, n) == -1)
                throw Failure{FDIERROR_USER_ABORT};
            // Terminates the buffer even if the callback filled all of it.
            pathBuffer_.back() = '\0';
            Link next;
            try {
                // A cabinet that fails to open is not fatal: the loop asks again, with the reason.
                // Only a join, an abort, an allocation failure or an exception from the callback
                // ends it.
                next = open(std::string(pathBuffer_.data()) + tail.cabinet->nextname);
            } catch (const Failure& failure) {
                error = failure.error;
                continue;
            }
            // The set ID must match and the index must follow: after cabinet 2 only cabinet 3 is
            // taken.
            if (next.table.header.setID != tail.table.header.setID
                || next.table.header.iCabinet != tail.table.header.iCabinet + 1) {
                error = FDIERROR_WRONG_CABINET;
                continue;
            }
            const int joined = context_.cabd->append(context_.cabd, tail.cabinet, next.cabinet);
            if (joined == MSPACK_ERR_NOMEMORY)
                throw Failure{FDIERROR_ALLOC_FAIL};
            if (joined != MSPACK_ERR_OK) {
                error = FDIERROR_WRONG_CABINET;
                continue;
            }
            // Released so the cabinet is not closed a second time on its own.
            next.owner.release();
            chain_.push_back(std::move(next));
            announce(chain_.back());
            return;
        }
    }

    // Relies on open's count check: the first cabinet's file at position index is the table entry
    // with that index.
    void extract(size_t index, intptr_t hf)
    {
        // Joining cabinets rebuilds libmspack's file list; the files of the
        // first cabinet stay at its head, in their order.
        mscabd_file* file = chain_.front().cabinet->files;
        for (size_t i = 0; file && i < index; ++i)
            file = file->next;
        // A file with no folder cannot be extracted.
        if (!file || !file->folder)
            throw Failure{FDIERROR_CORRUPT_CABINET};
        // Only types up to LZX are accepted.
        if ((file->folder->comp_type & tcompMASK_TYPE) > tcompTYPE_LZX)
            throw Failure{FDIERROR_BAD_COMPR_TYPE};
        // Must be set before extract, because libmspack's open of kTargetName picks up this
        // handle.
        context_.target = hf;
        if (const int error = context_.cabd->extract(context_.cabd, file, kTargetName))
            throw Failure{fromMspack(error)};
    }

    FdiContext& context_;
    std::string cabinetName_;
    PFNFDINOTIFY notify_;
    void* user_;
    std::vector<char> pathBuffer_;
    // A deque keeps its elements in place as it grows.
    std::deque<Link> chain_;
};

} // namespace

extern "C" {

// Without an error record nothing can be reported, so a null perf just returns null. The context
// lives in memory from pfnalloc, value-initialised by placement new.
FDI_FCI_API HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
                           PFNCLOSE pfnclose, PFNSEEK pfnseek, int, PERF perf)
{
    if (!perf)
        return nullptr;
    if (!pfnalloc || !pfnfree || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek) {
        *perf = ERF{FDIERROR_ALLOC_FAIL, 0, 1};
        return nullptr;
    }
    void* memory = pfnalloc(sizeof(FdiContext));
    if (!memory) {
        *perf = ERF{FDIERROR_ALLOC_FAIL, 0, 1};
        return nullptr;
    }
    auto* context = new (memory) FdiContext{};
    context->pfnalloc = pfnalloc;
    context->pfnfree = pfnfree;
    context->pfnopen = pfnopen;
    context->pfnread = pfnread;
    context->pfnwrite = pfnwrite;
    context->pfnclose = pfnclose;
    context->pfnseek = pfnseek;
    context->perf = perf;
    InitFdiSystem(*context);
    // The decompressor allocates through sysAlloc, which reads the active context, so the context
    // must be active here.
    const ActiveContext active(*context);
    context->cabd = mspack_create_cab_decompressor(&context->system);
    if (!context->cabd) {
        pfnfree(memory);
        *perf = ERF{FDIERROR_ALLOC_FAIL, 0, 1};
        return nullptr;
    }
    return context;
}

// Reads the header at the handle's current position and reports 0 for a non-cabinet without
// touching the error record.
FDI_FCI_API int FDIIsCabinet(HFDI hfdi, intptr_t hf, PFDICABINETINFO pfdici)
{
    if (!hfdi || !pfdici)
        return 0;
    CabHeader header;
    auto& context = *static_cast<FdiContext*>(hfdi);
    const ActiveContext active(context);
    if (!ReadCabHeader(context, hf, header))
        return 0;
    pfdici->cbCabinet = long(header.cbCabinet);
    pfdici->cFolders = header.cFolders;
    pfdici->cFiles = header.cFiles;
    pfdici->setID = header.setID;
    pfdici->iCabinet = header.iCabinet;
    pfdici->fReserve = (header.flags & kCabReservePresent) != 0;
    pfdici->hasprev = (header.flags & MSCAB_HDR_PREVCAB) != 0;
    pfdici->hasnext = (header.flags & MSCAB_HDR_NEXTCAB) != 0;
    return 1;
}

FDI_FCI_API int FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int, PFNFDINOTIFY pfnfdin, PFNFDIDECRYPT,
                        void* pvUser)
{
    if (!hfdi)
        return 0;
    auto& context = *static_cast<FdiContext*>(hfdi);
    if (!pszCabinet || !pfnfdin) {
        setError(context, FDIERROR_CABINET_NOT_FOUND);
        return 0;
    }
    const ActiveContext active(context);
    try {
        // A null path is taken as an empty one, so the cabinet name is used as it stands.
        CopyRun run(context, pszCabinet, pszCabPath ? pszCabPath : "", pfnfdin, pvUser);
        run.Run();
        return 1;
    } catch (const Failure& failure) {
        setError(context, failure.error);
    } catch (const std::bad_alloc&) {
        setError(context, FDIERROR_ALLOC_FAIL);
    } catch (...) {
        // An exception thrown by the notification callback stops here: the
        // interface is a C one.
        setError(context, FDIERROR_USER_ABORT);
    }
    return 0;
}

FDI_FCI_API int FDIDestroy(HFDI hfdi)
{
    if (!hfdi)
        return 0;
    auto* context = static_cast<FdiContext*>(hfdi);
    {
        // Active while libmspack frees its decompressor, as during every other call into it.
        const ActiveContext active(*context);
        mspack_destroy_cab_decompressor(context->cabd);
    }
    // Copied first, because the callback is stored inside the memory it is about to free.
    const PFNFREE pfnfree = context->pfnfree;
    context->~FdiContext();
    pfnfree(context);
    return 1;
}

} // extern "C"
