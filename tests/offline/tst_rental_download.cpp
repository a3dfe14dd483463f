/*
 * Exercises the offline copying of a film against a local HTTP server, and the planning functions
 * behind it on plain playlist text. Qt Test calls init() before each test, which gives it a new
 * temporary folder, store, service and server. The copying tests first fill the server, then run
 * download(), which waits for the result, or start(), which hands back the running task. They
 * judge the outcome from the files in dir(), the server's request log and what the store and
 * service report. Several stop or break a first copy and run another over the same folder, so what
 * stays on disk between the two matters.
 */
#include "await_task.h"
#include "event_waits.h"
#include "hls_quality_service.h"
#include "media_test_server.h"
#include "movie.h"
#include "preference_store.h"
#include "rental_download_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Handed to the service as its clock, so the completion time it stores can be compared exactly.
const QDateTime completedAt = QDateTime::fromString("2024-03-01T10:00:00Z", Qt::ISODate);
constexpr qint64 movieId = 42;

// The name is repeated, so both the length and the bytes tell segments apart: ("480", 0) gives 4 ×
// 400 = 1600 bytes, ("480", 1) gives 4 × 401 = 1604.
QByteArray segmentBody(const QString &variant, int index)
{
    // Distinct sizes and contents, so a short or misplaced segment shows.
    return (variant + QString::number(index)).toUtf8().repeated(400 + index);
}

// Each segment is declared as 2 s long whatever its real size. The space estimates checked below
// follow from these durations: 3 segments make 6 s, 10 make 20 s.
QByteArray mediaPlaylist(const QString &variant, int segments)
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n";
    for (int i = 0; i < segments; ++i)
        text += "#EXTINF:2.000000,\n" + QStringLiteral("%1_%2.ts\n").arg(variant).arg(i).toUtf8();
    return text + "#EXT-X-ENDLIST\n";
}

// The stream name "film.m3u8" has to agree with the paths serveStream() fills, since the service's
// address callback derives the folder from it. The accented title also shows that text survives
// being stored.
Movie film()
{
    return Movie(movieId, "Tilaï", "Film", {}, {}, "Idrissa Ouedraogo", {}, "Drame", 1500.0,
                 "Location", "film.m3u8", {}, "tilai.jpg");
}

// A file that cannot be opened reads as empty, so a missing segment fails the comparison with its
// expected body instead of needing a check of its own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRentalDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every test function, and around every row of those
    // that have data, so no copy or log carries over from one to the next.
    void init();
    void cleanup();

    // Qt Test pairs a "_data" function with its test by name; renaming one without the other
    // leaves the test without its rows.
    void playlistFunctions_data();
    void playlistFunctions();
    void copiedPlaylists_data();
    void copiedPlaylists();
    void copiesTheSmallestVariantOverKeptAliveConnections();
    void secondAttemptFetchesOnlyWhatIsMissing();
    void partialFileOfAKilledRunIsNotASegment();
    void streamWithoutVariantsOrSegments();
    void refusesWhenTheDiskIsTooSmall();
    void aSilentStoreFailsTheCopyWhichResumesLater();

private:
    // A master playlist listing 1080, 480 and 720, each variant with `segments` segments of 2 s.
    void serveStream(int segments);
    // Returns without waiting, for tests that act during a copy. What `progress` points to must
    // outlive the task, because the callback keeps the bare pointer.
    QCoro::Task<Status> start(QList<double> *progress = nullptr,
                              RentalDownloadService::CopyControl control = {});
    // Runs a copy to its end. `planned` is written only if the service announces a size, so a
    // value set beforehand shows whether it did.
    Status download(QList<double> *progress = nullptr, qint64 *planned = nullptr);
    // The folder's name is movieId written out; changing that constant means changing this path
    // too.
    [[nodiscard]] QString dir() const { return m_data->filePath("rentals/42"); }
    [[nodiscard]] QStringList segmentRequests() const;

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<HlsQualityService> m_qualities;
    std::unique_ptr<RentalDownloadService> m_service;
    std::unique_ptr<TestSupport::MediaTestServer> m_server;
};

