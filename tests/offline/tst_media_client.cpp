// A media file is saved whole or not at all: the body's length as the store announced it, or a
// bounded length when it announced none.

#include "media_client.h"
#include "media_test_server.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Serves one generated file from a local test server, downloads it with MediaClient under a
// 4096-byte limit, and checks what is left on disk. Each data row gives a body size, a server
// fault and the start of the expected failure message; an empty message selects the success
// checks, any other the refusal checks.
class TestMediaClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesWholeBodiesOnly_data();
    void savesWholeBodiesOnly();
};

void TestMediaClient::savesWholeBodiesOnly_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("size");
    // Empty when the file is saved.
    QTest::addColumn<QString>("failure");

    QTest::newRow("announced") << "" << 4000 << "";
    QTest::newRow("unannounced, at the limit") << "unannounced" << 4096 << "";
    QTest::newRow("unannounced, past the limit")
        << "unannounced" << 4097 << "Réponse plus longue que prévu (4096 octets au plus)";
}

void TestMediaClient::savesWholeBodiesOnly()
{
    QFETCH(QString, fault);
    QFETCH(int, size);
    QFETCH(QString, failure);
    TestSupport::MediaTestServer server;
    QVERIFY(server.listen());
    QByteArray body(size, '\0');
    // The value wraps at 256: byte 37 is 259, stored as 3. The pattern repeats only every 256
    // bytes, so a shift of a few bytes shows in the final comparison.
    for (int i = 0; i < size; ++i)
        body[i] = static_cast<char>(i * 7);
    server.setFile("/seg.ts", body);
    if (fault == "unannounced")
        server.unannouncedOnce("/seg.ts");
    QTemporaryDir dir;
    const QString target = dir.filePath("seg.ts");

    MediaClient client;
    client.setFileLimits({4096, std::chrono::minutes(10)});
    const Result<MediaClient::Saved> saved
        = QCoro::waitFor(client.downloadToFile(server.url("/seg.ts"), target));

    // Checked before the outcomes part, because neither a saved file nor a refused one may leave
    // its partial file behind.
    QVERIFY(!QFile::exists(target + ".part"));
    if (!failure.isEmpty()) {
        QVERIFY(!saved.ok());
        QVERIFY2(saved.failure().message.startsWith(failure), qPrintable(saved.failure().message));
        QVERIFY(!QFile::exists(target));
        return;
    }
    QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.failure().message));
    QCOMPARE(saved.value().bytes, size);
    QVERIFY(saved.value().waited > std::chrono::nanoseconds::zero());
    // The wait is part of the whole duration, so it can equal it but not exceed it.
    QVERIFY(saved.value().took >= saved.value().waited);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
}

QTEST_GUILESS_MAIN(TestMediaClient)
#include "tst_media_client.moc"
