/*
 * Checks how a master playlist becomes a list of qualities, first on texts passed straight to the
 * parser, then on a playlist fetched from a test server. describe() turns each quality into a line
 * of text, and the lines are compared in the order returned, so sorting is tested along with
 * content. The fetch tests rely on the same parsing and add the failures, which must end in an
 * empty list and not in an error.
 */
#include "hls_quality_service.h"
#include "media_test_server.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Ends with a slash because the parser puts relative addresses straight after it.
const QString base = QStringLiteral("http://media.test/movies/film/");

// One "label url bandwidth" line per quality, so a table row reads at a glance.
QStringList describe(const QList<HlsQuality> &qualities)
{
    // A quality whose tag gives no BANDWIDTH shows 0 as its last figure, as many rows below
    // expect.
    QStringList lines;
    for (const HlsQuality &quality : qualities) {
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(quality.label(), quality.url())
                         .arg(quality.bandwidth()));
    }
    return lines;
}

} // namespace

class TestHlsQuality : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesMasterPlaylist_data();
    void parsesMasterPlaylist();
    void anHttpsMasterNeverLeadsToHttp();
    void baseAddress();
    void fetchesOverHttpAndNeverFails();
};

void TestHlsQuality::parsesMasterPlaylist_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Listed as 480, 1080, 720 and expected as 1080, 720, 480, so the order of the text is not
    // kept.
    QTest::newRow("greatest height first")
        << "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=854x480\n480/index.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1920x1080\n1080/index.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720\n720/index.m3u8\n"
        << QStringList {"1080p " + base + "1080/index.m3u8 5000000",
                        "720p " + base + "720/index.m3u8 2500000",
                        "480p " + base + "480/index.m3u8 800000"};
    // The height alone identifies a quality: two entries of 720 give one line, that of high.m3u8.
    QTest::newRow("same height twice: the first listed wins")
        << "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1280x720\nhigh.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=1500000,RESOLUTION=1280x720\nlow.m3u8\n"
        << QStringList {"720p " + base + "high.m3u8 3000000"};
    // 99999999999 does not fit a 32-bit integer, and attribute names are matched by case, so
    // "resolution" counts as absent. A missing BANDWIDTH does not exclude an entry: the kept one
    // reports 0.
    QTest::newRow("no RESOLUTION, height 0, unreadable height: left out")
        << "#EXT-X-STREAM-INF:BANDWIDTH=100\nnone.m3u8\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x0\nzero.m3u8\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x99999999999\nhuge.m3u8\n"
           "#EXT-X-STREAM-INF:resolution=640x360\nlowercase.m3u8\n"
           "#EXT-X-STREAM-INF:RESOLUTION=640x360\nkept.m3u8\n"
        << QStringList {"360p " + base + "kept.m3u8 0"};
    // The address is joined and not resolved as a browser would do it: the base ends in a slash,
    // so the result has "film//abs/360.m3u8". An address with its own scheme and host replaces the
    // base.
    QTest::newRow("relative with a leading slash is appended as is; http kept")
        << "#EXT-X-STREAM-INF:RESOLUTION=640x360\n/abs/360.m3u8\n"
           "#EXT-X-STREAM-INF:RESOLUTION=854x480\nhttps://cdn.test/480.m3u8\n"
        << QStringList {"480p https://cdn.test/480.m3u8 0", "360p " + base + "/abs/360.m3u8 0"};
    // A tag waits for the next line that is an address, passing over other tags, so both heights
    // end up with shared.m3u8.
    QTest::newRow("a tag followed by a tag shares the next address")
        << "#EXT-X-STREAM-INF:RESOLUTION=1280x720\n#EXT-X-STREAM-INF:RESOLUTION=854x480\nshared."
           "m3u8\n"
        << QStringList {"720p " + base + "shared.m3u8 0", "480p " + base + "shared.m3u8 0"};
    // A line of spaces counts as empty too. A carriage return left on the address line would
    // become part of the address.
    QTest::newRow("empty lines and carriage returns skipped")
        << "#EXTM3U\r\n#EXT-X-STREAM-INF:RESOLUTION=854x480\r\n\r\n   \r\n480.m3u8\r\n"
        << QStringList {"480p " + base + "480.m3u8 0"};
    // "BANDWIDTH=" also occurs inside the longer name, which comes first here: a plain search
    // would read 700 in place of 900.
    QTest::newRow("AVERAGE-BANDWIDTH is not BANDWIDTH")
        << "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=700,RESOLUTION=854x480,BANDWIDTH=900\nv.m3u8\n"
        << QStringList {"480p " + base + "v.m3u8 900"};
    QTest::newRow("a last tag without an address is skipped")
        << "#EXT-X-STREAM-INF:RESOLUTION=854x480\nv.m3u8\n#EXT-X-STREAM-INF:RESOLUTION=1280x720\n"
        << QStringList {"480p " + base + "v.m3u8 0"};
    // The first address begins with "http" but its scheme is "httpfile", and the second has the
    // right scheme but no host. Both are dropped, not joined to the base as relative ones.
    QTest::newRow("only web addresses with a host")
        << "#EXT-X-STREAM-INF:RESOLUTION=640x360\nhttpfile:///etc/passwd\n"
           "#EXT-X-STREAM-INF:RESOLUTION=854x480\nhttp:/no-host.m3u8\n"
           "#EXT-X-STREAM-INF:RESOLUTION=1280x720\nhttps://cdn.test/720.m3u8\n"
        << QStringList {"720p https://cdn.test/720.m3u8 0"};
    // Its segment address follows no EXT-X-STREAM-INF tag, so there is no height to list it under.
    QTest::newRow("a media playlist is not a master playlist")
        << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg_000.ts\n#EXT-X-ENDLIST\n"
        << QStringList {};
}

