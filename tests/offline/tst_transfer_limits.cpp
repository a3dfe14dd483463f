// A server cannot make the client read without end: every kind of transfer has a most it takes,
// checked on the length the server announces and on the bytes as they come, and a time it may
// take in all, whatever trickle of bytes keeps it alive. A refused transfer leaves nothing on disk.

#include "api_client.h"
#include "media_client.h"
#include "network_image_provider.h"
#include "preference_store.h"
#include "prefs_service.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Answers every request with status 200, `announced` as its length (none when negative: the body
// then ends with the connection), `sent` bytes of body, and then, when `trickle`, one more byte
// every 50 ms for as long as the client listens.
class LyingServer : public QObject
{
public:
    LyingServer(qint64 announced, qint64 sent, bool trickle)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [=, this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [=] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->disconnect();
                    answer(socket, announced, sent, trickle);
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    [[nodiscard]] QUrl url(const QString &name) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name));
    }

private:
    static void answer(QTcpSocket *socket, qint64 announced, qint64 sent, bool trickle)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        head += announced >= 0 ? "Content-Length: " + QByteArray::number(announced) + "\r\n"
                               : QByteArray("Connection: close\r\n");
        socket->write(head + "\r\n");
        socket->write(QByteArray(sent, 'x'));
        if (trickle) {
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(50);
        } else if (announced < 0) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
};

enum class Kind { Api, Playlist, Picture, Segment };

// The failure of one transfer of `kind` from `server` under `limits`; empty when it succeeded.
QString transfer(Kind kind, const LyingServer &server, TransferLimits limits, const QString &dir)
{
    switch (kind) {
    case Kind::Api: {
        // The preferences are kept apart from the folder that must stay empty.
        QTemporaryDir prefsDir;
        PreferenceStore store(prefsDir.filePath(QStringLiteral("prefs.json")));
        PrefsService prefs(store);
        ApiClient client(prefs, server.url(QString()));
        client.setLimits(limits);
        const auto answer = QCoro::waitFor(client.get(QStringLiteral("getAllMovies")));
        return answer.ok() ? QString() : answer.failure().message;
    }
    case Kind::Playlist: {
        MediaClient client;
        client.setTextLimits(limits);
        const auto text = QCoro::waitFor(client.getText(server.url(QStringLiteral("index.m3u8"))));
        return text.ok() ? QString() : text.failure().message;
    }
    case Kind::Segment: {
        MediaClient client;
        client.setFileLimits(limits);
        const auto saved = QCoro::waitFor(client.downloadToFile(
            server.url(QStringLiteral("seg-1.ts")), dir + QStringLiteral("/seg-1.ts")));
        return saved.ok() ? QString() : saved.failure().message;
    }
    case Kind::Picture: {
        NetworkImageProvider provider(dir + QStringLiteral("/images"), limits);
        const QString address = server.url(QStringLiteral("affiche.jpg")).toString();
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            QStringLiteral("crop/") + QString::fromLatin1(QUrl::toPercentEncoding(address)),
            QSize(240, 360)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        if (!finished.wait(60000))
            return QStringLiteral("no answer");
        return response->errorString();
    }
    }
    return {};
}

// The files under `dir`, at any depth.
QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(TransferLimits)

class TestTransferLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedAndNothingLeft_data();
    void refusedAndNothingLeft();
};

void TestTransferLimits::refusedAndNothingLeft_data()
{
    QTest::addColumn<Kind>("kind");
    // The limits the client runs with.
    QTest::addColumn<TransferLimits>("limits");
    // The length in the answer's headers; negative: none.
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<bool>("trickle");
    // How the failure starts.
    QTest::addColumn<QString>("failure");

    const QString tooLong = QStringLiteral("Réponse plus longue que prévu (%1 octets au plus)");
    const QString late = QStringLiteral("Délai dépassé");
    const qint64 small = 64 * 1024;
    const TransferLimits lowered {small, 2min};
    const TransferLimits hurried {small, 300ms};

    // Each kind's own cap, announced one byte past: refused on the headers alone.
    const struct
    {
        const char *name;
        Kind kind;
        TransferLimits limits;
    } kinds[] = {{"api", Kind::Api, TransferLimits::api()},
                 {"playlist", Kind::Playlist, TransferLimits::playlist()},
                 {"picture", Kind::Picture, TransferLimits::picture()},
                 {"segment", Kind::Segment, TransferLimits::segment()}};
    for (const auto &k : kinds) {
        QTest::addRow("%s, announced past %lld", k.name, k.limits.maxBytes)
            << k.kind << k.limits << k.limits.maxBytes + 1 << qint64(0) << false
            << tooLong.arg(k.limits.maxBytes);
        QTest::addRow("%s, more sent than its cap, unannounced", k.name)
            << k.kind << lowered << qint64(-1) << small + 1 << false << tooLong.arg(small);
        QTest::addRow("%s, a byte now and then past its deadline", k.name)
            << k.kind << hurried << qint64(1000) << qint64(10) << true << late;
    }
    QTest::newRow("segment, 500 GB announced")
        << Kind::Segment << TransferLimits::segment() << qint64(500) * 1000 * 1000 * 1000
        << qint64(10) << false << tooLong.arg(TransferLimits::segmentBytes);
    // Within a cap no disk reaches: the free space refuses it.
    QTest::newRow("segment, more than the disk holds")
        << Kind::Segment << TransferLimits {qint64(1) << 60, 10min} << (qint64(1) << 50)
        << qint64(10) << false << QStringLiteral("Espace disque insuffisant");
}

void TestTransferLimits::refusedAndNothingLeft()
{
    QFETCH(Kind, kind);
    QFETCH(TransferLimits, limits);
    QFETCH(qint64, announced);
    QFETCH(qint64, sent);
    QFETCH(bool, trickle);
    QFETCH(QString, failure);

    LyingServer server(announced, sent, trickle);
    QTemporaryDir dir;
    const QString message = transfer(kind, server, limits, dir.path());

    QVERIFY2(message.startsWith(failure), qPrintable(message));
    QCOMPARE(filesUnder(dir.path()), QStringList());
}

QTEST_MAIN(TestTransferLimits)
#include "tst_transfer_limits.moc"
