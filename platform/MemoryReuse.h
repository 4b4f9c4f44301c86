#pragma once
// How the program's allocator treats the large blocks of picture work.
//
// Every picture the workers and the thumbnail loaders handle allocates and
// frees bitmaps of megabytes. The C library by default gives such blocks
// back to the system as soon as they are freed (and only learns better
// after a while), so the next picture's bitmap is faulted in page by page
// again: about a twentieth of a publish run went to that.

// Keeps freed blocks of up to 32 MB in the allocator for the next picture.
// Process-wide; called once at start, before any thread is made.
void KeepFreedMemoryForReuse();

// Gives what the allocator holds unused back to the system: after a run
// of picture work, so a window left open does not keep its peak.
void ReleaseFreedMemory();
