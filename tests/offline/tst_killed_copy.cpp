// An offline copy killed with SIGKILL at twenty random points (in the middle of a segment, between
// two, while its playlist is written) and started again each time ends whole: every file the same
// bytes as the store's, nothing half-written left in its folder, the playlist decoding to its end,
// and the copy counted available only when it is whole. A copy killed once goes on by itself at
// the next start, once its rental is confirmed, and is deleted when the rental has ended.

#include "download_manager.h"
#include "hls_quality_service.h"
#include "media_test_server.h"
#include "movie.h"
#include "preference_store.h"
#include "rental_download_service.h"
#include "unfinished_copies.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr qint64 movieId = 7;
constexpr auto copyFlag = "--copy";

Movie film()
{
    return Movie(movieId, "Coupé", "Film", {}, {}, {}, {}, {}, 1500.0, "Location", "film.m3u8", {},
                 {});
}

// The child: one copy into `dataDir` from `streamUrl`, a line "file" on standard output after
// each file of the copy is saved.
int copyOnce(const QString &dataDir, const QString &streamUrl)
{
    PreferenceStore store(dataDir + QStringLiteral("/preferences.json"));
    HlsQualityService qualities;
    RentalDownloadService rentals(store, qualities, dataDir);
    rentals.setStreamAddress([streamUrl](const QString &) { return streamUrl; });
    const Status copied = QCoro::waitFor(rentals.download(film(), 7, [](double) {
        std::fputs("file\n", stdout);
        std::fflush(stdout);
    }));
    if (!copied.ok())
        std::fprintf(stderr, "%s\n", qPrintable(copied.failure().message));
    return copied.ok() ? 0 : 1;
}

} // namespace

class TestKilledCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void endsWholeAfterTwentyKills();
    void goesOnAtTheNextStartWhileRented();

private:
    // Whether the copy's folder under `dataDir` holds exactly the store's files, byte for byte,
    // and its playlist.
    [[nodiscard]] QString differenceFromStore(const QString &dataDir) const;
    // Starts a copy into `dataDir`; kills it once it has saved `files` files and `delayMs` more
    // have passed, or lets it finish when `files` is negative. Answers whether it finished by
    // itself.
    bool runCopy(int files, int delayMs, const QString &dataDir);

    QTemporaryDir m_media;
    QTemporaryDir m_data;
    TestSupport::MediaTestServer m_server;
    QStringList m_segments;
};

