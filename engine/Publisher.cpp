#include "Publisher.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFolders.h"
#include "FileOps.h"
#include "GalleryPages.h"
#include "ImageIO.h"
#include "JpegFrame.h"
#include "JpegMarkers.h"
#include "JpegTransform.h"
#include "Orientation.h"
#include "MemoryReuse.h"
#include "PathUtils.h"
#include "PrjConst.h"
#include "PublishGuard.h"
#include "PublishNames.h"
#include "SysInfo.h"
#include "SysUtils.h"
#include "uResThrd.h"

namespace {

const char* const kImages = "images";
const char* const kThumbnails = "thumbnails";

std::string withSlashIfNotBlank(std::string folder)
{
    AddSlashIfNotBlank(folder);
    return folder;
}

std::string numberedName(size_t index, const std::string& ext) { return Format("pic_%.4d", int(index)) + ext; }

// True when both paths lead to one existing file (the same device and
// inode), whatever links or spellings lead there.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// Copies a JPEG unchanged, but standing as its EXIF orientation says (the
// pages declare the picture as it stands, and not every browser turns a
// picture by its tag), without the segments that describe the source file
// rather than the published picture, and without what follows the
// picture's end (a motion photo's video, a camera's further pictures). A
// failure is ignored, as a failed copy is: the worker meets the same
// picture and reports it.
void CopyPublishedJpeg(const std::string& source, const std::string& target)
{
    std::vector<uint8_t> bytes;
    bool turned = false;
    try {
        bytes = ReadFileBytes(source);
        // The lossless transform: the copy keeps the photo's own quality.
        const TOrientation stands = TOrientation::FromTag(JpegCodec().ReadInfo(bytes.data(), bytes.size()).Orientation);
        if (!stands.IsUpright()) {
            bytes = TransformJpeg(bytes, stands);
            ResetJpegFileExifOrientation(bytes);
            turned = true;
        }
    } catch (const Exception&) {
        return;
    }
    if (!KeepPublishedJpegFileMarkers(bytes) && !turned) {
        CopyFileContents(source, target, false);
        return;
    }
    try {
        WriteFileBytes(target, bytes);
    } catch (const Exception&) {
    }
}

// Moves the album folder, with everything in it, to the trash. A folder
// reached through symbolic links is the folder they lead to: the links are
// the user's way to it and stay, leading to the folder made anew. True when
// the folder went to the trash or there was none.
bool ClearAlbumFolder(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real || !MoveToTrash(real.get()))
        return false;
    ForceDirectories(real.get());
    return true;
}

} // namespace

void RenameFilesTo(const std::vector<std::string>& oldPaths, const std::vector<std::string>& newPaths)
{
    struct Aside {
        std::string path;
        size_t uses = 0;
    };
    std::map<std::string, Aside> aside;
    for (const std::string& old : oldPaths)
        ++aside[old].uses;
    size_t counter = 0;
    for (auto& [old, a] : aside) {
        const std::string temp =
            ExtractFilePath(old) + Format(".renaming-%ld-%zu.tmp", long(::getpid()), counter++);
        if (::rename(old.c_str(), temp.c_str()) == 0)
            a.path = temp;
    }
    for (size_t i = 0; i < oldPaths.size() && i < newPaths.size(); ++i) {
        Aside& a = aside[oldPaths[i]];
        if (a.path.empty())
            continue;
        if (--a.uses > 0) {
            CopyFileContents(a.path, newPaths[i], false);
        } else if (::rename(a.path.c_str(), newPaths[i].c_str()) != 0) {
            ::rename(a.path.c_str(), oldPaths[i].c_str());  // keep it under its old name
        }
    }
}

TPublisher::TPublisher(TPublishHost& host) : ProcessorCount(GetProcessorCount()), host_(host)
{
    smCount.SetName("smCount");
    smCount.SetIdentifier("SMCOUNT");
}

TPublisher::~TPublisher()
{
    AbortWorkers();
    workers_.clear();
}

