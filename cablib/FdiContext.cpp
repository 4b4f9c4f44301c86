/*
 * Gives libmspack an mspack_system whose functions route all file access and memory through the
 * caller's FDI callbacks. The functions are plain statics. They find their FdiContext through a
 * thread-local pointer, which an ActiveContext sets for the length of each FDI call and restores
 * afterwards. Each allocated block carries, in a header, the free callback that must release it,
 * so sysFree works without a context. Opened files wrap a caller handle. Opening the name
 * kTargetName, matched by address, reuses the context's target handle instead of calling pfnopen,
 * and that handle is left for the caller to close.
 */
#include "FdiContext.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace cablib {

const char kTargetName[] = "";

namespace {

// Per thread, so FDI calls on different threads do not see each other's context. sysAlloc and
// sysOpen dereference it, so they must run inside an ActiveContext scope.
thread_local FdiContext* activeContext = nullptr;

// A file as libmspack sees it: the caller's handle. The target of an
// extraction belongs to the caller, who closes it on fdintCLOSE_FILE_INFO.
struct SysFile {
    // The first member of the struct, so the mspack_file pointer handed to libmspack can be cast
    // back to the whole SysFile.
    mspack_file base;
    FdiContext* context;
    intptr_t hf;
    bool ownsHandle;
};

// mspack_system::free gets no context, so every block carries the free
// callback of the context that allocated it.
constexpr size_t kBlockHeader = alignof(std::max_align_t) > sizeof(PFNFREE) ? alignof(std::max_align_t) : sizeof(PFNFREE);

void* sysAlloc(mspack_system*, size_t bytes)
{
    const FdiContext& context = *activeContext;
    // pfnalloc takes an unsigned long, so a request that would overflow it once the header is
    // added fails instead.
    if (bytes > ULONG_MAX - kBlockHeader)
        return nullptr;
    auto* block = static_cast<unsigned char*>(context.pfnalloc(static_cast<unsigned long>(bytes + kBlockHeader)));
    if (!block)
        return nullptr;
    // The header is at least as large as max_align_t's alignment. The pointer returned after it
    // therefore keeps the block's alignment: where that alignment is 16 and a function pointer is
    // 8 bytes, the header takes 16 bytes.
    std::memcpy(block, &context.pfnfree, sizeof(PFNFREE));
    return block + kBlockHeader;
}

// A null pointer is ignored. Otherwise the free callback stored before the block is read back and
// given the block's true start.
void sysFree(void* pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    PFNFREE pfnfree;
    std::memcpy(&pfnfree, block, sizeof(PFNFREE));
    pfnfree(block);
}

// Each unlisted mode is treated as append.
int openFlags(int mode)
{
    switch (mode) {
    case MSPACK_SYS_OPEN_READ:
        return FDI_O_RDONLY | FDI_O_BINARY;
    case MSPACK_SYS_OPEN_WRITE:
        return FDI_O_WRONLY | FDI_O_CREAT | FDI_O_TRUNC | FDI_O_BINARY;
    case MSPACK_SYS_OPEN_UPDATE:
        return FDI_O_RDWR | FDI_O_BINARY;
    default:
        return FDI_O_WRONLY | FDI_O_APPEND | FDI_O_CREAT | FDI_O_BINARY;
    }
}

mspack_file* sysOpen(mspack_system* self, const char* filename, int mode)
{
    FdiContext* context = activeContext;
    // A pointer comparison, not a text one.
    const bool target = filename == kTargetName;
    auto* file = static_cast<SysFile*>(sysAlloc(self, sizeof(SysFile)));
    if (!file)
        return nullptr;
    // The handle placed in the context just before extraction. ownsHandle is false for it, so
    // sysClose leaves it open.
    intptr_t hf = context->target;
    if (!target) {
        hf = context->pfnopen(const_cast<char*>(filename), openFlags(mode), FDI_S_IREAD | FDI_S_IWRITE);
        if (hf == -1) {
            // A failed open gives its block back before reporting null.
            sysFree(file);
            return nullptr;
        }
    }
    *file = SysFile{{0}, context, hf, !target};
    return &file->base;
}

void sysClose(mspack_file* f)
{
    auto* file = reinterpret_cast<SysFile*>(f);
    if (!file)
        return;
    if (file->ownsHandle)
        file->context->pfnclose(file->hf);
    sysFree(file);
}

int sysRead(mspack_file* f, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<SysFile*>(f);
    if (bytes < 0)
        return -1;
    // The callback's UINT_MAX means failure and becomes libmspack's -1.
    const unsigned int n = file->context->pfnread(file->hf, buffer, static_cast<unsigned int>(bytes));
    return n == UINT_MAX ? -1 : static_cast<int>(n);
}

int sysWrite(mspack_file* f, void* buffer, int bytes)
{
    auto* file = reinterpret_cast<SysFile*>(f);
    if (bytes < 0)
        return -1;
    const unsigned int n = file->context->pfnwrite(file->hf, buffer, static_cast<unsigned int>(bytes));
    return n == UINT_MAX ? -1 : static_cast<int>(n);
}

int sysSeek(mspack_file* f, off_t offset, int mode)
{
    auto* file = reinterpret_cast<SysFile*>(f);
    // libmspack's seek modes are passed on unchanged as the callback's origin. Success is reported
    // as 0, not as the new position.
    return file->context->pfnseek(file->hf, static_cast<long>(offset), mode) == -1 ? -1 : 0;
}

off_t sysTell(mspack_file* f)
{
    auto* file = reinterpret_cast<SysFile*>(f);
    // A seek of 0 from the current position returns that position.
    return file->context->pfnseek(file->hf, 0, MSPACK_SYS_SEEK_CUR);
}

// libmspack's warnings have no reader here: FDI reports through its error
// record only.
void sysMessage(mspack_file*, const char*, ...) {}

// memmove allows overlapping ranges. The arguments come source first, unlike memmove's own order.
void sysCopy(void* source, void* target, size_t bytes) { std::memmove(target, source, bytes); }

} // namespace

// The previous context is kept and restored by the destructor, so scopes can nest.
ActiveContext::ActiveContext(FdiContext& context) : previous_(activeContext) { activeContext = &context; }

ActiveContext::~ActiveContext() { activeContext = previous_; }

void InitFdiSystem(FdiContext& context)
{
    mspack_system& sys = context.system;
    sys.open = sysOpen;
    sys.close = sysClose;
    sys.read = sysRead;
    sys.write = sysWrite;
    sys.seek = sysSeek;
    sys.tell = sysTell;
    sys.message = sysMessage;
    sys.alloc = sysAlloc;
    sys.free = sysFree;
    sys.copy = sysCopy;
    sys.null_ptr = nullptr;
}

bool ReadExact(const FdiContext& context, intptr_t hf, void* buffer, unsigned int count)
{
    // Succeeds only when the callback reports exactly count bytes; a short read counts as a
    // failure.
    return context.pfnread(hf, buffer, count) == count;
}

} // namespace cablib