void TestHlsQuality::parsesMasterPlaylist()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(HlsQualityService::parseMasterPlaylist(text, base)), expected);
}

void TestHlsQuality::anHttpsMasterNeverLeadsToHttp()
{
    // The plain http entry is dropped, while the relative one takes https from the base and stays.
    const QString text = "#EXT-X-STREAM-INF:RESOLUTION=640x360\nhttp://cdn.test/360.m3u8\n"
                         "#EXT-X-STREAM-INF:RESOLUTION=854x480\n480.m3u8\n";
    QCOMPARE(describe(HlsQualityService::parseMasterPlaylist(text, "https://h/film/")),
             QStringList {"480p https://h/film/480.m3u8 0"});
}

void TestHlsQuality::baseAddress()
{
    QCOMPARE(HlsQualityService::baseAddress("http://h/movies/film/film.m3u8"),
             QStringLiteral("http://h/movies/film/"));
    // The cut comes after the last slash, so a name without one leaves nothing.
    QCOMPARE(HlsQualityService::baseAddress("film.m3u8"), QString());
}

void TestHlsQuality::fetchesOverHttpAndNeverFails()
{
    TestSupport::MediaTestServer server;
    QVERIFY(server.listen());
    server.setFile("/movies/film/film.m3u8",
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=426x240\n240/index.m3u8\n");
    HlsQualityService service;

    // waitFor() runs an event loop until the task ends, which lets the test read its result in a
    // straight line.
    const QList<HlsQuality> found
        = QCoro::waitFor(service.fetchQualities(server.url("/movies/film/film.m3u8")));
    // The relative address is joined to the playlist's own directory, "/movies/film/", taken from
    // the address fetched.
    QCOMPARE(describe(found),
             QStringList {"240p " + server.url("/movies/film/240/index.m3u8") + " 1"});

    // A 404, a refused connection and an address that is not the web's all give nothing.
    QVERIFY(QCoro::waitFor(service.fetchQualities(server.url("/movies/absent.m3u8"))).isEmpty());
    QVERIFY(QCoro::waitFor(service.fetchQualities("http://127.0.0.1:1/film.m3u8")).isEmpty());
    QVERIFY(QCoro::waitFor(service.fetchQualities("file:///etc/hostname")).isEmpty());
}

QTEST_GUILESS_MAIN(TestHlsQuality)
#include "tst_hls_quality.moc"