std::vector<std::pair<int32_t, int32_t>> TPublisher::Slices(const std::vector<uint64_t>& costs, int32_t n)
{
    const int32_t count = int32_t(costs.size());
    std::vector<std::pair<int32_t, int32_t>> slices;
    // An empty project still has its one worker, whose end completes the run.
    if (count == 0 || n <= 0) {
        slices.emplace_back(0, count - 1);
        return slices;
    }
    const int32_t workers = std::min(count, n);
    uint64_t remaining = 0;
    for (uint64_t c : costs)
        remaining += std::max<uint64_t>(c, 1);
    int32_t first = 0;
    for (int32_t w = 0; w < workers; ++w) {
        const int32_t left = workers - w;
        if (left == 1) {
            slices.emplace_back(first, count - 1);
            break;
        }
        // Each slice aims at an equal share of what is left, so an error
        // of one slice is spread over the ones after it; it takes the next
        // picture while that brings it nearer its share, and leaves at
        // least one picture for every slice after it.
        const double share = double(remaining) / left;
        int32_t last = first;
        uint64_t sum = std::max<uint64_t>(costs[size_t(first)], 1);
        while (last + 1 <= count - left) {
            const uint64_t next = std::max<uint64_t>(costs[size_t(last + 1)], 1);
            if (std::abs(double(sum + next) - share) > std::abs(double(sum) - share))
                break;
            sum += next;
            ++last;
        }
        slices.emplace_back(first, last);
        remaining -= sum;
        first = last + 1;
    }
    return slices;
}

uint64_t TPublisher::EstimatedCost(const std::string& path)
{
    // Measured on photos from cameras and wallpaper sets (0.5 to 18
    // megapixels, baseline and progressive), one core: about 70 ms a
    // picture, 35 ms a megabyte, 43 ms a progressive megapixel.
    constexpr uint64_t kPerPicture = 70'000;
    constexpr uint64_t kPerKilobyte = 35;
    constexpr uint64_t kPerProgressiveKilopixel = 43;
    uint64_t cost = kPerPicture;
    try {
        const TReadOnlyFile file(path);
        cost += file.Size() / 1000 * kPerKilobyte;
        if (const std::optional<TJpegFrame> frame = ReadJpegFrame(file); frame && frame->Progressive)
            cost += uint64_t(frame->Width) * uint64_t(frame->Height) / 1000 * kPerProgressiveKilopixel;
    } catch (const std::exception&) {
        // A file that cannot be read costs what an empty one does: its
        // worker fails fast and reports it.
    }
    return cost;
}

