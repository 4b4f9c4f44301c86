/*
 * The cabinet library's interface: FDI (decompression) and FCI
 * (compression), with the published types, enumerations and entry points.
 * The calling conventions of the original interface are the platform's
 * default here; handles that the original declares INT_PTR are intptr_t.
 */
#ifndef FDI_FCI_H
#define FDI_FCI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives each declared entry point default symbol visibility, so that the dlsym calls in
   CabIntf.cpp can find it by name. */
#define FDI_FCI_API __attribute__((visibility("default")))

#define CB_MAX_CHUNK 32768U
#define CB_MAX_DISK 0x7fffffffL
#define CB_MAX_FILENAME 256
#define CB_MAX_CABINET_NAME 256
/* This is also the size of the path buffer that the library passes as psz3 with fdintNEXT_CABINET,
   and the size counts the terminating zero. TSTCabReader::NextCabinet copies a path there only
   when the path is shorter than this. */
#define CB_MAX_CAB_PATH 256
#define CB_MAX_DISK_NAME 256

/* Error record filled by the library. */
typedef struct {
    int erfOper; /* FDIERROR or FCIERROR */
    int erfType; /* additional error value, 0 when there is none */
    int fError;  /* non-zero when an error occurred */
} ERF, *PERF;

/* Compression types of a folder. */
typedef unsigned short TCOMP;
/* The low four bits of a TCOMP give its compression type, for example 0x0003 & tcompMASK_TYPE is
   tcompTYPE_LZX. */
#define tcompMASK_TYPE 0x000F
#define tcompTYPE_NONE 0x0000
#define tcompTYPE_MSZIP 0x0001
#define tcompTYPE_QUANTUM 0x0002
#define tcompTYPE_LZX 0x0003
#define tcompBAD 0x000F

/* The open flags and permission bits given to the open callbacks keep the
 * values of the original C run-time library, whatever the platform's own
 * values are; the callbacks map them. */
#define FDI_O_RDONLY 0x0000
/* CabFileOpen reads the access mode from flags & 3: 0 opens read-only, 1 write-only, and 2 or 3
   read/write. */
#define FDI_O_WRONLY 0x0001
#define FDI_O_RDWR 0x0002
#define FDI_O_APPEND 0x0008
/* CabFileOpen passes these two flags on as posix_fadvise hints for the whole file. */
#define FDI_O_RANDOM 0x0010
#define FDI_O_SEQUENTIAL 0x0020
/* With FDI_O_CREAT, CabFileOpen unlinks the name right after opening, and the data lives on until
   the handle is closed. */
#define FDI_O_TEMPORARY 0x0040
#define FDI_O_NOINHERIT 0x0080
/* CabFileOpen combines this with FDI_O_EXCL for an exclusive create, or with FDI_O_TRUNC to create
   or empty the file. */
#define FDI_O_CREAT 0x0100
#define FDI_O_TRUNC 0x0200
#define FDI_O_EXCL 0x0400
#define FDI_O_SHORT_LIVED 0x1000
#define FDI_O_TEXT 0x4000
#define FDI_O_BINARY 0x8000
/* FdiOpen ignores the permission argument, and CabFileOpen creates files with mode 0666. */
#define FDI_S_IREAD 0x0100
#define FDI_S_IWRITE 0x0080

/* File attributes stored in a cabinet beyond the usual ones. */
#define _A_NAME_IS_UTF 0x80
#define _A_EXEC 0x40

/* ---- FDI ---------------------------------------------------------- */

typedef enum {
    /* Zero means no error. TSTCabReader::NextCabinet aborts by default whenever fdie is anything
       else. */
    FDIERROR_NONE,
    FDIERROR_CABINET_NOT_FOUND,
    FDIERROR_NOT_A_CABINET,
    FDIERROR_UNKNOWN_CABINET_VERSION,
    FDIERROR_CORRUPT_CABINET,
    FDIERROR_ALLOC_FAIL,
    FDIERROR_BAD_COMPR_TYPE,
    FDIERROR_MDI_FAIL,
    FDIERROR_TARGET_FILE,
    FDIERROR_RESERVE_MISMATCH,
    FDIERROR_WRONG_CABINET,
    FDIERROR_USER_ABORT
} FDIERROR;

/* FDICreate returns null on failure and fills its ERF. The context is only ever passed to FDICopy,
   FDIIsCabinet and FDIDestroy. */
typedef void* HFDI;

typedef struct {
    long cbCabinet;
    unsigned short cFolders;
    unsigned short cFiles;
    unsigned short setID;
    unsigned short iCabinet;
    int fReserve;
    int hasprev;
    int hasnext;
} FDICABINETINFO, *PFDICABINETINFO;