void TestKilledCopy::initTestCase()
{
    // Forty segments of a second, in a stream without variants.
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(m_media.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  "testsrc2=size=320x180:rate=25:duration=40",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=440:sample_rate=48000:duration=40",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-g",
                  "25",
                  "-c:a",
                  "aac",
                  "-b:a",
                  "64k",
                  "-f",
                  "hls",
                  "-hls_time",
                  "1",
                  "-hls_playlist_type",
                  "vod",
                  "-hls_segment_filename",
                  "s%03d.ts",
                  "film.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(120000));
    QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    m_segments = QDir(m_media.path()).entryList({"s*.ts"}, QDir::Files, QDir::Name);
    QVERIFY(m_segments.size() >= 38);
    QVERIFY(m_server.listen());
    m_server.serveDirectory("/movies/film/", m_media.path());
}

bool TestKilledCopy::runCopy(int files, int delayMs, const QString &dataDir)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    int saved = 0;
    bool killing = false;
    connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        while (child.canReadLine())
            saved += child.readLine().startsWith("file") ? 1 : 0;
        if (files >= 0 && saved >= files && !killing) {
            killing = true;
            QTimer::singleShot(delayMs, &child, [&child] { child.kill(); });
        }
    });
    child.start(QCoreApplication::applicationFilePath(),
                {copyFlag, dataDir, m_server.url("/movies/film/film.m3u8")});
    if (files == 0) {
        killing = true;
        QTimer::singleShot(delayMs, &child, [&child] { child.kill(); });
    }
    // The server answers from this thread: wait by running its events.
    if (!QTest::qWaitFor([&child] { return child.state() == QProcess::NotRunning; }, 60000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QString TestKilledCopy::differenceFromStore(const QString &dataDir) const
{
    const QDir copy(dataDir + QStringLiteral("/rentals/%1").arg(movieId));
    QStringList expected;
    for (int i = 0; i < m_segments.size(); ++i) {
        const QString name = QStringLiteral("seg_%1.ts").arg(i, 6, 10, QLatin1Char('0'));
        expected.append(name);
        QFile kept(copy.filePath(name));
        QFile source(m_media.filePath(m_segments[i]));
        if (!kept.open(QIODevice::ReadOnly) || !source.open(QIODevice::ReadOnly)
            || kept.readAll() != source.readAll())
            return name + QStringLiteral(" differs from ") + m_segments[i];
    }
    expected.append(QStringLiteral("playlist.m3u8"));
    expected.sort();
    const QStringList found = copy.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return found == expected ? QString() : QStringLiteral("files: ") + found.join(' ');
}

void TestKilledCopy::endsWholeAfterTwentyKills()
{
    // Twenty points in order along the copy, so that each run goes a little further.
    const unsigned seed = std::random_device {}();
    qInfo("seed %u", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> file(0, static_cast<int>(m_segments.size()));
    std::uniform_int_distribution<int> delay(0, 4);
    QList<int> points;
    for (int i = 0; i < 20; ++i)
        points.append(file(random));
    std::sort(points.begin(), points.end());

    // What the application would find at its next start: the preference file as the copy left it.
    const auto available = [this] {
        PreferenceStore store(m_data.filePath(QStringLiteral("preferences.json")));
        HlsQualityService qualities;
        return RentalDownloadService(store, qualities, m_data.path()).isAvailable(movieId);
    };
    for (const int point : points) {
        runCopy(point, delay(random), m_data.path());
        // The copy counts only once whole, whatever moment the kill came.
        if (available())
            QVERIFY2(differenceFromStore(m_data.path()).isEmpty(),
                     qPrintable(differenceFromStore(m_data.path())));
    }

    QVERIFY(runCopy(-1, 0, m_data.path()));
    QVERIFY(available());
    QVERIFY2(differenceFromStore(m_data.path()).isEmpty(),
             qPrintable(differenceFromStore(m_data.path())));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i",
                  m_data.filePath(QStringLiteral("rentals/%1/playlist.m3u8").arg(movieId)), "-f",
                  "null", "-"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    const QByteArray errors = ffmpeg.readAllStandardError();
    QVERIFY2(ffmpeg.exitCode() == 0 && errors.isEmpty(), errors.constData());
}

void TestKilledCopy::goesOnAtTheNextStartWhileRented()
{
    QTemporaryDir rentedDir;
    QTemporaryDir endedDir;
    QVERIFY(!runCopy(6, 0, rentedDir.path()));
    QVERIFY(!runCopy(3, 0, endedDir.path()));

    // The next start, over what the killed process left: its preferences and its folder.
    struct NextStart
    {
        explicit NextStart(const QString &dataDir, const QString &streamUrl)
            : store(dataDir + QStringLiteral("/preferences.json"))
            , rentals(store, qualities, dataDir)
        {
            rentals.setStreamAddress([streamUrl](const QString &) { return streamUrl; });
        }

        PreferenceStore store;
        HlsQualityService qualities;
        RentalDownloadService rentals;
        DownloadManager downloads {rentals};
    };
    const QString streamUrl = m_server.url("/movies/film/film.m3u8");
    Result<QList<Movie>> answer = Failure {QStringLiteral("hors ligne")};
    QList<qint64> asked;
    const auto rentedMovies = [&](qint64 accountId) -> QCoro::Task<Result<QList<Movie>>> {
        asked.append(accountId);
        co_return answer;
    };

    NextStart next(rentedDir.path(), streamUrl);
    const QString dir = rentedDir.filePath(QStringLiteral("rentals/%1").arg(movieId));
    const QStringList left = QDir(dir).entryList({"seg_*.ts"}, QDir::Files, QDir::Name);
    QVERIFY(!left.isEmpty() && left.size() < m_segments.size());
    UnfinishedCopies unfinished(next.rentals, next.downloads, rentedMovies);
    QSignalSpy passes(&unfinished, &UnfinishedCopies::passEnded);

    // Nobody signed in, or an account with no copy of its own: the service is not even asked.
    unfinished.resumeFor(std::nullopt);
    unfinished.resumeFor(8);
    QCOMPARE(passes.size(), 1);
    QVERIFY(asked.isEmpty());
    // The service does not answer: the copy stays as it is, and the next sign-in asks again.
    unfinished.resumeFor(7);
    QCOMPARE(passes.size(), 2);
    QCOMPARE(asked, QList<qint64> {7});
    QVERIFY(!next.downloads.job(movieId));
    QCOMPARE(QDir(dir).entryList({"seg_*.ts"}, QDir::Files, QDir::Name), left);

    answer = QList<Movie> {film()};
    m_server.clearLog();
    unfinished.resumeFor(std::nullopt);
    unfinished.resumeFor(7);
    // The details screen finds the copy running, as one the viewer started.
    QVERIFY(next.downloads.job(movieId));
    QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 3, 60000);
    QCOMPARE(next.downloads.job(movieId)->status(), RentalDownload::State::Completed);
    QVERIFY(next.rentals.isAvailable(movieId));
    QVERIFY2(differenceFromStore(rentedDir.path()).isEmpty(),
             qPrintable(differenceFromStore(rentedDir.path())));
    // Only what was missing was fetched.
    const QStringList fetched = m_server.requests();
    for (const QString &kept : left) {
        const QString source = m_segments.at(kept.mid(4, 6).toInt());
        QVERIFY2(!fetched.contains(QStringLiteral("/movies/film/") + source), qPrintable(source));
    }
    // Once per run: signing in again asks nothing more.
    unfinished.resumeFor(std::nullopt);
    unfinished.resumeFor(7);
    QCOMPARE(asked.size(), 2);

    // A rental that has ended takes its unfinished copy with it.
    NextStart ended(endedDir.path(), streamUrl);
    UnfinishedCopies endedCopies(ended.rentals, ended.downloads, rentedMovies);
    QSignalSpy endedPasses(&endedCopies, &UnfinishedCopies::passEnded);
    answer = QList<Movie>();
    endedCopies.resumeFor(7);
    QTRY_COMPARE(endedPasses.size(), 1);
    QVERIFY(!QFileInfo::exists(endedDir.filePath(QStringLiteral("rentals/%1").arg(movieId))));
    QVERIFY(ended.rentals.unfinishedCopies().isEmpty());
    QVERIFY(!ended.store.readText(RentalDownloadService::filmKey(movieId)).value());
}

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], copyFlag) == 0) {
        QCoreApplication app(argc, argv);
        return copyOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestKilledCopy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killed_copy.moc"