void TestRentalDownload::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<PreferenceStore>(m_data->filePath("preferences.json"));
    m_qualities = std::make_unique<HlsQualityService>();
    // The service works on the store and the quality service passed here, so both have to exist
    // first and go after it.
    m_service = std::make_unique<RentalDownloadService>(*m_store, *m_qualities, m_data->path(),
                                                        [] { return completedAt; });
    m_server = std::make_unique<TestSupport::MediaTestServer>();
    QVERIFY(m_server->listen());
    // The last five characters, ".m3u8", are cut to get the folder: "film.m3u8" becomes
    // "/movies/film/film.m3u8". The callback holds a bare pointer to the server, which must
    // therefore stay alive as long as the service may call it.
    m_service->setStreamAddress([server = m_server.get()](const QString &filename) {
        return server->url("/movies/" + filename.chopped(5) + "/" + filename);
    });
}

void TestRentalDownload::cleanup()
{
    // The service goes first, as it uses the objects reset after it, the server included through
    // the address callback. The temporary folder goes last, because destroying it deletes the
    // files the others work with.
    m_service.reset();
    m_qualities.reset();
    m_server.reset();
    m_store.reset();
    m_data.reset();
}

void TestRentalDownload::serveStream(int segments)
{
    // The smallest variant sits in the middle of the list, so code that simply took the first or
    // the last one listed would copy the wrong segments and be caught.
    m_server->setFile("/movies/film/film.m3u8",
                      "#EXTM3U\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080\n1080/index.m3u8\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=854x480\n480/index.m3u8\n"
                      "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720\n720/index.m3u8\n");
    for (const QString variant : {"1080", "720", "480"}) {
        m_server->setFile("/movies/film/" + variant + "/index.m3u8",
                          mediaPlaylist(variant, segments));
        for (int i = 0; i < segments; ++i) {
            m_server->setFile(QStringLiteral("/movies/film/%1/%1_%2.ts").arg(variant).arg(i),
                              segmentBody(variant, i));
        }
    }
}

QCoro::Task<Status> TestRentalDownload::start(QList<double> *progress,
                                              RentalDownloadService::CopyControl control)
{
    // The 7 is the account the copy is made for; secondAttemptFetchesOnlyWhatIsMissing() expects
    // it back from the store and from the rental.
    return m_service->download(
        film(), 7,
        [progress](double fraction) {
            if (progress)
                progress->append(fraction);
        },
        std::move(control));
}

Status TestRentalDownload::download(QList<double> *progress, qint64 *planned)
{
    RentalDownloadService::CopyControl control;
    if (planned)
        control.onPlanned = [planned](qint64 bytes) { *planned = bytes; };
    // Waiting here keeps `progress` and `planned` valid for the whole copy, since the caller's
    // frame cannot end before the task does.
    return TestSupport::awaitTask(start(progress, std::move(control)));
}

QStringList TestRentalDownload::segmentRequests() const
{
    // A filtered copy of the log, in its order, without the playlists. As transfers run side by
    // side, callers sort it or look for single paths unless one request is expected.
    QStringList segments = m_server->requests();
    segments.removeIf([](const QString &path) { return !path.endsWith(".ts"); });
    return segments;
}

