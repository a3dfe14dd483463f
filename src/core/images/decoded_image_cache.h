#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>

// Decoded posters and pictures, bounded both by bytes and by count; beyond either limit the
// least recently used images go and are decoded again when next shown. Image loads run off the
// GUI thread, so every operation locks.
class DecodedImageCache
{
public:
    static constexpr qint64 defaultMaxBytes = 52'428'800;
    static constexpr int defaultMaxCount = 30;

    DecodedImageCache() = default;
    DecodedImageCache(const DecodedImageCache &) = delete;
    DecodedImageCache &operator=(const DecodedImageCache &) = delete;

    // The one cache of the process, which start-up caps.
    static DecodedImageCache &instance();

    void setLimits(qint64 maxBytes, int maxCount);
    [[nodiscard]] qint64 maxBytes() const;
    [[nodiscard]] int maxCount() const;

    // A hit makes the image the most recently used.
    [[nodiscard]] std::optional<QImage> find(const QString &key);
    void insert(const QString &key, const QImage &image);

    [[nodiscard]] qint64 bytes() const;
    [[nodiscard]] int count() const;

private:
    struct Entry
    {
        QString key;
        QImage image;
    };
    void evictLocked();

    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
    qint64 m_maxBytes = defaultMaxBytes;
    int m_maxCount = defaultMaxCount;
};