void TPublisher::Start(const TVAProperties& properties, bool renameFiles, bool clearFolder)
{
    if (state_ != TState::Idle)
        return;
    // A run without an album folder would write into the current folder and
    // could clear the wrong one.
    if (Trim(properties.TargetFolder).empty()) {
        host_.ShowError(SAlbumFolderAbsent());
        return;
    }
    // The album folder may hold the project's own pictures; nothing is
    // written, moved or cleared before that is ruled out.
    const TFileList viewFiles = host_.ViewFileNames();
    std::vector<std::string> publishedNames = PublishedNames(viewFiles);
    const std::string touched = PictureTouchedByPublish(viewFiles, publishedNames, properties, renameFiles, clearFolder);
    if (!touched.empty()) {
        host_.ShowError(touched);
        return;
    }
    // A run over a folder that should have been cleared would leave what
    // the user meant to remove published among the new files.
    if (clearFolder && !ClearAlbumFolder(withSlashIfNotBlank(properties.TargetFolder))) {
        host_.ShowError(SAlbumFolderNotCleared(withSlashIfNotBlank(properties.TargetFolder)));
        return;
    }
    state_ = TState::Preparing;
    host_.SetActionsEnabled(false, false, false);
    FProperties = properties;
    FRenameFiles = renameFiles;
    stopRequested_ = false;
    paused_ = false;
    error_.clear();
    workers_.clear();
    FOutFolder.clear();

    try {
        const int32_t n = ProcessorCount + 1;
        FRunningWorkers = 0;
        DeleteAlbumTempFolder();
        FViewFiles = viewFiles;
        FPublishedNames = std::move(publishedNames);
        FFiles = FViewFiles;
        const std::string folder = withSlashIfNotBlank(FProperties.TargetFolder);
        ForceDirectories(folder + kImages + "/");
        ForceDirectories(folder + kThumbnails + "/");
        if (!FProperties.ResizeImages)
            CopyImages2tmpFolderFromFilelist(FFiles, FPublishedNames, folder + kImages);

        FProperties.TargetFolder = folder;
        const int32_t count = int32_t(FFiles.size());
        // The bar's maximum is set before any worker runs, so no step can
        // arrive before it.
        host_.ProgressBar().SetMax(count);
        host_.ProgressBar().SetPosition(0);
        std::vector<uint64_t> costs;
        costs.reserve(FFiles.size());
        for (const std::string& file : FFiles)
            costs.push_back(EstimatedCost(file));
        for (const auto& [first, last] : Slices(costs, n))
            StartWorker(first, last);
    } catch (const std::exception& e) {
        if (workers_.empty()) {
            EndRun(e.what());
            return;
        }
        // The workers already running stop after their picture; the last
        // one to end ends the run with this message.
        error_ = e.what();
        stopRequested_ = true;
        AbortWorkers();
        state_ = TState::Running;
        host_.SetActionsEnabled(false, false, false);
        return;
    }
    state_ = TState::Running;
    host_.SetActionsEnabled(false, true, true);
}

void TPublisher::StartWorker(int32_t first, int32_t last)
{
    auto worker = std::make_unique<TReszeThread>();
    TThreadProp& job = worker->FProps;
    job.AlbumSettings.TargetFolder = FProperties.TargetFolder;
    job.AlbumSettings.ThumbSize = FProperties.ThumbSize;
    job.AlbumSettings.ResizeImages = FProperties.ResizeImages;
    job.AlbumSettings.ImageSize = FProperties.ImageSize;
    job.AlbumSettings.UseWidth = FProperties.UseWidth;
    job.AlbumSettings.UseHeight = FProperties.UseHeight;
    job.AlbumSettings.SmartResize = FProperties.SmartResize;
    job.FileList = &FFiles;
    job.PublishedNames = FPublishedNames;
    job.ImagesSubfolder = kImages;
    job.ThumbnailsSubfolder = kThumbnails;
    job.FirstIndex = first;
    job.LastIndex = last;
    worker->FProgressBar = &host_.ProgressBar();
    worker->OnTerminate = [this](TThread& t) { ResizeWorkerDone(t); };
    // Counted once it runs: a thread that could not start never ends, and
    // the run would wait for it for ever. Its end is reported only after
    // Start has returned, so counting after the start loses nothing.
    worker->Resume();
    {
        TSyncMutexGuard guard(smCount);
        ++FRunningWorkers;
    }
    workers_.push_back(std::move(worker));
}

void TPublisher::AbortWorkers()
{
    for (auto& w : workers_) {
        w->Abort();
        w->Resume();  // a paused worker has to see the request
    }
}

void TPublisher::Stop()
{
    if (state_ != TState::Running)
        return;
    stopRequested_ = true;
    host_.SetActionsEnabled(false, false, false);
    AbortWorkers();
    if (paused_) {
        paused_ = false;
        host_.SetPaused(false);
    }
}

void TPublisher::PauseResume()
{
    if (state_ != TState::Running || stopRequested_)
        return;
    paused_ = !paused_;
    for (auto& w : workers_) {
        if (paused_)
            w->Suspend();
        else
            w->Resume();
    }
    host_.SetPaused(paused_);
}

