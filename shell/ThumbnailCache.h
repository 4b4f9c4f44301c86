#pragma once
// Thumbnails already made, bounded by the bytes of their pixels: the one
// used longest ago goes first. Lives in the GUI thread only.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <list>

// One thumbnail: a picture file made to fit one box.
struct TThumbnailKey {
    QString Path;
    QSize Box;
    bool operator==(const TThumbnailKey&) const = default;
};

inline size_t qHash(const TThumbnailKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Path, key.Box.width(), key.Box.height());
}

class TThumbnailCache {
public:
    explicit TThumbnailCache(qint64 limitBytes) : limit_(limitBytes) {}

    // The thumbnail, or a null image; a hit counts as a use.
    QImage Find(const TThumbnailKey& key);
    // The same without counting as a use.
    QImage Peek(const TThumbnailKey& key) const;
    bool Contains(const TThumbnailKey& key) const { return index_.contains(key); }
    // Stores the thumbnail (replacing one of the same key) and drops the
    // least recently used ones while the bound is passed. A thumbnail
    // larger than the whole bound is not kept.
    void Insert(const TThumbnailKey& key, const QImage& image);
    // Drops every thumbnail of the file, whatever its box.
    void RemovePath(const QString& path);
    void Clear();

    void SetLimit(qint64 limitBytes);
    qint64 Limit() const { return limit_; }
    qint64 Bytes() const { return bytes_; }
    int Count() const { return int(index_.size()); }

private:
    struct Entry {
        TThumbnailKey Key;
        QImage Image;
    };
    void Trim();

    qint64 limit_;
    qint64 bytes_ = 0;
    // Most recently used first.
    std::list<Entry> entries_;
    QHash<TThumbnailKey, std::list<Entry>::iterator> index_;
};