void TestRentalDownload::playlistFunctions_data()
{
    QTest::addColumn<QString>("text");
    // "address > local name", in playlist order.
    QTest::addColumn<QStringList>("files");
    // The copy's playlist, or the reason it is refused.
    QTest::addColumn<QString>("local");

    const QString base = "http://media.test/movies/film/480/";
    // A relative address is appended to the base as it stands, so "/c.ts" becomes ".../480//c.ts"
    // and not a path from the host's root. Keys and segments are numbered separately, and only the
    // quoted URI of the key tag changes: its method and IV stay.
    QTest::newRow("a remote key and three segments, all local")
        << "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://keys.test/k\",IV=0x1\n#EXTINF:2.0,\n"
           "a.ts\n#EXTINF:2.0,\nhttps://cdn.test/b.ts\n#EXTINF:1.5,\n/c.ts\n#EXT-X-ENDLIST"
        << QStringList {"https://keys.test/k > key_000.key", base + "a.ts > seg_000000.ts",
                        "https://cdn.test/b.ts > seg_000001.ts", base + "/c.ts > seg_000002.ts"}
        << "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key_000.key\",IV=0x1\n#EXTINF:2.0,\n"
           "seg_000000.ts\n#EXTINF:2.0,\nseg_000001.ts\n#EXTINF:1.5,\nseg_000002.ts\n"
           "#EXT-X-ENDLIST\n";
    // The query "?v=2" stays in the address to fetch but not in the local name. A METHOD=NONE key
    // names no file, so its line passes unchanged. The text ends in a line break, and the empty
    // line after it gets one too, hence the doubled break at the end of the expected playlist.
    QTest::newRow("fMP4: the init section, segments keeping their extension")
        << "#EXTM3U\n#EXT-X-MAP:URI=\"init_0.mp4\"\n#EXTINF:2.0,\nseg_000.m4s\n"
           "#EXT-X-KEY:METHOD=NONE\n#EXTINF:2.0,\nseg_001.m4s?v=2\n"
        << QStringList {base + "init_0.mp4 > init_000.mp4", base + "seg_000.m4s > seg_000000.m4s",
                        base + "seg_001.m4s?v=2 > seg_000001.m4s"}
        << "#EXTM3U\n#EXT-X-MAP:URI=\"init_000.mp4\"\n#EXTINF:2.0,\nseg_000000.m4s\n"
           "#EXT-X-KEY:METHOD=NONE\n#EXTINF:2.0,\nseg_000001.m4s\n\n";
    // An extension such as ".Segment-Video" is not carried over to disk; the local name falls back
    // to ".ts".
    QTest::newRow("lines trimmed, carriage returns and blanks; an odd extension")
        << "#EXTM3U\r\n\r\n  a.Segment-Video  \r\n"
        << QStringList {base + "a.Segment-Video > seg_000000.ts"} << "#EXTM3U\n\nseg_000000.ts\n\n";
    QTest::newRow("no segment lines")
        << "#EXTM3U\n#EXT-X-ENDLIST" << QStringList {} << "#EXTM3U\n#EXT-X-ENDLIST\n";

    const QString refused = "Copie hors ligne impossible : ";
    // One refused address refuses the whole plan; no partial list of files comes back.
    QTest::newRow("a climbing address")
        << "#EXTINF:2.0,\n../../other/a.ts\n"
        << QStringList {} << refused + "adresse refusée « ../../other/a.ts »";
    QTest::newRow("a key that is no web address")
        << "#EXT-X-KEY:METHOD=AES-128,URI=\"skd://key\"\n#EXTINF:2.0,\na.ts\n"
        << QStringList {} << refused + "clé inaccessible « skd://key »";
    QTest::newRow("sample encryption")
        << "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n#EXTINF:2.0,\na.ts\n"
        << QStringList {} << refused + "chiffrement « SAMPLE-AES » non pris en charge";
    // There is no segment here: the key tag alone is enough for the refusal.
    QTest::newRow("a key format of a DRM")
        << "#EXT-X-KEY:METHOD=AES-128,URI=\"k\",KEYFORMAT=\"com.example.drm\"\n"
        << QStringList {} << refused + "clé « com.example.drm » non prise en charge";
    QTest::newRow("byte ranges") << "#EXTINF:2.0,\n#EXT-X-BYTERANGE:1000@0\nall.ts\n"
                                 << QStringList {} << refused + "segments par plages d'octets";
    QTest::newRow("a tag naming two files")
        << "#EXT-X-KEY:METHOD=AES-128,URI=\"k1\",IV=0x1,URI=\"https://elsewhere.test/k2\"\n"
        << QStringList {} << refused + "adresse ambiguë dans « #EXT-X-KEY »";
    // Same tag as the next row, but the malformed address is reported before the tag itself is
    // found unsupported. The two rows fix that order.
    QTest::newRow("an address without its closing quote")
        << "#EXT-X-PART:DURATION=1,URI=\"../../x\n"
        << QStringList {} << refused + "adresse ambiguë dans « #EXT-X-PART »";
    QTest::newRow("another tag naming a file")
        << "#EXT-X-PART:DURATION=1,URI=\"p.m4s\"\n"
        << QStringList {} << refused + "étiquette non prise en charge « #EXT-X-PART »";
}

void TestRentalDownload::playlistFunctions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    QFETCH(QString, local);
    const auto plan = RentalDownloadService::planCopy(text, "http://media.test/movies/film/480/");
    // `local` serves both outcomes. A row that should be refused but is planned still fails,
    // because its playlist would be compared with the refusal message, and the reverse holds too.
    if (!plan.ok()) {
        QCOMPARE(plan.failure().message, local);
        return;
    }
    QStringList planned;
    for (const auto &file : plan.value().files)
        planned.append(file.url + " > " + file.localName);
    QCOMPARE(planned, files);
    QCOMPARE(plan.value().playlist, local);
}

