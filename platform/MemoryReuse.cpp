#include "MemoryReuse.h"

#include <malloc.h>

namespace {

// The largest block the allocator may take from its own heaps instead of
// mapping it alone (the most the C library allows): a photo decoded at the
// scale publishing or a thumbnail asks for, a quarter of its side or less,
// fits.
constexpr int kLargestKeptBlock = 32 * 1024 * 1024;
// Free memory at the top of a heap that stays with it.
constexpr int kKeptTop = 256 * 1024 * 1024;

} // namespace

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, kLargestKeptBlock);
    ::mallopt(M_TRIM_THRESHOLD, kKeptTop);
#endif
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