/* TSTCabReader::CreateFDIContext passes cpuUNKNOWN. */
#define cpuUNKNOWN (-1)
#define cpu80286 (0)
#define cpu80386 (1)

/* FdiAlloc to FdiSeek implement these callbacks over malloc and POSIX descriptors. An open fails
   with -1, and a handle of 0 is never handed out. */
typedef void* (*PFNALLOC)(unsigned long cb);
typedef void (*PFNFREE)(void* pv);
typedef intptr_t (*PFNOPEN)(char* pszFile, int oflag, int pmode);
/* These return the byte count, or UINT_MAX (unsigned -1) on error. */
typedef unsigned int (*PFNREAD)(intptr_t hf, void* pv, unsigned int cb);
typedef unsigned int (*PFNWRITE)(intptr_t hf, void* pv, unsigned int cb);
typedef int (*PFNCLOSE)(intptr_t hf);
/* FdiSeek maps seektype 0, 1 and 2 to SEEK_SET, SEEK_CUR and SEEK_END, and it rejects any other
   value with -1. */
typedef long (*PFNSEEK)(intptr_t hf, long dist, int seektype);

typedef enum {
    fdidtNEW_CABINET,
    fdidtNEW_FOLDER,
    fdidtDECRYPT
} FDIDECRYPTTYPE;

/* fdidt decides which union member is meaningful: cabinet for fdidtNEW_CABINET, folder for
   fdidtNEW_FOLDER, decrypt for fdidtDECRYPT. */
typedef struct {
    FDIDECRYPTTYPE fdidt;
    void* pvUser;
    union {
        struct {
            void* pHeaderReserve;
            unsigned short cbHeaderReserve;
            unsigned short setID;
            int iCabinet;
        } cabinet;
        struct {
            void* pFolderReserve;
            unsigned short cbFolderReserve;
            unsigned short iFolder;
        } folder;
        struct {
            void* pDataReserve;
            unsigned short cbDataReserve;
            void* pbData;
            unsigned short cbData;
            int fSplit;
            unsigned short cbPartial;
        } decrypt;
    };
} FDIDECRYPT, *PFDIDECRYPT;

/* TSTCabReader passes no decrypt callback to FDICopy. */
typedef int (*PFNFDIDECRYPT)(PFDIDECRYPT pfdid);

/* The fields change meaning with the notification. For fdintCABINET_INFO, psz1, psz2 and psz3 are
   the next cabinet, the next disk and the path. For fdintCOPY_FILE, psz1 is the stored name and cb
   its size. For fdintCLOSE_FILE_INFO, hf is the handle returned earlier and bit 0 of cb asks for
   execution. */
typedef struct {
    long cb;
    char* psz1;
    char* psz2;
    char* psz3;
    /* This carries the pvUser given to FDICopy, and FdiNotify casts it back to the TSTCabReader. */
    void* pv;
    intptr_t hf;
    /* date and time are packed as dosToLocalTime decodes them. For date, bits 9 and up are years
       since 1980, bits 5-8 the month and bits 0-4 the day, so 0x5A21 is 2025-01-01. For time, bits
       11 and up are hours, bits 5-10 minutes and bits 0-4 seconds divided by two. */
    unsigned short date;
    unsigned short time;
    /* Bit 0 marks the file read-only, and CabSetFileTimeAndAttr applies only that bit. */
    unsigned short attribs;
    unsigned short setID;
    unsigned short iCabinet;
    unsigned short iFolder;
    FDIERROR fdie;
} FDINOTIFICATION, *PFDINOTIFICATION;

typedef enum {
    fdintCABINET_INFO,
    fdintPARTIAL_FILE,
    fdintCOPY_FILE,
    fdintCLOSE_FILE_INFO,
    fdintNEXT_CABINET,
    fdintENUMERATE
} FDINOTIFICATIONTYPE;

/* A return of -1 aborts FDICopy. For fdintCOPY_FILE the callback returns an open handle, or 0 to
   skip the file. For fdintCLOSE_FILE_INFO, TSTCabReader returns 1. */
typedef intptr_t (*PFNFDINOTIFY)(FDINOTIFICATIONTYPE fdint, PFDINOTIFICATION pfdin);

/* Folder index values of a file that spans cabinets. */
#define IFOLD_CONTINUED_FROM_PREV 0xFFFD
/* These sit at the top of the 16-bit range, above ordinary folder indexes. */
#define IFOLD_CONTINUED_TO_NEXT 0xFFFE
#define IFOLD_CONTINUED_PREV_AND_NEXT 0xFFFF

