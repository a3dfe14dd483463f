/*
 * Feeds master playlists to the quality service, first as plain text through
 * parseMasterPlaylist(), then over a local HTTP server through fetchQualities(). The table test
 * compares labels and addresses as two parallel lists, so order counts as much as content. The
 * HTTP test writes real playlists below a temporary folder, waits for each fetch and then shows
 * which answers count as no choice. An empty list is the one sign of failure in both halves.
 */
#include "hls_quality_service.h"
#include "media_server.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::MediaServer;

namespace {

const QString master = QStringLiteral("https://media.example/movies/film/film.m3u8");

// Returns the tag line alone, without a line end or an address: the caller adds the address as the
// next line, since a playlist ties the two together by their order.
QString variant(int width, int height, int bandwidth = 800000)
{
    return QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1,RESOLUTION=%2x%3,CODECS=\"avc1\"")
        .arg(bandwidth)
        .arg(width)
        .arg(height);
}

// Creates the missing folders first, because QFile does not. The file is closed when it goes out
// of scope, so its content is on disk before the server is asked for it.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestHlsQualityService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsMasterPlaylists_data();
    void readsMasterPlaylists();
    void fetchesOverHttp();
};

void TestHlsQualityService::readsMasterPlaylists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("urls");

    // The folder of the master's own address, which is what relative variant addresses are put
    // behind.
    const QString base = QStringLiteral("https://media.example/movies/film/");
    // Listed as 480, 1080, 720 and expected as 1080, 720, 480: the result goes by height, not by
    // the order in the playlist, and each address must move along with its label.
    QTest::newRow("best first")
        << QStringList {QStringLiteral("#EXTM3U"),         variant(854, 480),
                        QStringLiteral("480/index.m3u8"),  variant(1920, 1080),
                        QStringLiteral("1080/index.m3u8"), variant(1280, 720),
                        QStringLiteral("720/index.m3u8")}
               .join(QLatin1Char('\n'))
        << QStringList {QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("480p")}
        << QStringList {base + QStringLiteral("1080/index.m3u8"),
                        base + QStringLiteral("720/index.m3u8"),
                        base + QStringLiteral("480/index.m3u8")};
    // A label is what the viewer picks by, so two entries called 720p could not be told apart. One
    // is kept for each height.
    QTest::newRow("same height: the first listed wins")
        << QStringList {variant(1280, 720, 3000000), QStringLiteral("hi.m3u8"),
                        variant(1280, 720, 1000000), QStringLiteral("lo.m3u8")}
               .join(QLatin1Char('\n'))
        << QStringList {QStringLiteral("720p")} << QStringList {base + QStringLiteral("hi.m3u8")};
    QTest::newRow("no resolution, or a height of 0, is left out")
        << QStringList {QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=1"),
                        QStringLiteral("a.m3u8"),
                        variant(640, 0),
                        QStringLiteral("b.m3u8"),
                        variant(640, 360),
                        QStringLiteral("c.m3u8")}
               .join(QLatin1Char('\n'))
        << QStringList {QStringLiteral("360p")} << QStringList {base + QStringLiteral("c.m3u8")};
    // A leading slash does not restart at the host: the address is still put behind the folder,
    // which gives ".../film//abs.m3u8". Only a full http or https address is taken as it stands.
    QTest::newRow("relative, slash-led and absolute addresses")
        << QStringList {variant(640, 360), QStringLiteral("/abs.m3u8"),
                        variant(854, 480), QStringLiteral("https://cdn.example/480.m3u8"),
                        variant(426, 240), QStringLiteral("http://cdn.example/240.m3u8")}
               .join(QLatin1Char('\n'))
        << QStringList {QStringLiteral("480p"), QStringLiteral("360p"), QStringLiteral("240p")}
        << QStringList {QStringLiteral("https://cdn.example/480.m3u8"),
                        base + QStringLiteral("/abs.m3u8"),
                        QStringLiteral("http://cdn.example/240.m3u8")};
    QTest::newRow("a tag right after a tag shares the next address")
        << QStringList {variant(1280, 720), variant(640, 360), QStringLiteral("shared.m3u8")}.join(
               QLatin1Char('\n'))
        << QStringList {QStringLiteral("720p"), QStringLiteral("360p")}
        << QStringList {base + QStringLiteral("shared.m3u8"), base + QStringLiteral("shared.m3u8")};
    // The tag itself ends in a carriage return here, and the address has two spaces on either
    // side. Both must be trimmed, or the address would not match.
    QTest::newRow("empty lines, carriage returns and other tags are skipped")
        << (variant(640, 360) + QStringLiteral("\r\n\r\n  \r\n#EXT-X-FOO\r\n  low.m3u8  \r\n"))
        << QStringList {QStringLiteral("360p")} << QStringList {base + QStringLiteral("low.m3u8")};
    QTest::newRow("a tag without an address is skipped")
        << (QStringLiteral("#EXTM3U\n") + variant(640, 360) + QStringLiteral("\n#EXT-X-ENDLIST\n"))
        << QStringList {} << QStringList {};
    // "seg_000.ts" is an address line too, but no variant tag came before it, so it names no
    // quality.
    QTest::newRow("a media playlist is no master")
        << QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg_000.ts\n")
        << QStringList {} << QStringList {};
    // 99999999999 is more than a 32-bit int holds (2,147,483,647). It must fail as a number rather
    // than wrap round to some other height.
    QTest::newRow("a height too large to read is left out")
        << (variant(640, 360).replace(QStringLiteral("x360"), QStringLiteral("x99999999999"))
            + QStringLiteral("\nbig.m3u8"))
        << QStringList {} << QStringList {};
}

