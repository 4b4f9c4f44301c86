#pragma once
// A publish run: prepares the album folder, splits the picture list among
// parallel resize workers, counts them as they end, and when every picture
// is done renames the published files (an option), writes the pages and
// opens the first index page. Runs in the main thread; only the workers
// have threads of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PublishHost.h"
#include "VATypes.h"
#include "fsSyncMutex.h"

class TReszeThread;
class TThread;

class TPublisher {
public:
    explicit TPublisher(TPublishHost& host);
    // Stops the workers of a run and waits for them.
    ~TPublisher();
    TPublisher(const TPublisher&) = delete;
    TPublisher& operator=(const TPublisher&) = delete;

    // The Start action: the project's settings and the program options
    // "Rename image files" and "Clear album folder". The run keeps these
    // and the view's picture list as they are now until it ends.
    void Start(const TVAProperties& properties, bool renameFiles, bool clearFolder);
    // The Stop action: every worker stops after its picture under way and
    // the run ends without pages.
    void Stop();
    // The Pause action: suspends every worker, or lets them all go on.
    void PauseResume();

    bool Busy() const { return state_ != TState::Idle; }
    bool Paused() const { return paused_; }

    // The number of processors the worker count is made from (one worker
    // more than processors).
    int32_t ProcessorCount;

    // The working picture list of the run.
    const TFileList& Files() const { return FFiles; }
    // The album folder with a trailing "/", once the run has reached it.
    const std::string& OutFolder() const { return FOutFolder; }

    // The slices of the pictures among at most n workers, given each
    // picture's estimated cost: consecutive, in view order, cut so that
    // their costs come as close to equal as whole pictures allow, so the
    // workers end together; one picture per worker when there are fewer
    // pictures than workers, and one empty slice for no pictures.
    static std::vector<std::pair<int32_t, int32_t>> Slices(const std::vector<uint64_t>& costs, int32_t n);
    // The estimated work of publishing a picture file, in microseconds of
    // one core: a share that every picture costs whatever its size
    // (encoding, resampling, writing), its size (decoding grows with the
    // compressed data) and, for a progressive JPEG, its pixels: such a
    // picture is decoded in several passes over all of them and may take
    // ten times what a baseline one of its size does. Only the file's
    // headers are read.
    static uint64_t EstimatedCost(const std::string& path);

private:
    enum class TState { Idle, Preparing, Running, Completing };

    void StartWorker(int32_t first, int32_t last);
    void ResizeWorkerDone(TThread& worker);
    void CompleteRun();
    void EndRun(const std::string& error);
    void AbortWorkers();
    void CopyImages2tmpFolderFromFilelist(const TFileList& list, const std::vector<std::string>& names,
                                          const std::string& target);
    void RenameImagesToPic();
    void RenameThumbnailsToPic();

    TPublishHost& host_;
    TState state_ = TState::Idle;
    bool paused_ = false;
    bool stopRequested_ = false;
    std::string error_;

    TVAProperties FProperties;
    bool FRenameFiles = false;
    TFileList FViewFiles;  // the view's list at Start
    TFileList FFiles;
    // The names the run publishes the pictures of FViewFiles under, made
    // once at Start; every step of the run uses these.
    std::vector<std::string> FPublishedNames;
    std::string FOutFolder;
    int32_t FRunningWorkers = 0;
    TSyncMutex smCount;
    std::vector<std::unique_ptr<TReszeThread>> workers_;
};

// Gives files new names: entry i moves to newPaths[i]. Entries may share one
// file and a new name may be another entry's old name: every file is moved
// aside first, so none is overwritten before it has been moved. Failures
// are skipped; a file is never lost.
void RenameFilesTo(const std::vector<std::string>& oldPaths, const std::vector<std::string>& newPaths);
