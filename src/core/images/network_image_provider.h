#pragma once

#include "transfer_limits.h"

#include <QByteArray>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QThread>

class ImageFetcher;

// Posters and pictures of the media store for Image items, at
// "image://network/<crop|fit>/<percent-encoded address>" with the item's sourceSize.
//
// Downloads go through a disk cache on a thread of their own; each picture is decoded off the GUI
// thread at the size asked for (cropped to fill it, or fitted inside it, never enlarged) and the
// decoded image is kept in DecodedImageCache under its address and that size. A picture that
// cannot be loaded or decoded, or that is longer or slower than `limits` allow, ends in an error,
// which the NetworkImage widget shows as its fallback.
class NetworkImageProvider : public QQuickAsyncImageProvider
{
public:
    static inline const QString name = QStringLiteral("network");

    explicit NetworkImageProvider(const QString &diskCacheDir,
                                  TransferLimits limits = TransferLimits::picture());
    ~NetworkImageProvider() override;
    NetworkImageProvider(const NetworkImageProvider &) = delete;
    NetworkImageProvider &operator=(const NetworkImageProvider &) = delete;

    [[nodiscard]] static QString defaultDiskCacheDir();

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;

    // Decodes at `requested` (a zero or negative side leaves that side free): `crop` scales the
    // picture to cover that size and keeps its centre; otherwise it fits inside. A picture smaller
    // than asked keeps its own size. A null image when the bytes are not a picture.
    [[nodiscard]] static QImage decode(const QByteArray &bytes, const QSize &requested, bool crop);

private:
    QThread m_thread;
    ImageFetcher *m_fetcher = nullptr;
};