void TestRentalDownload::copiedPlaylists_data()
{
    QTest::addColumn<QString>("master");
    // "address > local name", the variant's own first.
    QTest::addColumn<QStringList>("playlists");
    // The master the copy keeps (empty: the variant's playlist is the one to play), or the reason
    // it is refused.
    QTest::addColumn<QString>("local");

    const QString base = "https://media.test/movies/film/";
    // The 360 variant names the groups "aac" and "st", so the "hi" sound is neither fetched nor
    // kept in the new master. Renditions are numbered from r1 in the order kept. The captions have
    // no address of their own: their line stays, but no file is planned. A rendition on another
    // https host is accepted.
    QTest::newRow("sound and subtitles of its own groups, captions in the picture")
        << "#EXTM3U\n"
           "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"fr\",DEFAULT=YES,URI=\"a/fr.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"hi\",NAME=\"fr\",URI=\"a/hi.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"st\",NAME=\"fr\",URI=\"https://cdn.test/"
           "s.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"fr\",INSTREAM-ID=\"CC1\"\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=900,RESOLUTION=1280x720,AUDIO=\"hi\"\nv720.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=500,RESOLUTION=640x360,AUDIO=\"aac\",SUBTITLES=\"st\","
           "CLOSED-CAPTIONS=\"cc\"\nv360.m3u8\n"
        << QStringList {base + "v360.m3u8 > main.m3u8", base + "a/fr.m3u8 > r1.m3u8",
                        "https://cdn.test/s.m3u8 > r2.m3u8"}
        << "#EXTM3U\n"
           "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"fr\",DEFAULT=YES,URI=\"r1.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"st\",NAME=\"fr\",URI=\"r2.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"fr\",INSTREAM-ID=\"CC1\"\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=500,RESOLUTION=640x360,AUDIO=\"aac\",SUBTITLES=\"st\","
           "CLOSED-CAPTIONS=\"cc\"\nmain.m3u8\n";
    // A rendition without an address adds no file, so no master is needed and the single playlist
    // is called playlist.m3u8 instead of main.m3u8.
    QTest::newRow("sound carried in the variant's segments: one playlist")
        << "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"fr\"\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360,AUDIO=\"aac\"\nv360.m3u8\n"
        << QStringList {base + "v360.m3u8 > playlist.m3u8"} << QString();
    // The identifier "aac" matches but the type does not: the variant asks for it as AUDIO, and
    // the group is SUBTITLES. Matching on the identifier alone would fetch a needless playlist.
    QTest::newRow("a group of another type is not the variant's")
        << "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"aac\",NAME=\"fr\",URI=\"s.m3u8\"\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360,AUDIO=\"aac\"\nv360.m3u8\n"
        << QStringList {base + "v360.m3u8 > playlist.m3u8"} << QString();

    const QString refused = "Copie hors ligne impossible : piste refusée « ";
    QTest::newRow("a climbing rendition")
        << "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"fr\",URI=\"../x/fr.m3u8\"\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360,AUDIO=\"a\"\nv360.m3u8\n"
        << QStringList {} << refused + base + "../x/fr.m3u8 »";
    QTest::newRow("a rendition naming two playlists")
        << "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"fr\",URI=\"fr.m3u8\",URI=\"http://x/y\"\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360,AUDIO=\"a\"\nv360.m3u8\n"
        << QStringList {} << "Copie hors ligne impossible : piste à l'adresse ambiguë";
    // The first row accepts another host over https, so what is refused here is the step down to
    // http, not the change of host.
    QTest::newRow("plain http under an https master")
        << "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"fr\",URI=\"http://cdn.test/fr.m3u8\"\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360,AUDIO=\"a\"\nv360.m3u8\n"
        << QStringList {} << refused + "http://cdn.test/fr.m3u8 »";
}

