// How the player sets up libmpv: a core that refuses one of its settings does not play; times
// from the core always make sense; what FFmpeg may open for a stream or an offline copy.

#include "mpv_player.h"

#include <QTest>

#include <limits>
#include <vector>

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

    void whatFfmpegMayOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("a stream") << "https://media.test/movies/a/a.m3u8"
                                  << QByteArray("protocol_whitelist=[http,https,tls,tcp,crypto]");
        QTest::newRow("a plain http stream")
            << "http://media.test/movies/a/a.m3u8"
            << QByteArray("protocol_whitelist=[http,https,tls,tcp,crypto]");
        QTest::newRow("an offline copy")
            << "/home/awa/.local/share/zelvano/rentals/7/playlist.m3u8"
            << QByteArray("protocol_whitelist=[file,crypto],allowed_extensions=ALL");
        QTest::newRow("a file address")
            << "file:///tmp/copy/playlist.m3u8"
            << QByteArray("protocol_whitelist=[file,crypto],allowed_extensions=ALL");
        QTest::newRow("another scheme") << "ftp://media.test/a.m3u8" << QByteArray();
    }

    void whatFfmpegMayOpen()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, options);
        QCOMPARE(MpvPlayer::demuxerOptions(address), options);
    }
};

QTEST_GUILESS_MAIN(TestMpvSetup)
#include "tst_mpv_setup.moc"
