#pragma once
// The resize worker: turns one slice of the album's picture list into
// published pictures and thumbnails. Disk access of all workers is
// serialised by the "FILEOPERATION" lock; decoding, resampling and
// encoding run in parallel.

#include <atomic>
#include <memory>

#include "ImageIO.h"
#include "PublishHost.h"
#include "TThread.h"
#include "VATypes.h"
#include "fsSyncMutex.h"

class TReszeThread : public TThread {
public:
    TReszeThread() = default;
    ~TReszeThread() override;

    // The job, filled before the thread is resumed.
    TThreadProp FProps;
    // The main window's progress bar, stepped once per picture.
    TProgressBar* FProgressBar = nullptr;

    // Asks the worker to stop after the picture under way.
    void Abort() { FAbort = true; }

protected:
    void Execute() override;

private:
    // source: what the worker reads its pictures' files through, one after
    // another.
    void ProcessPicture(int32_t index, TFileBuffer& source);
    // Publishes the picture of the file source, whose bytes buffer holds,
    // under its published name.
    void PublishPicture(const std::string& source, const std::string& name, TFileBuffer& buffer);
    struct TOutFile {
        std::string Path;
        std::vector<uint8_t> Bytes;
    };
    void WriteUnderLock(const std::vector<TOutFile>& files);
    void UpdateProgress();

    std::atomic<bool> FAbort{false};
    std::unique_ptr<TSyncMutex> FFileMutex;
};

// True when a picture is published by copying its file unchanged (its
// content is JPEG, whatever its name), false when it has to be encoded as
// JPEG.
bool PublishedByCopy(const std::string& path);