void TestRentalDownload::copiedPlaylists()
{
    QFETCH(QString, master);
    QFETCH(QStringList, playlists);
    QFETCH(QString, local);
    const QString masterUrl = "https://media.test/movies/film/film.m3u8";
    const QList<HlsQuality> variants
        = HlsQualityService::parseMasterPlaylist(master, HlsQualityService::baseAddress(masterUrl));
    // constLast() on an empty list is undefined, so a master that yields no variant has to stop
    // the test here.
    QVERIFY(!variants.isEmpty());
    const auto copied = RentalDownloadService::planPlaylists(variants.constLast(), masterUrl);
    if (!copied.ok()) {
        QCOMPARE(copied.failure().message, local);
        return;
    }
    QStringList planned;
    for (const auto &playlist : copied.value().playlists)
        planned.append(playlist.url + " > " + playlist.localName);
    QCOMPARE(planned, playlists);
    QCOMPARE(copied.value().master, local);
}

void TestRentalDownload::copiesTheSmallestVariantOverKeptAliveConnections()
{
    serveStream(3);
    QList<double> progress;
    // A size below zero cannot be a real announcement. The expected figure comes from the
    // variant's bandwidth, 800,000 × 6 / 8 = 600,000 bytes, not from the segments, which hold only
    // 1600 + 1604 + 1608 = 4812.
    qint64 planned = -1;
    const Status status = download(&progress, &planned);
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().message));

    QStringList requested = segmentRequests();
    // Parallel requests may reach the server in any order, so only the set of paths is compared.
    requested.sort();
    QCOMPARE(requested,
             (QStringList {"/movies/film/480/480_0.ts", "/movies/film/480/480_1.ts",
                           "/movies/film/480/480_2.ts"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readAll(dir() + QStringLiteral("/seg_00000%1.ts").arg(i)), segmentBody("480", i));
    // The exact listing also shows that no ".part" file stays behind after a successful copy.
    QCOMPARE(QDir(dir()).entryList(QDir::Files),
             (QStringList {"playlist.m3u8", "seg_000000.ts", "seg_000001.ts", "seg_000002.ts"}));
    // The base address given here does not matter: the segment lines are replaced by local names,
    // so it does not appear in the resulting text.
    QCOMPARE(readAll(dir() + "/playlist.m3u8"),
             RentalDownloadService::planCopy(mediaPlaylist("480", 3), "http://x/")
                 .value()
                 .playlist.toUtf8());
    // Progress counts finished segments, not bytes: each adds a third although their sizes differ.
    QCOMPARE(progress, (QList<double> {1.0 / 3, 2.0 / 3, 1.0}));
    // 800,000 bit/s over 3 × 2 s.
    QCOMPARE(planned, 600'000);
    // The quality discovery has its own client; the copy's client keeps a connection per
    // transfer running side by side, the media playlist's among them.
    QVERIFY(m_server->connectionCount() <= 1 + RentalDownloadService::parallelTransfers);

    QCOMPARE(m_store->readInt(RentalDownloadService::completionKey(movieId)).value(),
             completedAt.toMSecsSinceEpoch());
    QCOMPARE(m_store->readText(RentalDownloadService::titleKey(movieId)).value(), "Tilaï");
    QVERIFY(m_service->isAvailable(movieId));
    // The copies' folders are the owner's only.
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(dir()).permissions(), ownerOnly);
    QCOMPARE(QFileInfo(QFileInfo(dir()).absolutePath()).permissions(), ownerOnly);
}

void TestRentalDownload::secondAttemptFetchesOnlyWhatIsMissing()
{
    serveStream(10);
    // The fifth segment's connection breaks in the middle of its body.
    m_server->dropOnce("/movies/film/480/480_4.ts", 700);

    QList<double> progress;
    const Status failed = download(&progress);
    QVERIFY(!failed.ok());
    // What was whole when it broke stays, each segment complete, and progress counted just those.
    const QStringList whole = QDir(dir()).entryList(QDir::Files);
    QVERIFY(!whole.contains("seg_000004.ts"));
    QList<double> counted;
    QStringList kept;
    for (int i = 0; i < 10; ++i) {
        // Pads the index to six digits, so 4 gives "seg_000004.ts", the service's own naming.
        const QString name = QStringLiteral("seg_%1.ts").arg(i, 6, 10, QLatin1Char('0'));
        if (whole.contains(name)) {
            QCOMPARE(readAll(dir() + '/' + name), segmentBody("480", i));
            kept.append(QStringLiteral("/movies/film/480/480_%1.ts").arg(i));
        }
    }
    // With four files left, the expected values are 0.1 to 0.4. Since every file in the folder is
    // counted, a playlist written before the copy was whole would add one value too many and fail
    // the comparison.
    for (qsizetype i = 1; i <= whole.size(); ++i)
        counted.append(i / 10.0);
    QCOMPARE(progress, counted);
    QVERIFY(!m_service->getRental(movieId));
    // The index keeps the film and its account from the start; the copy counts only once whole.
    QCOMPARE(m_store->readText(RentalDownloadService::titleKey(movieId)).value(), "Tilaï");
    QCOMPARE(m_store->readInt(RentalDownloadService::accountKey(movieId)).value(), 7);

    // The next attempt fetches the rest, and nothing that was kept. (The transfers the failure
    // stopped may still reach the server's log after it is cleared: they were for the rest too.)
    m_server->clearLog();
    progress.clear();
    const Status resumed = download(&progress);
    QVERIFY2(resumed.ok(), qPrintable(resumed.ok() ? QString() : resumed.failure().message));
    const QStringList requested = segmentRequests();
    for (int i = 0; i < 10; ++i) {
        const QString path = QStringLiteral("/movies/film/480/480_%1.ts").arg(i);
        // The two must differ: a segment was either kept or is requested now. Both true would mean
        // a needless fetch, both false a segment lost.
        QVERIFY2(requested.contains(path) != kept.contains(path), qPrintable(path));
    }
    // Kept segments are counted again, so a resumed copy still reports from 0.1 up to 1.0.
    QCOMPARE(progress, (QList<double> {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}));
    QCOMPARE(readAll(dir() + "/seg_000004.ts"), segmentBody("480", 4));
    QVERIFY(m_service->isAvailable(movieId));
    const auto rental = m_service->getRental(movieId);
    QCOMPARE(rental->film(), film());
    QCOMPARE(rental->accountId(), 7);
}

void TestRentalDownload::partialFileOfAKilledRunIsNotASegment()
{
    serveStream(3);
    m_server->stallOnce("/movies/film/480/480_1.ts", 300);
    std::stop_source stop;
    // start() is used because download() would block until the end, leaving no moment to look at
    // the disk or to ask for the stop.
    QCoro::Task<Status> running = start(nullptr, {.onPlanned = {}, .stop = stop.get_token()});

    // Mid-transfer, the bytes so far are on disk, but not under the segment's name.
    const QString part = dir() + "/seg_000001.ts.part";
    // Waiting runs the event loop, which the transfer needs to advance. The server falls silent
    // after 300 of the segment's 1604 bytes, so the size stays at 300 once reached.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() == 300; },
                            TestSupport::eventTimeoutMs));
    QVERIFY(!QFile::exists(dir() + "/seg_000001.ts"));
    // Read before the stop, which deletes the partial file.
    const QByteArray leftover = readAll(part);

    // A stop ends the transfer at once and cleans up after itself...
    stop.request_stop();
    // No event loop runs between the request and this check, so the copy has to finish within
    // request_stop() itself.
    QVERIFY(running.isReady());
    QCOMPARE(TestSupport::awaitTask(std::move(running)).failure().message,
             RentalDownloadService::cancelledMessage());
    QVERIFY(!QFile::exists(part));

    // ...a kill would not have: put back what it leaves, and start again.
    QFile killed(part);
    QVERIFY(killed.open(QIODevice::WriteOnly));
    killed.write(leftover);
    killed.close();
    m_server->clearLog();
    QVERIFY(download().ok());
    const QStringList fetched = segmentRequests();
    // Finding the ".part" file must not count as having the segment: it is asked for again, while
    // segment 0, already saved under its final name, is not.
    QVERIFY(fetched.contains("/movies/film/480/480_1.ts"));
    QVERIFY(!fetched.contains("/movies/film/480/480_0.ts"));
    // Had the new bytes been added to the 300 left over, the file would be longer than its 1604
    // bytes and differ here.
    QCOMPARE(readAll(dir() + "/seg_000001.ts"), segmentBody("480", 1));
    QVERIFY(!QFile::exists(part));
}

