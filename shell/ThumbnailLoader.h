#pragma once
// Makes thumbnails in background threads: a pool of its own, a queue that
// the view replaces whenever what it shows changes (most urgent first), and
// results handed to the GUI thread by queued calls. Only as many jobs as
// there are threads are started at once, so the queue stays ours to
// reorder and to drop.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "ThumbnailCache.h"

// A picture's own facts as its file header states them.
struct TPictureFacts {
    bool Readable = false;
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
};

struct TThumbnailResult {
    TThumbnailKey Key;
    // Fitted into the key's box, never enlarged; null when the file could
    // not be read or decoded.
    QImage Image;
    TPictureFacts Facts;
    quint64 Generation = 0;
    quint64 Epoch = 0;
};

// Reads and decodes the file (at the smallest DCT scale that still covers
// the box) and fits the picture into the box. Never raises: a file that
// cannot be read gives a result without image.
TThumbnailResult MakeThumbnail(const TThumbnailKey& key);

class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit TThumbnailLoader(QObject* parent = nullptr);
    // Drops the queue and waits for the jobs already running.
    ~TThumbnailLoader() override;

    // The thumbnails wanted now, most urgent first; replaces the queue.
    void SetQueue(const QList<TThumbnailKey>& wanted);
    // The file changed: results of jobs that started before are dropped.
    void Invalidate(const QString& path);
    // Drops the queue and the results of every job running now.
    void Reset();

    int ThreadCount() const { return pool_.maxThreadCount(); }
    int QueuedCount() const { return int(queue_.size()); }
    int RunningCount() const { return running_; }

signals:
    void Loaded(const TThumbnailResult& result);

private:
    void Dispatch();
    void Finished(const TThumbnailResult& result);
    quint64 GenerationOf(const QString& path) const { return generation_.value(path, 0); }

    QList<TThumbnailKey> queue_;
    qsizetype queueHead_ = 0;
    // The generation of the newest job started for a key still running.
    QHash<TThumbnailKey, quint64> started_;
    QHash<QString, quint64> generation_;
    quint64 lastGeneration_ = 0;
    quint64 epoch_ = 0;
    int running_ = 0;
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    // Last member: destroyed (and so waited for) first.
    QThreadPool pool_;
};
