/*
 * Serves pictures to Qt Quick asynchronously, with the network on one thread and decoding on the
 * image loader's. A request is first looked up among the decoded images; on a miss a response
 * queues a fetch to the fetcher, whose result signal comes back to the loader's thread, where the
 * bytes are decoded to the requested size and cached. The fetcher's table of transfers is touched
 * only on its own thread, which is why calls to it are queued rather than made directly.
 */
#include "network_image_provider.h"

#include "app_folders.h"
#include "decoded_image_cache.h"
#include "transfer_limits.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

// Downloads pictures on the provider's thread. Several responses asking for one address share one
// transfer, which is aborted once none of them wants it any more (a row scrolled past quickly).
class ImageFetcher : public QObject
{
    Q_OBJECT

public:
    ImageFetcher(QString diskCacheDir, TransferLimits limits)
        : m_diskCacheDir(std::move(diskCacheDir))
        , m_limits(limits)
    { }

    void fetch(const QString &address)
    {
        if (auto transfer = m_transfers.find(address); transfer != m_transfers.end()) {
            // Each joining response adds one to the count and each release takes one away: with
            // three waiting, two releases leave the transfer running and the third aborts it.
            ++transfer->interest;
            return;
        }
        QNetworkRequest request {QUrl(address)};
        // A copy on disk is used even when it may be stale; the network is asked only when there
        // is none.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(timeout).count()));
        QNetworkReply *reply = manager().get(request);
        // A child of the reply: it goes with it.
        const auto *guard = new TransferGuard(reply, m_limits);
        m_transfers.insert(address, Transfer {reply, 1});
        connect(reply, &QNetworkReply::finished, this, [this, reply, guard, address] {
            // Deletion waits for the event loop, so the reply and its guard can still be read
            // below.
            reply->deleteLater();
            // Removed before the result is announced, so a later fetch of this address starts a
            // new transfer instead of joining a finished one.
            m_transfers.remove(address);
            // Asked before the reply's own error, so the guard's message is the one reported.
            if (guard->failure()) {
                // A picture past its limit that came whole before it was refused is in the disk
                // cache already: it goes too.
                m_manager->cache()->remove(reply->url());
                Q_EMIT fetched(address, QByteArray(), guard->failure()->message);
            } else if (reply->error() == QNetworkReply::NoError)
                Q_EMIT fetched(address, reply->readAll(), QString());
            else
                Q_EMIT fetched(address, QByteArray(), reply->errorString());
        });
    }

    void release(const QString &address)
    {
        const auto transfer = m_transfers.find(address);
        // The transfer may have finished before this queued call ran, in which case there is
        // nothing left to release.
        if (transfer == m_transfers.end() || --transfer->interest > 0)
            return;
        QNetworkReply *reply = transfer->reply;
        m_transfers.erase(transfer);
        // abort() emits finished at once; still connected, the handler would report a failure for
        // a picture nobody wants. With the handler cut off, the reply has to be deleted here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

Q_SIGNALS:
    // Goes to every waiting response, whatever its address. An empty error means success.
    void fetched(const QString &address, const QByteArray &bytes, const QString &error);

private:
    static constexpr std::chrono::seconds timeout {30};

    struct Transfer
    {
        QNetworkReply *reply = nullptr;
        int interest = 0;
    };

    // Made on first use, so that it lives on this object's thread.
    QNetworkAccessManager &manager()
    {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            auto *cache = new QNetworkDiskCache(m_manager);
            cache->setCacheDirectory(m_diskCacheDir);
            m_manager->setCache(cache);
        }
        return *m_manager;
    }

    QString m_diskCacheDir;
    TransferLimits m_limits;
    QNetworkAccessManager *m_manager = nullptr;
    QHash<QString, Transfer> m_transfers;
};

namespace {

// One picture for the image loader. Lives on the loader's thread, where it also decodes.
class PictureResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    // Already decoded.
    explicit PictureResponse(QImage image)
        : m_image(std::move(image))
    {
        finishLater();
    }

    PictureResponse(ImageFetcher *fetcher, QString address, QSize size, bool crop, QString key)
        : m_fetcher(fetcher)
        , m_address(std::move(address))
        , m_size(size)
        , m_crop(crop)
        , m_key(std::move(key))
    {
        // Connected before the fetch is queued, so the result cannot be missed. The response lives
        // on another thread than the fetcher, so the signal arrives there as a queued call.
        connect(fetcher, &ImageFetcher::fetched, this, &PictureResponse::onFetched);
        QMetaObject::invokeMethod(
            fetcher, [fetcher, address = m_address] { fetcher->fetch(address); },
            Qt::QueuedConnection);
    }

    [[nodiscard]] QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    [[nodiscard]] QString errorString() const override { return m_error; }

