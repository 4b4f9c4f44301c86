/* A cabinet library that lacks one FCI entry (FCIFlushFolder): a program
 * must refuse it as a whole, although every FDI entry is there. */
#include <stddef.h>

void* FCICreate(void) { return NULL; }
int FCIAddFile(void) { return 0; }
int FCIFlushCabinet(void) { return 0; }
int FCIDestroy(void) { return 0; }
void* FDICreate(void) { return NULL; }
int FDIIsCabinet(void) { return 0; }
int FDICopy(void) { return 0; }
int FDIDestroy(void) { return 0; }
