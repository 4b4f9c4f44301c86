#include "ThumbnailLoader.h"

#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "BitmapImage.h"
#include "ImageIO.h"

TThumbnailResult MakeThumbnail(const TThumbnailKey& key)
{
    TThumbnailResult result;
    result.Key = key;
    try {
        TBitmap bitmap;
        TImageIO io(bitmap);
        io.LoadFromFile(key.Path.toStdString(), TDecodeRequest{key.Box.width(), key.Box.height()});
        if (bitmap.Empty())
            return result;
        // The aspect of the picture itself: a scaled decode rounds its sides.
        const TPictureInfo& info = io.Params();
        const int fullWidth = info.Width > 0 ? info.Width : bitmap.Width;
        const int fullHeight = info.Height > 0 ? info.Height : bitmap.Height;
        const double scale = std::min({1.0, double(key.Box.width()) / fullWidth, double(key.Box.height()) / fullHeight});
        const int width = std::max(1, int(std::lround(fullWidth * scale)));
        const int height = std::max(1, int(std::lround(fullHeight * scale)));
        QImage image = BitmapToQImage(bitmap);
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.size() != QSize(width, height))
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result.Image = image;
        result.Facts = TPictureFacts{true, fullWidth, fullHeight, info.BitDepth};
    } catch (...) {
        // Unreadable or damaged (or out of memory for it): the view shows
        // its placeholder. Nothing may leave a pool thread.
        result.Image = QImage();
        result.Facts = TPictureFacts{};
    }
    return result;
}

namespace {

// Thumbnails are background work: on a busy machine the window's thread
// must win over them. Linux keeps a nice value per thread.
void LowerThisThread()
{
    static thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
    }
}

} // namespace

TThumbnailLoader::TThumbnailLoader(QObject* parent) : QObject(parent)
{
    // One core stays free for the window, so scrolling never waits behind
    // decoding.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    pool_.setExpiryTimeout(5000);
}

TThumbnailLoader::~TThumbnailLoader()
{
    stopping_->store(true);
    queue_.clear();
    pool_.clear();
    pool_.waitForDone();
}

void TThumbnailLoader::SetQueue(const QList<TThumbnailKey>& wanted)
{
    queue_ = wanted;
    queueHead_ = 0;
    Dispatch();
}

void TThumbnailLoader::Invalidate(const QString& path) { generation_.insert(path, ++lastGeneration_); }

void TThumbnailLoader::Reset()
{
    ++epoch_;
    queue_.clear();
    queueHead_ = 0;
    started_.clear();
    generation_.clear();
}

void TThumbnailLoader::Dispatch()
{
    while (running_ < pool_.maxThreadCount() && queueHead_ < queue_.size()) {
        const TThumbnailKey key = queue_[queueHead_++];
        const quint64 generation = GenerationOf(key.Path);
        const auto running = started_.constFind(key);
        if (running != started_.cend() && running.value() == generation)
            continue;
        started_.insert(key, generation);
        ++running_;
        const quint64 epoch = epoch_;
        const std::shared_ptr<std::atomic<bool>> stopping = stopping_;
        pool_.start([this, key, generation, epoch, stopping] {
            if (stopping->load())
                return;
            LowerThisThread();
            TThumbnailResult result = MakeThumbnail(key);
            result.Generation = generation;
            result.Epoch = epoch;
            // The destructor waits for this job, so the loader is alive here;
            // a call still queued when it goes is dropped with it.
            QMetaObject::invokeMethod(this, [this, result] { Finished(result); }, Qt::QueuedConnection);
        });
    }
    if (queueHead_ >= queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
    }
}

void TThumbnailLoader::Finished(const TThumbnailResult& result)
{
    --running_;
    if (result.Epoch == epoch_) {
        const auto started = started_.constFind(result.Key);
        if (started != started_.cend() && started.value() == result.Generation)
            started_.erase(started);
        if (result.Generation == GenerationOf(result.Key.Path))
            emit Loaded(result);
    }
    Dispatch();
}