void TestRentalDownload::streamWithoutVariantsOrSegments()
{
    // The stream address is itself a media playlist, without a single segment.
    m_server->setFile("/movies/film/film.m3u8", "#EXTM3U\n#EXT-X-ENDLIST\n");
    QList<double> progress;
    QVERIFY(download(&progress).ok());
    // Progress is reported per segment, so a copy without segments succeeds without a single call.
    QVERIFY(progress.isEmpty());
    QCOMPARE(readAll(dir() + "/playlist.m3u8"), QByteArray("#EXTM3U\n#EXT-X-ENDLIST\n\n"));
    QVERIFY(m_service->isAvailable(movieId));
}

void TestRentalDownload::refusesWhenTheDiskIsTooSmall()
{
    serveStream(10);
    // 800,000 bit/s over 20 s is 2 MB; one segment already saved does not make it fit in 1 MB.
    QDir().mkpath(dir());
    QFile first(dir() + "/seg_000000.ts");
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write(segmentBody("480", 0));
    first.close();
    // Replaces the real disk's free space, so the outcome does not depend on the machine running
    // the test.
    m_service->setFreeSpaceProbe([](const QString &) { return qint64(1'000'000); });

    qint64 planned = -1;
    const Status refused = download(nullptr, &planned);
    QVERIFY(!refused.ok());
    QVERIFY2(
        refused.failure().message.startsWith("Espace disque insuffisant (il faut environ 2 Mo, "
                                             "il reste 1 Mo)"),
        qPrintable(refused.failure().message));
    // The refusal comes from the playlists alone, before any segment is requested and before a
    // size is announced, which is why `planned` keeps its -1.
    QVERIFY(segmentRequests().isEmpty());
    QCOMPARE(planned, -1);
    QVERIFY(!m_service->getRental(movieId));

    // The disk fills during the copy, once three segments are saved: it stops before the next
    // segment, keeping those whole.
    QFile::remove(dir() + "/seg_000000.ts");
    const auto saved = [this] { return QDir(dir()).entryList({"seg_*.ts"}, QDir::Files); };
    // The probe looks at the folder whenever it is called, so the space drops as the copy itself
    // advances: ample up to two saved segments, 1000 bytes from the third on.
    m_service->setFreeSpaceProbe([&saved](const QString &) {
        return saved().size() < 3 ? qint64(100'000'000) : qint64(1000);
    });
    const Status full = download();
    QVERIFY(!full.ok());
    QCOMPARE(full.failure().message, QStringLiteral("Espace disque insuffisant (il reste 1 ko)."));
    // Equality with the segments alone shows that neither a partial file nor a playlist was left.
    QCOMPARE(QDir(dir()).entryList(QDir::Files), saved());
    // The count is a range because transfers running side by side may complete others around the
    // moment the space runs out; ten would mean the copy was not stopped.
    QVERIFY(saved().size() >= 3 && saved().size() < 10);
    // Takes the six digits after "seg_": "seg_000007.ts" gives "000007", hence index 7.
    for (const QString &name : saved())
        QCOMPARE(readAll(dir() + '/' + name), segmentBody("480", name.mid(4, 6).toInt()));
    QVERIFY(!m_service->getRental(movieId));
}

