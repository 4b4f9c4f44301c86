/*
 * A least-recently-used cache. entries_ keeps the images in order of use, index_ maps each key to
 * its list node, and bytes_ keeps the pixel total. Find moves a hit to the front, while Insert and
 * SetLimit evict from the back through Trim.
 */
#include "ThumbnailCache.h"

QImage TThumbnailCache::Find(const TThumbnailKey& key)
{
    const auto it = index_.constFind(key);
    if (it == index_.cend())
        return {};
    // splice relinks the node without copying it, so the iterator stored in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, it.value());
    return it.value()->Image;
}

QImage TThumbnailCache::Peek(const TThumbnailKey& key) const
{
    const auto it = index_.constFind(key);
    return it == index_.cend() ? QImage() : it.value()->Image;
}

void TThumbnailCache::Insert(const TThumbnailKey& key, const QImage& image)
{
    const auto old = index_.constFind(key);
    if (old != index_.cend()) {
        // The old entry is removed even when the new image is then refused, so inserting a null
        // image drops the key.
        bytes_ -= old.value()->Image.sizeInBytes();
        entries_.erase(old.value());
        index_.erase(old);
    }
    if (image.isNull() || image.sizeInBytes() > limit_)
        return;
    entries_.push_front(Entry{key, image});
    index_.insert(key, entries_.begin());
    bytes_ += image.sizeInBytes();
    Trim();
}

void TThumbnailCache::RemovePath(const QString& path)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->Key.Path == path) {
            bytes_ -= it->Image.sizeInBytes();
            index_.remove(it->Key);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TThumbnailCache::Clear()
{
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void TThumbnailCache::SetLimit(qint64 limitBytes)
{
    limit_ = limitBytes;
    Trim();
}

void TThumbnailCache::Trim()
{
    while (bytes_ > limit_ && !entries_.empty()) {
        bytes_ -= entries_.back().Image.sizeInBytes();
        index_.remove(entries_.back().Key);
        entries_.pop_back();
    }
}
