/*
 * Runs copies of a three-segment film from a test server and follows the job through completion,
 * failure, cancellation and the end of its context. The server hands out a master playlist, which
 * leads to a variant playlist and from there to the segments. A test that needs a fault arms it on
 * the server before the copy starts. What came of it is read from the job and its signals, from
 * the rentals service and from the files in the film's directory.
 */
#include "media_test_server.h"
#include "test_support.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 movieId = 7;
const Movie film(movieId, "Yeelen", "Film", {}, {}, {}, {}, {}, 1000.0, "Location", "yeelen.m3u8",
                 {}, {});

using State = RentalDownload::State;

} // namespace

class TestDownloadManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and cleanup() after it, so armed faults and
    // saved segments do not pass from one test to the next.
    void init();
    void cleanup();

    void runsToCompletionOncePerFilm();
    void failureKeepsItsErrorAndARetryReusesTheJob();
    void cancelEndsAtOnceAndKeepsWhatWasSaved();
    void shutdownStopsRunningCopies();

private:
    [[nodiscard]] DownloadManager &downloads() { return *m_context->context().downloads(); }
    // The 7 is movieId written out: the two change together.
    [[nodiscard]] QString dir() const { return m_context->path("data/rentals/7"); }
    // Starts the copy and waits until the second segment's transfer hangs half-way.
    RentalDownload *startAndHang();

    std::unique_ptr<TestSupport::MediaTestServer> m_server;
    std::unique_ptr<TestSupport::TestContext> m_context;
};