    void cancel() override
    {
        if (m_done)
            return;
        if (m_fetcher) {
            m_fetcher->disconnect(this);
            // Queued to the same object as the fetch was, and so handled after it.
            QMetaObject::invokeMethod(
                m_fetcher,
                [fetcher = m_fetcher, address = m_address] { fetcher->release(address); },
                Qt::QueuedConnection);
        }
        m_error = QStringLiteral("cancelled");
        finishLater();
        // The loader lets go of a response it cancels and deletes it once it hears of the end;
        // a loader that stops with its window never hears of it. The loader's thread deletes it
        // then, on its way out.
        deleteLater();
    }

private:
    void onFetched(const QString &address, const QByteArray &bytes, const QString &error)
    {
        // Results for other addresses arrive here too, and one already on its way when the
        // response was cancelled can still come.
        if (address != m_address || m_done)
            return;
        m_fetcher->disconnect(this);
        if (error.isEmpty()) {
            // Several responses may share one transfer, but each decodes for its own size and
            // mode. Bytes that give no picture are reported and never cached.
            m_image = NetworkImageProvider::decode(bytes, m_size, m_crop);
            if (m_image.isNull())
                m_error = QStringLiteral("not a picture: ") + m_address;
            else
                DecodedImageCache::instance().insert(m_key, m_image);
        } else {
            m_error = error;
        }
        m_done = true;
        // Emitted directly, unlike in finishLater(): this runs from a queued call, after the
        // loader has received the response.
        Q_EMIT finished();
    }

    // The image loader must not hear of the end before it has the response in hand.
    void finishLater()
    {
        m_done = true;
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

    // Becomes null once the fetcher is deleted at the end of its thread, so cancel() can tell that
    // there is nothing to release.
    QPointer<ImageFetcher> m_fetcher;
    QString m_address;
    QSize m_size;
    bool m_crop = false;
    QString m_key;
    QImage m_image;
    QString m_error;
    // Set once the outcome is settled, so that a response is finished a single time, by result or
    // by cancellation.
    bool m_done = false;
};

} // namespace

NetworkImageProvider::NetworkImageProvider(const QString &diskCacheDir, TransferLimits limits)
    : m_fetcher(new ImageFetcher(diskCacheDir, limits))
{
    m_thread.setObjectName(QStringLiteral("network images"));
    m_fetcher->moveToThread(&m_thread);
    // The fetcher has no parent, since an object with one cannot change threads; the end of its
    // thread is what deletes it, along with its network manager.
    QObject::connect(&m_thread, &QThread::finished, m_fetcher, &QObject::deleteLater);
    m_thread.start();
}

NetworkImageProvider::~NetworkImageProvider()
{
    // A QThread must not be destroyed while running, so the destructor blocks until the event loop
    // has ended.
    m_thread.quit();
    m_thread.wait();
}

QString NetworkImageProvider::defaultDiskCacheDir()
{
    return AppFolders::cache() + QStringLiteral("/images");
}

QQuickImageResponse *NetworkImageProvider::requestImageResponse(const QString &id,
                                                                const QSize &requestedSize)
{
    // The id is a mode, a slash and the percent-encoded address: "crop/a%2Fb.jpg" at 200x300 gives
    // the address "a/b.jpg" and the key "crop|200x300|a/b.jpg". The address is filled in last, so
    // percent signs in it are not taken for placeholders.
    const QString mode = id.section(QLatin1Char('/'), 0, 0);
    const QString address = QUrl::fromPercentEncoding(id.section(QLatin1Char('/'), 1).toUtf8());
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(mode)
                            .arg(requestedSize.width())
                            .arg(requestedSize.height())
                            .arg(address);
    if (auto image = DecodedImageCache::instance().find(key))
        return new PictureResponse(*std::move(image));
    return new PictureResponse(m_fetcher, address, requestedSize, mode == QLatin1String("crop"),
                               key);
}

// Scales while reading, so a large picture need not be held in full where its format supports
// that. When the size cannot be told beforehand, the picture is read as it is; data that cannot be
// read gives a null image.
QImage NetworkImageProvider::decode(const QByteArray &bytes, const QSize &requested, bool crop)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        const qreal widthFactor
            = requested.width() > 0 ? qreal(requested.width()) / full.width() : 0;
        const qreal heightFactor
            = requested.height() > 0 ? qreal(requested.height()) / full.height() : 0;
        qreal factor = 1;
        // For 1000x500 asked at 200x200 the factors are 0.2 and 0.4: cropping takes 0.4 (400x200,
        // covering the box), fitting takes 0.2 (200x100, inside it). With one side requested, its
        // factor decides alone; with neither, the size stays.
        if (widthFactor > 0 && heightFactor > 0)
            factor
                = crop ? std::max(widthFactor, heightFactor) : std::min(widthFactor, heightFactor);
        else if (widthFactor > 0 || heightFactor > 0)
            factor = std::max(widthFactor, heightFactor);
        // Pictures are never enlarged. The floor of one pixel below keeps a very thin picture from
        // rounding to an empty size.
        factor = std::min<qreal>(factor, 1);
        const QSize scaled(std::max(1, qRound(full.width() * factor)),
                           std::max(1, qRound(full.height() * factor)));
        reader.setScaledSize(scaled);
        if (crop && requested.width() > 0 && requested.height() > 0) {
            // Keeps the middle: 400x200 cropped to 200x200 starts at x = 100, y = 0. A picture
            // smaller than the box is kept whole.
            const QSize kept = scaled.boundedTo(requested);
            reader.setScaledClipRect(QRect(
                QPoint((scaled.width() - kept.width()) / 2, (scaled.height() - kept.height()) / 2),
                kept));
        }
    }
    return reader.read();
}

#include "network_image_provider.moc"