void TPublisher::ResizeWorkerDone(TThread& worker)
{
    TSyncMutexGuard guard(smCount);
    --FRunningWorkers;
    if (worker.HasFatalError() && error_.empty()) {
        // The first failure ends the run: the other workers stop too.
        error_ = worker.FatalMessage();
        AbortWorkers();
    }
    if (FRunningWorkers > 0)
        return;
    if (!error_.empty() || stopRequested_) {
        EndRun(error_);
        return;
    }
    if (host_.ProgressBar().Position() == host_.ProgressBar().Max())
        CompleteRun();
    else
        EndRun(std::string());
}

void TPublisher::CompleteRun()
{
    state_ = TState::Completing;
    host_.ProgressBar().SetPosition(0);
    host_.SetActionsEnabled(false, false, false);
    try {
        std::vector<std::string> names = FPublishedNames;
        if (FRenameFiles) {
            FOutFolder = withSlashIfNotBlank(FProperties.TargetFolder);
            for (size_t i = 0; i < FFiles.size(); ++i)
                FFiles[i] = FOutFolder + kImages + "/" + FPublishedNames[i];
            RenameImagesToPic();
            RenameThumbnailsToPic();
            for (size_t i = 0; i < FFiles.size(); ++i)
                names[i] = ExtractFileName(FFiles[i]);
        }
        TGalleryPages pages(FProperties, FFiles, std::move(names));
        pages.WriteGalleryPages();
        FOutFolder = pages.OutFolder();
        host_.ReadProjectFileList();
        host_.OpenInBrowser("\"" + FOutFolder + "index" + "." + "html" + "\"");
    } catch (const std::exception& e) {
        EndRun(e.what());
        return;
    }
    EndRun(std::string());
}

void TPublisher::EndRun(const std::string& error)
{
    workers_.clear();
    // The workers' bitmaps were kept for their next picture; there is none.
    ReleaseFreedMemory();
    FRunningWorkers = 0;
    state_ = TState::Idle;
    paused_ = false;
    host_.ProgressBar().SetPosition(0);
    host_.SetActionsEnabled(true, false, false);
    if (!error.empty())
        host_.ShowError(error);
}

void TPublisher::CopyImages2tmpFolderFromFilelist(const TFileList& list, const std::vector<std::string>& names,
                                                  const std::string& target)
{
    TProgressBar& bar = host_.ProgressBar();
    bar.SetPosition(0);
    bar.SetMax(int(list.size()));
    host_.SetBusyCursor(true);
    struct RestoreCursor {
        TPublishHost& host;
        ~RestoreCursor()
        {
            host.ProgressBar().SetPosition(0);
            host.SetBusyCursor(false);
        }
    } restore{host_};
    if (Trim(target).empty()) {
        host_.ShowNotice(SCopyImagesBadParams());
        return;
    }
    const std::string folder = WithSlash(target);
    for (size_t i = 0; i < list.size(); ++i) {
        // JPEG files go under their published name, so the pages find them;
        // the workers write every other picture as JPEG.
        // A picture that already lies at its published place (a gallery
        // published from its own images folder) stays as it is: copied onto
        // itself it would be emptied.
        const std::string published = folder + names.at(i);
        if (PublishedByCopy(list[i]) && !SameFile(list[i], published))
            CopyPublishedJpeg(list[i], published);
        bar.SetPosition(int(i) + 1);
        host_.ProcessMessages();
    }
}

void TPublisher::RenameImagesToPic()
{
    std::vector<std::string> newPaths;
    for (size_t i = 0; i < FFiles.size(); ++i)
        newPaths.push_back(ExtractFilePath(FFiles[i]) + numberedName(i, ExtractFileExt(FFiles[i])));
    RenameFilesTo(FFiles, newPaths);
    FFiles = newPaths;
}

void TPublisher::RenameThumbnailsToPic()
{
    const std::string folder = FOutFolder + kThumbnails + "/";
    std::vector<std::string> oldPaths, newPaths;
    for (size_t i = 0; i < FViewFiles.size(); ++i) {
        oldPaths.push_back(folder + FPublishedNames[i]);
        newPaths.push_back(folder + numberedName(i, ".jpg"));
    }
    RenameFilesTo(oldPaths, newPaths);
}