void TestDownloadManager::init()
{
    m_server = std::make_unique<TestSupport::MediaTestServer>();
    QVERIFY(m_server->listen());
    m_server->setFile(
        "/movies/yeelen/yeelen.m3u8",
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=854x480\nv/index.m3u8\n");
    m_server->setFile("/movies/yeelen/v/index.m3u8",
                      "#EXTM3U\n#EXTINF:2.0,\na.ts\n#EXTINF:2.0,\nb.ts\n#EXTINF:2.0,\nc.ts\n"
                      "#EXT-X-ENDLIST\n");
    for (const char *name : {"a", "b", "c"})
        m_server->setFile(QStringLiteral("/movies/yeelen/v/%1.ts").arg(name),
                          QByteArray(5000, *name));

    m_context = std::make_unique<TestSupport::TestContext>();
    // chopped(5) takes off ".m3u8", so "yeelen.m3u8" is asked for at "/movies/yeelen/yeelen.m3u8".
    // The callback keeps a bare pointer to the server, which must outlive the context.
    m_context->context().rentals().setStreamAddress([server = m_server.get()](const QString &name) {
        return server->url("/movies/" + name.chopped(5) + "/" + name);
    });
}

void TestDownloadManager::cleanup()
{
    // The context goes first, as its address callback points to the server. After the shutdown
    // test it is null already and this does nothing.
    m_context.reset();
    m_server.reset();
}

RentalDownload *TestDownloadManager::startAndHang()
{
    // Armed before the start, or b.ts could come through whole. It is the second segment, hence
    // seg_000001, and 1000 of its 5000 bytes arrive. A timeout gives null, so callers check the
    // job before using it.
    m_server->stallOnce("/movies/yeelen/v/b.ts", 1000);
    RentalDownload *job = downloads().start(film, 7);
    if (!QTest::qWaitFor([&] { return QFileInfo(dir() + "/seg_000001.ts.part").size() == 1000; },
                         TestSupport::eventTimeoutMs))
        return nullptr;
    return job;
}

void TestDownloadManager::runsToCompletionOncePerFilm()
{
    QVERIFY(!downloads().job(movieId));
    QSignalSpy added(&downloads(), &DownloadManager::jobAdded);

    RentalDownload *job = downloads().start(film, 7);
    QVERIFY(job);
    QCOMPARE(downloads().job(movieId), job);
    QCOMPARE(added.count(), 1);
    QCOMPARE(job->status(), State::Preparing);
    QList<State> states;
    // Connected once start() has returned, so the list holds the changes after Preparing and not
    // Preparing itself.
    connect(job, &RentalDownload::statusChanged, this, [&] { states.append(job->status()); });

    // While it runs, starting again answers the same copy instead of a second one.
    QCOMPARE(downloads().start(film, 7), job);
    QCOMPARE(added.count(), 1);

    QTRY_COMPARE(job->status(), State::Completed);
    QCOMPARE(states, (QList<State> {State::Downloading, State::Completed}));
    QCOMPARE(job->progress(), 1.0);
    // Three segments of 2 s at the variant's 800000 bits per second: 6 * 800000 / 8 = 600000
    // bytes. The film's own 1000.0 does not enter into it.
    QCOMPARE(job->estimatedBytes(), 600'000);
    QCOMPARE(job->estimatedSize(), QStringLiteral("600 ko"));
    QVERIFY(job->error().isEmpty());
    QVERIFY(m_context->context().rentals().isAvailable(movieId));
    QCOMPARE(m_server->requests().count("/movies/yeelen/v/a.ts"), 1);
}

void TestDownloadManager::failureKeepsItsErrorAndARetryReusesTheJob()
{
    m_server->dropOnce("/movies/yeelen/v/c.ts", 100);

    RentalDownload *job = downloads().start(film, 7);
    QTRY_COMPARE(job->status(), State::Failed);
    QVERIFY(!job->error().isEmpty());
    // Progress counts the segments that are whole, and the failed one is not among them.
    const QStringList whole = QDir(dir()).entryList({"seg_*.ts"}, QDir::Files);
    QVERIFY(!whole.contains("seg_000002.ts"));
    // With a and b whole this is 2 / 3. How many were whole when c failed is not fixed, so the
    // count comes from the disk.
    QCOMPARE(job->progress(), whole.size() / 3.0);
    QVERIFY(!m_context->context().rentals().getRental(movieId));

    // No events are processed between this call and the next two checks: the return to Preparing
    // and the cleared error have to happen inside start().
    QCOMPARE(downloads().start(film, 7), job);
    QCOMPARE(job->status(), State::Preparing);
    QVERIFY(job->error().isEmpty());
    QTRY_COMPARE(job->status(), State::Completed);
    QVERIFY(m_context->context().rentals().isAvailable(movieId));
}

void TestDownloadManager::cancelEndsAtOnceAndKeepsWhatWasSaved()
{
    RentalDownload *job = startAndHang();
    QVERIFY(job);
    QCOMPARE(job->status(), State::Downloading);

    // The segments fetched beside the hanging one may be whole already, or still on their way.
    const QStringList whole = QDir(dir()).entryList({"seg_*.ts"}, QDir::Files);
    QVERIFY(!whole.contains("seg_000001.ts"));
    downloads().cancel(movieId);
    QCOMPARE(job->status(), State::Cancelled);
    QVERIFY(job->error().isEmpty());
    // This listing has no name filter, unlike the one before the cancel, so a leftover
    // seg_000001.ts.part would make it fail.
    QCOMPARE(QDir(dir()).entryList(QDir::Files), whole);
    QVERIFY(!m_context->context().rentals().getRental(movieId));
}

void TestDownloadManager::shutdownStopsRunningCopies()
{
    RentalDownload *job = startAndHang();
    QVERIFY(job);
    QList<State> states;
    connect(job, &RentalDownload::statusChanged, this, [&] { states.append(job->status()); });

    // The application closes in the middle of a transfer: the copy ends, nothing is left
    // waiting on a reply that no longer exists.
    m_context.reset();
    // Only the list is read here, since the job may have gone with the context. It was connected
    // when the copy was already under way, which leaves the cancellation as its one entry.
    QCOMPARE(states, QList<State> {State::Cancelled});
}

QTEST_MAIN(TestDownloadManager)
#include "tst_download_manager.moc"
