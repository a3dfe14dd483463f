/*
 * Checks that pictures fetched over HTTP are decoded at the requested size, kept in memory and on
 * disk, and always end with an answer, even after an error or a cancel. The tests build an id from
 * a mode and an address, hand it to a provider, and wait in the event loop for the response's
 * finished signal. A local recording server plays the remote side and counts requests, which is
 * how a test tells a cached picture from a downloaded one. The decoded-image cache is shared by
 * the whole process, while a new temporary directory serves as the disk cache of a test.
 */
#include "decoded_image_cache.h"
#include "network_image_provider.h"
#include "recording_server.h"

#include <QBuffer>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using TestSupport::RecordingServer;

namespace {

// A 400 x 600 poster whose left half is red and right half blue, so a crop shows which part it
// kept.
QByteArray poster(const char *format = "PNG")
{
    // The colours meet at x = 200, exactly half the width, so a crop taken off centre would move
    // the border and the pixel checks would notice.
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 200; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    // The buffer writes straight into `bytes`, so the encoded picture is there as soon as save()
    // returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct Loaded
{
    QImage image;
    QString error;
};

Loaded load(NetworkImageProvider &provider, const QString &id, QSize size)
{
    // The caller owns the response here, so it is deleted when this helper returns. That suits
    // loads that ran to their end; the cancel tests use a QPointer instead because the response
    // deletes itself there.
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    // wait() runs the event loop until finished is emitted. This helper returns a value, so it
    // cannot use the QVERIFY macros, and a missing answer ends the whole test program.
    if (!finished.wait(10000))
        qFatal("no answer for %s", qPrintable(id));
    // textureFactory() gives a new object to its caller, hence the unique_ptr. A failed load may
    // have no factory, which becomes a null image next to the error text.
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return {texture ? texture->image() : QImage(), response->errorString()};
}

QString idOf(const QString &mode, const QUrl &address)
{
    // Percent-encoding turns the slashes of the address into %2F, so the slash after the mode is
    // the one separator left in the id.
    return mode + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(address.toString()));
}

} // namespace

class TestNetworkImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesAtTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("card: same shape") << QSize(240, 360) << true << QSize(240, 360);
        QTest::newRow("crop to a square keeps the centre")
            << QSize(240, 240) << true << QSize(240, 240);
        // Without a crop the whole poster must fit: the height allows 240/600 = 0.4, the width
        // 240/400 = 0.6. The smaller factor wins and gives 160 x 240.
        QTest::newRow("fit in a square") << QSize(240, 240) << false << QSize(160, 240);
        QTest::newRow("never enlarged") << QSize(800, 1200) << true << QSize(400, 600);
        // Covering 720 x 133 would need a factor of 1.8, but pictures are not enlarged. The width
        // therefore stays 400 and only the height is cropped, to 133.
        QTest::newRow("wide slide") << QSize(720, 133) << true << QSize(400, 133);
        // A zero height leaves that side free: 100/400 = 0.25, and 600 * 0.25 = 150.
        QTest::newRow("width only") << QSize(100, 0) << true << QSize(100, 150);
        QTest::newRow("no size: as it is") << QSize() << false << QSize(400, 600);
    }

    void decodesAtTheSizeAsked()
    {
        QFETCH(QSize, requested);
        QFETCH(bool, crop);
        QFETCH(QSize, decoded);
        const QImage image = NetworkImageProvider::decode(poster("JPEG"), requested, crop);
        QCOMPARE(image.size(), decoded);
        // Covering the square scales by 0.6 to 240 x 360, then 60 rows go at the top and at the
        // bottom. The full width remains, so x = 5 is still red and x = 234 blue. The thresholds
        // of 200 leave room for JPEG loss.
        if (requested == QSize(240, 240) && crop) {
            // The centre of the poster: both colours, split in the middle.
            QCOMPARE(QColor(image.pixel(5, 120)).red() > 200, true);
            QCOMPARE(QColor(image.pixel(234, 120)).blue() > 200, true);
        }
    }

    void notAPictureDecodesToNothing()
    {
        QVERIFY(NetworkImageProvider::decode("<html>404</html>", QSize(240, 360), true).isNull());
    }

    void loadsOnceThenServesFromTheCaches()
    {
        // The memory cache outlives a single test, so its limits are set explicitly; with smaller
        // ones the first image might be dropped and the repeat load would prove nothing.
        DecodedImageCache::instance().setLimits(DecodedImageCache::defaultMaxBytes,
                                                DecodedImageCache::defaultMaxCount);
        RecordingServer server;
        const QString path = QStringLiteral("images/a.png");
        server.answer(path,
                      {.body = poster(),
                       .status = 200,
                       .contentType = "image/png",
                       .headers = {{"Cache-Control", "max-age=3600"}}});
        const QUrl address = server.pageUrl(path);
        // Declared before the provider so that the directory is removed after the provider is
        // destroyed.
        QTemporaryDir diskCache;
        NetworkImageProvider provider(diskCache.path());

        const Loaded first = load(provider, idOf("crop", address), QSize(240, 360));
        QCOMPARE(first.error, QString());
        QCOMPARE(first.image.size(), QSize(240, 360));
        QCOMPARE(server.requestCount(path), 1);

        // Same address and size: the decoded image, without a request.
        const qint64 kept = DecodedImageCache::instance().bytes();
        QCOMPARE(load(provider, idOf("crop", address), QSize(240, 360)).image, first.image);
        QCOMPARE(server.requestCount(path), 1);

        // Another size: decoded again, from the disk cache.
        QCOMPARE(load(provider, idOf("fit", address), QSize(100, 100)).image.size(),
                 QSize(67, 100));
        // The height limits this fit: 400 * 100/600 = 66.7, rounded to 67. The request count still
        // stands at 1, so the bytes came from the disk.
        QCOMPARE(server.requestCount(path), 1);
        // The second size is stored beside the first instead of replacing it, so the total grows.
        QVERIFY(DecodedImageCache::instance().bytes() > kept);
    }

    void failuresEndInAnError_data()
    {
        QTest::addColumn<QString>("path");
        // The server is given no answer for this path, unlike the two below.
        QTest::newRow("missing") << QStringLiteral("images/missing.jpg");
        QTest::newRow("not a picture") << QStringLiteral("images/page.jpg");
        QTest::newRow("connection dropped") << QStringLiteral("images/dropped.jpg");
    }

    void failuresEndInAnError()
    {
        QFETCH(QString, path);
        RecordingServer server;
        server.answer(QStringLiteral("images/page.jpg"), "<html>Maintenance</html>");
        server.drop(QStringLiteral("images/dropped.jpg"));
        QTemporaryDir diskCache;
        NetworkImageProvider provider(diskCache.path());

        const Loaded loaded = load(provider, idOf("crop", server.pageUrl(path)), QSize(240, 360));
        QVERIFY(!loaded.error.isEmpty());
        QVERIFY(loaded.image.isNull());
    }

    void cancelledLoadStillEnds()
    {
        RecordingServer server;
        const QString path = QStringLiteral("images/slow.png");
        server.hold(path);
        QTemporaryDir diskCache;
        NetworkImageProvider provider(diskCache.path());
        // A QPointer follows the object without owning it and turns null once the response is
        // deleted.
        const QPointer<QQuickImageResponse> response(
            provider.requestImageResponse(idOf("crop", server.pageUrl(path)), QSize(240, 360)));
        QSignalSpy finished(response.data(), &QQuickImageResponse::finished);
        // Cancelling before the request arrived would test another case, so the test first waits
        // until the server holds it.
        QTRY_COMPARE(server.requestCount(path), 1);

        response->cancel();
        // The error is readable as soon as cancel() returns, while finished comes later through
        // the event loop; wait() counts only a signal emitted after it starts.
        QVERIFY(!response->errorString().isEmpty());
        QVERIFY(finished.wait());
        QCOMPARE(finished.count(), 1);
        // The loader has let go of it: it deletes itself.
        QTRY_VERIFY(response.isNull());
    }

    void cancelledLoadGoesWithItsLoader()
    {
        // The image loader's thread asks for a picture, cancels it as its window closes, and
        // stops before it hears of the end.
        RecordingServer server;
        const QString path = QStringLiteral("images/slow.png");
        server.hold(path);
        QTemporaryDir diskCache;
        NetworkImageProvider provider(diskCache.path());
        QThread loader;
        // Lives on the loader's thread and serves as the target that makes the lambda below run
        // there.
        QObject onLoader;
        onLoader.moveToThread(&loader);
        loader.start();
        QPointer<QQuickImageResponse> response;
        // The blocking call keeps this thread waiting until the lambda has returned, so its
        // references to local variables stay valid and `response` is set before it is read.
        QMetaObject::invokeMethod(
            &onLoader,
            [&] {
                response = provider.requestImageResponse(idOf("crop", server.pageUrl(path)),
                                                         QSize(240, 360));
                response->cancel();
            },
            Qt::BlockingQueuedConnection);
        loader.quit();
        // After the thread has stopped, its event loop can no longer deliver anything to the
        // response, so the object must already be gone or it would leak.
        QVERIFY(loader.wait(5000));
        QVERIFY(response.isNull());
    }
};

QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
