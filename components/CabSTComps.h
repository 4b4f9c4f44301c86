#pragma once
// The cabinet reader: unpacks every file of a cabinet, and of the
// continuation cabinets of its set, into a folder, keeping the files' dates
// and read-only attribute. The cabinet library does the reading; the reader
// gives it memory and files, answers its notifications and offers an event
// for each, so that a user can watch, redirect, skip or abort.
//
// Names inside cabinets separate folders with "\"; they become "/" when a
// file is created. Main thread only: LastCabOSError is shared by all
// readers.

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "CabIntf.h"
#include "ESTCabinet.h"

enum TSTCabReaderOption {
    // Open an extracted file that the cabinet marks to be run, with the
    // desktop's handler.
    croExecuteOnExtract,
    // Skip a file whose target exists and is read-only.
    croDontOverwriteReadOnlyFiles
};
using TSTCabReaderOptions = std::set<TSTCabReaderOption>;

class TSTCabReader;

using TSTCabReaderCabinetInfoEvent =
    std::function<void(TSTCabReader* Sender, const std::string& aNextCabName, const std::string& aNextDiskName,
                       const std::string& aCabPath, uint16_t aSetID, uint16_t aCabNo, bool& anAbort)>;
using TSTCabReaderCopyFileEvent =
    std::function<void(TSTCabReader* Sender, const std::string& aSrcFileName, int32_t anUncompressedSize,
                       uint16_t aDate, uint16_t aTime, uint16_t anAttrs, uint16_t aFolderNo,
                       std::string& aDstFullFileName, bool& anAbort)>;
using TSTCabReaderCopyPartialFileEvent =
    std::function<void(TSTCabReader* Sender, const std::string& aSrcFileName, const std::string& aStartCabName,
                       const std::string& aStartDiskName, const std::string& aDstFullFileName, bool& anAbort)>;
using TSTCabReaderCloseFileEvent =
    std::function<void(TSTCabReader* Sender, const std::string& aSrcFileName, uint16_t aDate, uint16_t aTime,
                       uint16_t anAttrs, uint16_t aFolderNo, bool& anExec, const std::string& aDstFullFileName,
                       bool& anAbort)>;
using TSTCabReaderNextCabinetEvent =
    std::function<void(TSTCabReader* Sender, const std::string& aCabName, const std::string& aDiskName,
                       std::string& aCabPath, FDIERROR anError, bool& anAbort)>;
using TSTCabReaderUnrecognizedNotifyEvent = std::function<void(
    TSTCabReader* Sender, FDINOTIFICATIONTYPE aNotifyType, FDINOTIFICATION& aNotify, int32_t& aResult)>;

class TSTCabReader {
public:
    TSTCabReader();
    ~TSTCabReader();
    TSTCabReader(const TSTCabReader&) = delete;
    TSTCabReader& operator=(const TSTCabReader&) = delete;

    // Extracts aCabFileName into aDstFolder, then the continuation cabinets
    // that exist. Bit 0 of aFlags: this cabinet only (a file that continues
    // into the next cabinet is still completed). Raises ESTCabinet when a
    // library call fails.
    void ExtractFiles(const std::string& aCabFileName, const std::string& aDstFolder, int32_t aFlags);

    HFDI GetFDIContext();
    void CreateFDIContext();
    void DestroyFDIContext();
    // Raises ESTCabinet from the error record when Ok is false.
    void CheckCab(bool Ok);
    // The work of the notification callback; returns what the library
    // expects for the notification.
    intptr_t HandleNotification(FDINOTIFICATIONTYPE aType, FDINOTIFICATION& aNotify);

    TSTCabReaderOptions Options;
    TSTCabReaderCabinetInfoEvent OnCabinetInfo;
    TSTCabReaderCopyFileEvent OnCopyFile;
    TSTCabReaderCopyPartialFileEvent OnCopyPartialFile;
    TSTCabReaderCloseFileEvent OnCloseFile;
    TSTCabReaderNextCabinetEvent OnNextCabinet;
    TSTCabReaderUnrecognizedNotifyEvent OnUnrecognizedNotify;

private:
    static intptr_t FdiNotify(FDINOTIFICATIONTYPE aType, PFDINOTIFICATION aNotify);
    intptr_t CabinetInfo(FDINOTIFICATION& aNotify);
    intptr_t PartialFile(FDINOTIFICATION& aNotify);
    intptr_t CopyFile(FDINOTIFICATION& aNotify);
    intptr_t CloseFile(FDINOTIFICATION& aNotify);
    intptr_t NextCabinet(FDINOTIFICATION& aNotify);
    // Position of a cabinet name among the files open for writing, or -1.
    int OpenFileIndex(const std::string& aSrcFileName) const;

    HFDI FContext = nullptr;
    std::string FCabFileName;
    std::string FDstFolder;
    std::string FNextCabinet;
    std::string FNextDisk;
    std::string FCurrentCabinet;
    std::string FContinuedCabinet;
    bool FContinued = false;
    ERF FError{};
    std::vector<std::string> FSrcNames;
    std::vector<std::string> FDstNames;
    // An exception raised while the library called back; it must not pass
    // through the library, so it is raised again once the library returns.
    std::exception_ptr FCallbackError;
};

// The last non-zero system error code of the reader's file operations.
extern int32_t LastCabOSError;

// Joins the non-empty parts with exactly one separator between them: "\"
// when neither side has one ("\" or "/"); when both have one, the text's
// own is dropped.
std::string JoinCabPath(std::initializer_list<std::string> parts);

// Opens a file with the C run-time open flags the cabinet library uses
// (FDI_O_...). Returns the handle or -1, recording the system error. Only a
// regular file (or a new one) is opened, without waiting: a folder records
// EISDIR, a named pipe, a device or a socket EINVAL.
intptr_t CabFileOpen(const std::string& name, int flags);
// Gives a file the cabinet's date and time (local time, as the file's
// modification time: there is no creation time here) and its read-only
// attribute (no write permission). Hidden, system and archive have no
// meaning here. Returns 0 when the file cannot be opened.
int CabSetFileTimeAndAttr(const std::string& name, uint16_t date, uint16_t time, uint16_t attrs);

// The memory and file callbacks handed to the cabinet library. They return
// -1 (or null) on failure, recording the system error in LastCabOSError.
void* FdiAlloc(unsigned long cb);
void FdiFree(void* pv);
intptr_t FdiOpen(char* pszFile, int oflag, int pmode);
unsigned int FdiRead(intptr_t hf, void* pv, unsigned int cb);
unsigned int FdiWrite(intptr_t hf, void* pv, unsigned int cb);
int FdiClose(intptr_t hf);
long FdiSeek(intptr_t hf, long dist, int seektype);
