// How the player sets up libmpv: a core that refuses one of its settings does not play; times
// from the core always make sense; what FFmpeg may open for a stream or an offline copy.

#include "media_server.h"
#include "mpv_player.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <mpv/client.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// Whether a core set up as the player's, without a window, decodes a first frame of `address` with
// the options FFmpeg is given for it (false when it ends without one, or refuses the address).
bool firstFrameOf(const QString &address)
{
    std::vector<MpvPlayer::Setting> settings(MpvPlayer::settings().begin(),
                                             MpvPlayer::settings().end());
    settings.emplace_back("vo", "null");
    settings.emplace_back("ao", "null");
    const auto handle = MpvPlayer::createHandle(settings);
    const QByteArray options = MpvPlayer::demuxerOptions(address);
    if (!handle || options.isEmpty())
        return false;
    mpv_set_property_string(handle.get(), "demuxer-lavf-o", options.constData());
    const QByteArray url = address.toUtf8();
    const char *load[] = {"loadfile", url.constData(), nullptr};
    if (mpv_command(handle.get(), load) < 0)
        return false;
    for (const QDeadlineTimer deadline(120'000); !deadline.hasExpired();) {
        switch (mpv_wait_event(handle.get(), 1.0)->event_id) {
        case MPV_EVENT_PLAYBACK_RESTART:
            return true;
        case MPV_EVENT_END_FILE:
            return false;
        default:
            break;
        }
    }
    return false;
}

} // namespace

class TestMpvSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRefusedSettingMeansNoCore()
    {
        const auto settings = MpvPlayer::settings();
        QVERIFY(MpvPlayer::createHandle(settings));
        std::vector<MpvPlayer::Setting> refused(settings.begin(), settings.end());
        refused.emplace_back("no-such-option", "yes");
        QVERIFY(!MpvPlayer::createHandle(refused));
        std::vector<MpvPlayer::Setting> badValue(settings.begin(), settings.end());
        badValue.emplace_back("ytdl", "peut-être");
        QVERIFY(!MpvPlayer::createHandle(badValue));
    }

    void timesFromTheCore_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms");
        const double year = 365.0 * 24 * 3600;
        QTest::newRow("a position") << 12.3456 << qint64(12345);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("beyond what milliseconds hold") << 1e300 << qint64(year * 1000);
        QTest::newRow("far below zero") << -1e300 << qint64(-year * 1000);
    }

    void timesFromTheCore()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        QCOMPARE(MpvPlayer::toMs(seconds), ms);
    }

    void initTestCase()
    {
        const QString failure = TestSupport::makeHlsMedia(m_media.path(), 4);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_server = std::make_unique<TestSupport::MediaServer>(m_media.path());
        // One variant's first segment, named from a playlist of each kind in each place.
        const QString segment = QStringLiteral("movies/film/240p/seg_000.ts");
        const QString local = QDir(m_media.path()).filePath(segment);
        const QString remote = m_server->url(QStringLiteral("/media/") + segment);
        QVERIFY(QFile::exists(local));
        for (const auto &[name, entry] :
             {std::pair {QStringLiteral("to-file"), QUrl::fromLocalFile(local).toString()},
              {QStringLiteral("to-http"), remote}}) {
            QFile playlist(QDir(m_media.path()).filePath(name + QStringLiteral(".m3u8")));
            QVERIFY(playlist.open(QIODevice::WriteOnly));
            playlist.write("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                           "#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:2.0,\n"
                           + entry.toUtf8() + "\n#EXT-X-ENDLIST\n");
        }
    }

    // What FFmpeg may open: a stream reaches the network only, a copy its own files only.
    void whatFfmpegMayOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        const QString folder = m_media.path() + QLatin1Char('/');
        QTest::newRow("a stream and its segments")
            << m_server->url(QStringLiteral("/media/movies/film/240p/index.m3u8")) << true;
        QTest::newRow("a remote playlist naming a file: segment")
            << m_server->url(QStringLiteral("/media/to-file.m3u8")) << false;
        QTest::newRow("a copy and its files")
            << folder + QStringLiteral("movies/film/240p/index.m3u8") << true;
        QTest::newRow("a copy as a file: address")
            << QUrl::fromLocalFile(folder + QStringLiteral("movies/film/240p/index.m3u8"))
                   .toString()
            << true;
        QTest::newRow("a copy naming an http: segment")
            << folder + QStringLiteral("to-http.m3u8") << false;
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/a.m3u8") << false;
    }

    void whatFfmpegMayOpen()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        QCOMPARE(firstFrameOf(address), plays);
    }

private:
    QTemporaryDir m_media;
    std::unique_ptr<TestSupport::MediaServer> m_server;
};

QTEST_GUILESS_MAIN(TestMpvSetup)
#include "tst_mpv_setup.moc"