FDI_FCI_API HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread,
                           PFNWRITE pfnwrite, PFNCLOSE pfnclose, PFNSEEK pfnseek, int cpuType, PERF perf);
FDI_FCI_API int FDIIsCabinet(HFDI hfdi, intptr_t hf, PFDICABINETINFO pfdici);
/* TSTCabReader splits the cabinet into a file name and a folder path for this call and passes
   flags 0. A zero result is a failure that the ERF describes. */
FDI_FCI_API int FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int flags, PFNFDINOTIFY pfnfdin,
                        PFNFDIDECRYPT pfnfdid, void* pvUser);
/* A zero result is a failure. */
FDI_FCI_API int FDIDestroy(HFDI hfdi);

/* ---- FCI ---------------------------------------------------------- */

typedef enum {
    /* Zero means no error. */
    FCIERR_NONE,
    FCIERR_OPEN_SRC,
    FCIERR_READ_SRC,
    FCIERR_ALLOC_FAIL,
    FCIERR_TEMP_FILE,
    FCIERR_BAD_COMPR_TYPE,
    FCIERR_CAB_FILE,
    FCIERR_USER_ABORT,
    FCIERR_MCI_FAIL
} FCIERROR;

typedef void* HFCI;

/* This describes the cabinet being built. Its three name buffers are sized by the CB_MAX_
   constants, terminating zero included. */
typedef struct {
    unsigned long cb;
    unsigned long cbFolderThresh;
    unsigned int cbReserveCFHeader;
    unsigned int cbReserveCFFolder;
    unsigned int cbReserveCFData;
    int iCab;
    int iDisk;
    int fFailOnIncompressible;
    unsigned short setID;
    char szDisk[CB_MAX_DISK_NAME];
    char szCab[CB_MAX_CABINET_NAME];
    char szCabPath[CB_MAX_CAB_PATH];
} CCAB, *PCCAB;

#define statusFile 0
#define statusFolder 1
#define statusCabinet 2

typedef void* (*PFNFCIALLOC)(unsigned long cb);
typedef void (*PFNFCIFREE)(void* memory);
/* Unlike the FDI callbacks, every FCI file callback also gets an error out-parameter and the pv
   given to FCICreate. */
typedef intptr_t (*PFNFCIOPEN)(char* pszFile, int oflag, int pmode, int* err, void* pv);
typedef unsigned int (*PFNFCIREAD)(intptr_t hf, void* memory, unsigned int cb, int* err, void* pv);
typedef unsigned int (*PFNFCIWRITE)(intptr_t hf, void* memory, unsigned int cb, int* err, void* pv);
typedef int (*PFNFCICLOSE)(intptr_t hf, int* err, void* pv);
typedef long (*PFNFCISEEK)(intptr_t hf, long dist, int seektype, int* err, void* pv);
typedef int (*PFNFCIDELETE)(char* pszFile, int* err, void* pv);
typedef int (*PFNFCIGETNEXTCABINET)(PCCAB pccab, unsigned long cbPrevCab, void* pv);
typedef int (*PFNFCIFILEPLACED)(PCCAB pccab, char* pszFile, long cbFile, int fContinuation, void* pv);
typedef intptr_t (*PFNFCIGETOPENINFO)(char* pszName, unsigned short* pdate, unsigned short* ptime,
                                      unsigned short* pattribs, int* err, void* pv);
/* typeStatus is statusFile, statusFolder or statusCabinet. */
typedef long (*PFNFCISTATUS)(unsigned int typeStatus, unsigned long cb1, unsigned long cb2, void* pv);
/* The callback writes a temporary file name into a buffer of cbTempName bytes. */
typedef int (*PFNFCIGETTEMPFILE)(char* pszTempName, int cbTempName, void* pv);

FDI_FCI_API HFCI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf,
                           PFNFCIOPEN pfnopen, PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose,
                           PFNFCISEEK pfnseek, PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab,
                           void* pv);
FDI_FCI_API int FCIAddFile(HFCI hfci, char* pszSourceFile, char* pszFileName, int fExecute,
                           PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi,
                           TCOMP typeCompress);
/* fGetNextCab asks for pfnfcignc to be called for the cabinet that follows. */
FDI_FCI_API int FCIFlushCabinet(HFCI hfci, int fGetNextCab, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
FDI_FCI_API int FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET pfnfcignc, PFNFCISTATUS pfnfcis);
FDI_FCI_API int FCIDestroy(HFCI hfci);

#ifdef __cplusplus
}
#endif

#endif /* FDI_FCI_H */