void TestRentalDownload::aSilentStoreFailsTheCopyWhichResumesLater()
{
    serveStream(3);
    // A distant store: the copy fetches its segments side by side.
    m_server->setDelay(50);
    // Must stay well above the 50 ms delay, or ordinary answers would time out as well as the
    // stalled one.
    m_service->setTransferTimeout(std::chrono::milliseconds(300));
    m_server->stallOnce("/movies/film/480/480_1.ts", 300);
    const Status stalled = download();
    QVERIFY(!stalled.ok());
    QVERIFY2(stalled.failure().message.startsWith(QStringLiteral("Le serveur ne répond plus : ")),
             qPrintable(stalled.failure().message));
    // The silent segment held none of the others back: they were fetched beside it.
    QCOMPARE(QDir(dir()).entryList(QDir::Files), (QStringList {"seg_000000.ts", "seg_000002.ts"}));

    m_server->clearLog();
    QVERIFY(download().ok());
    // The stall applied to one request only, so this attempt is answered. Comparing the whole list
    // shows that the missing segment was requested exactly once and nothing else was.
    QCOMPARE(segmentRequests(), QStringList {"/movies/film/480/480_1.ts"});
}

// Runs with a QCoreApplication, so no display is needed. The include after it brings in the
// meta-object code, necessary because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRentalDownload)
#include "tst_rental_download.moc"
