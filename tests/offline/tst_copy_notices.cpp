// What the desktop hears of the offline copies: a copy available offline, and a copy six hours
// from its end, once per copy, by the clock the copies are judged by.

#include "copy_notices.h"
#include "desktop_notifier.h"
#include "fake_notifications.h"
#include "media_test_server.h"
#include "test_support.h"

#include <QDBusConnection>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

const QDateTime completed
    = QDateTime::fromString(QStringLiteral("2026-12-01T10:00:00Z"), Qt::ISODate);
const QDateTime expiry = completed.addSecs(RentalDownloadService::lifetimeSeconds);

Movie film(qint64 id, const QString &title)
{
    return Movie(id, title, QStringLiteral("Film"), {}, {}, {}, {}, {}, 1500.0,
                 QStringLiteral("Location"), QStringLiteral("film_%1.m3u8").arg(id), {}, {});
}

// A whole copy of the film, completed at `at`, as a download leaves it.
void keepCopy(AppContext &app, const Movie &movie, const QDateTime &at)
{
    PreferenceStore &store = app.preferences();
    QVERIFY(store.writeText(RentalDownloadService::titleKey(movie.id()), movie.title()).ok());
    QVERIFY(store
                .writeText(RentalDownloadService::filmKey(movie.id()),
                           QString::fromUtf8(movie.toJson()))
                .ok());
    QVERIFY(store.writeInt(RentalDownloadService::accountKey(movie.id()), 7).ok());
    QVERIFY(store.writeInt(RentalDownloadService::completionKey(movie.id()), at.toMSecsSinceEpoch())
                .ok());
    QFile playlist(app.rentals().movieDir(movie.id()) + QStringLiteral("/playlist.m3u8"));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
}

} // namespace

class TestCopyNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expiryNoticeIsDue_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<QDateTime>>("noticed");
        QTest::addColumn<bool>("due");

        const std::optional<QDateTime> never;
        const QDateTime sixHoursBefore = expiry.addDuration(-hours(6));
        QTest::newRow("a moment before six hours") << sixHoursBefore.addMSecs(-1) << never << false;
        QTest::newRow("six hours before") << sixHoursBefore << never << true;
        QTest::newRow("its last millisecond") << expiry << never << true;
        QTest::newRow("expired") << expiry.addMSecs(1) << never << false;
        QTest::newRow("already told") << sixHoursBefore << std::optional(expiry) << false;
        QTest::newRow("told of an earlier copy")
            << sixHoursBefore << std::optional(expiry.addDuration(-hours(80))) << true;
    }

    void expiryNoticeIsDue()
    {
        QFETCH(QDateTime, now);
        QFETCH(std::optional<QDateTime>, noticed);
        QFETCH(bool, due);
        QCOMPARE(CopyNoticeRules::expiryNoticeDue(expiry, now, noticed), due);
    }

    // Driven by the copies' clock: the notice comes six hours before the end, once, and again for
    // a new copy of the film; the timer waits for the next one.
    void theSixHourNoticeComesOncePerCopy()
    {
        // Both copies made by then: a clock reading earlier than a completion has gone back.
        QDateTime now = completed.addSecs(3600);
        TestSupport::TestContext test({.clock = [&now] { return now; }});
        AppContext &app = test.context();
        QStringList told;
        CopyNotices notices(app.rentals(), *app.downloads(),
                            [&told](const QString &text) { told.append(text); });
        keepCopy(app, film(3, QStringLiteral("Kora")), completed);
        // Copied an hour later, this one ends an hour later.
        keepCopy(app, film(4, QStringLiteral("Yeelen")), completed.addSecs(3600));

        notices.start();
        QVERIFY(told.isEmpty());
        const auto waitsAbout = [&notices](milliseconds wait) {
            const int left = notices.timer().remainingTime();
            return notices.timer().isActive() && left <= wait.count()
                && left >= wait.count() - 5000;
        };
        QVERIFY(waitsAbout(CopyNotices::longestWait));

        now = expiry.addDuration(-hours(6)).addSecs(-90);
        notices.check();
        QVERIFY(told.isEmpty());
        // It wakes when the first notice is due, not an hour later.
        QVERIFY(waitsAbout(std::chrono::seconds(90)));

        now = expiry.addDuration(-hours(6));
        notices.check();
        QCOMPARE(told, QStringList {"« Kora » expire dans 6 h"});
        notices.check();
        QCOMPARE(told.size(), 1);
        QVERIFY(waitsAbout(hours(1)));

        // A viewer away when the other copy's notice was due hears the time truly left.
        now = expiry.addDuration(minutes(10));
        notices.check();
        QCOMPARE(told, (QStringList {"« Kora » expire dans 6 h", "« Yeelen » expire dans 1 h"}));
        notices.check();
        QCOMPARE(told.size(), 2);

        // A new copy of the first film is told of in its turn.
        now = expiry.addSecs(7200);
        keepCopy(app, film(3, QStringLiteral("Kora")), now);
        now = now.addSecs(RentalDownloadService::lifetimeSeconds).addDuration(-hours(6));
        notices.check();
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.last(), QStringLiteral("« Kora » expire dans 6 h"));
    }

    // Through the desktop's notification service when the session bus has one, and nothing at
    // all without.
    void aCopyCompletedIsToldToTheDesktop()
    {
        TestSupport::MediaTestServer server;
        QVERIFY(server.listen());
        server.setFile("/movies/kora/kora.m3u8",
                       "#EXTM3U\n#EXTINF:2.0,\na.ts\n#EXTINF:2.0,\nb.ts\n#EXT-X-ENDLIST\n");
        server.setFile("/movies/kora/a.ts", QByteArray(3000, 'a'));
        server.setFile("/movies/kora/b.ts", QByteArray(3000, 'b'));
        TestSupport::TestContext test;
        AppContext &app = test.context();
        app.rentals().setStreamAddress(
            [&server](const QString &) { return server.url("/movies/kora/kora.m3u8"); });
        CopyNotices notices(app.rentals(), *app.downloads(), &DesktopNotifier::notify);
        notices.start();

        // No such service on this bus: the first copy goes by in silence.
        RentalDownload *job = app.downloads()->start(film(3, QStringLiteral("Kora")), 7);
        QTRY_COMPARE(job->status(), RentalDownload::State::Completed);

        TestSupport::FakeNotifications desktop;
        QVERIFY(desktop.registerOnSessionBus());
        QVERIFY(app.rentals().isAvailable(3));
        app.rentals().deleteRental(3);
        QVERIFY(app.downloads()->start(film(3, QStringLiteral("Kora")), 7) == job);
        QTRY_COMPARE(desktop.summaries(), QStringList {"« Kora » est disponible hors ligne"});
        QCOMPARE(desktop.lastApplication(), QStringLiteral("ZELVANO"));
        QCOMPARE(desktop.lastDesktopEntry(), QStringLiteral("zelvano"));
    }
};

QTEST_GUILESS_MAIN(TestCopyNotices)
#include "tst_copy_notices.moc"
