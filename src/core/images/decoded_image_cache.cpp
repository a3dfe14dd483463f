/*
 * Keeps images in a list ordered by last use, with a hash from key to list position, so that
 * lookup, promotion and eviction need no search. The list, the index and the byte total change
 * together under one mutex.
 */
#include "decoded_image_cache.h"

#include <QMutexLocker>

DecodedImageCache &DecodedImageCache::instance()
{
    static DecodedImageCache cache;
    return cache;
}

void DecodedImageCache::setLimits(qint64 maxBytes, int maxCount)
{
    const QMutexLocker lock(&m_mutex);
    m_maxBytes = maxBytes;
    m_maxCount = maxCount;
    evictLocked();
}

qint64 DecodedImageCache::maxBytes() const
{
    const QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

int DecodedImageCache::maxCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_maxCount;
}

std::optional<QImage> DecodedImageCache::find(const QString &key)
{
    const QMutexLocker lock(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    // Splicing moves the node without invalidating iterators, so the index stays right. The
    // returned copy shares its pixels and outlives an eviction.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

void DecodedImageCache::insert(const QString &key, const QImage &image)
{
    const QMutexLocker lock(&m_mutex);
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        // The old image goes first, so its bytes are not counted twice; it is gone even when its
        // replacement proves too large to keep.
        m_bytes -= (*it)->image.sizeInBytes();
        m_entries.erase(*it);
        m_index.remove(key);
    }
    // An image larger than the whole budget is shown but never kept.
    if (image.sizeInBytes() > m_maxBytes)
        return;
    m_entries.push_front(Entry {key, image});
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    evictLocked();
}

qint64 DecodedImageCache::bytes() const
{
    const QMutexLocker lock(&m_mutex);
    return m_bytes;
}

int DecodedImageCache::count() const
{
    const QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_entries.size());
}

// The caller holds the mutex, which is not recursive. With a limit of 30, a 31st image pushes out
// the one at the back.
void DecodedImageCache::evictLocked()
{
    while (!m_entries.empty()
           && (m_bytes > m_maxBytes || static_cast<int>(m_entries.size()) > m_maxCount)) {
        m_bytes -= m_entries.back().image.sizeInBytes();
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}