void TestHlsQualityService::readsMasterPlaylists()
{
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, urls);

    const QList<HlsQuality> qualities = HlsQualityService::parseMasterPlaylist(text, master);
    QStringList gotLabels;
    QStringList gotUrls;
    for (const HlsQuality &quality : qualities) {
        gotLabels.append(quality.label());
        gotUrls.append(quality.url());
        // The label is derived from the height, so 720 must read "720p" in whichever row is
        // running.
        QCOMPARE(quality.label(), QString::number(quality.height()) + QLatin1Char('p'));
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotUrls, urls);
}

void TestHlsQualityService::fetchesOverHttp()
{
    // Declared before the server, so it is destroyed after it and the files stay in place as long
    // as they can be asked for.
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("movies/film/film.m3u8")),
          (variant(640, 360) + QStringLiteral("\n360/index.m3u8\n") + variant(1280, 720)
           + QStringLiteral("\n720/index.m3u8\n"))
              .toUtf8());
    write(dir.filePath(QStringLiteral("movies/film/360/index.m3u8")),
          "#EXTM3U\n#EXTINF:2.0,\nseg_000.ts\n");
    MediaServer server(dir.path());
    HlsQualityService service;

    const QString masterUrl = server.url(QStringLiteral("/media/movies/film/film.m3u8"));
    // waitFor() runs an event loop until the fetch ends, which lets the server in this same
    // process answer. The size is checked next because a failed QCOMPARE returns, which keeps the
    // indexing below within the list.
    const auto qualities = QCoro::waitFor(service.fetchQualities(masterUrl));
    QCOMPARE(qualities.size(), 2);
    QCOMPARE(qualities[0].label(), QStringLiteral("720p"));
    QCOMPARE(qualities[0].url(), server.url(QStringLiteral("/media/movies/film/720/index.m3u8")));

    // Everything that is not a master playlist answered with success gives no choice at all.
    const QStringList nothing = {
        server.url(QStringLiteral("/media/movies/film/missing.m3u8")), // 404
        server.url(QStringLiteral("/media/movies/film/360/index.m3u8")), // media playlist
        QStringLiteral("http://127.0.0.1:1/movies/film/film.m3u8"), // nobody listens
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("movies/film/film.m3u8"))).toString(),
    };
    // The last entry names a file that does exist and is a valid master, so what rules it out is
    // its file: scheme.
    for (const QString &url : nothing)
        QVERIFY2(QCoro::waitFor(service.fetchQualities(url)).isEmpty(), qPrintable(url));
}

QTEST_GUILESS_MAIN(TestHlsQualityService)
#include "tst_hls_quality_service.moc"
