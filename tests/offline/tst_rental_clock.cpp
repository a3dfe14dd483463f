// The rental clock: a copy's 72 hours cannot be lengthened by setting the computer's clock back.

#include "app_context.h"
#include "rental_clock.h"
#include "rental_download_service.h"
#include "snackbar.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Verdict = RentalClock::Judgement::Verdict;

const QDateTime seen = QDateTime(QDate(2026, 12, 1), QTime(10, 0));

constexpr qint64 minute = 60'000;
constexpr qint64 hour = 60 * minute;

} // namespace

Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(RentalClock::Judgement::Verdict)

class TestRentalClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesAreJudgedByTheClock_data();
    void copiesAreJudgedByTheClock();
    void aClockWoundBackExpiresEveryCopyOnce();
};

void TestRentalClock::copiesAreJudgedByTheClock_data()
{
    QTest::addColumn<std::optional<QDateTime>>("lastSeen");
    QTest::addColumn<qint64>("now"); // milliseconds from `seen`
    QTest::addColumn<qint64>("expiry"); // milliseconds from `seen`
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<qint64>("expiredAt"); // milliseconds from `seen`, when not playable

    const std::optional<QDateTime> never;
    const auto row = [](const char *name, const std::optional<QDateTime> &lastSeen, qint64 now,
                        qint64 expiry, Verdict verdict, qint64 expiredAt) {
        QTest::newRow(name) << lastSeen << now << expiry << verdict << expiredAt;
    };
    row("nothing seen yet, before expiry", never, 0, 48 * hour, Verdict::Playable, 0);
    row("nothing seen yet, at the last millisecond", never, 48 * hour, 48 * hour, Verdict::Playable,
        0);
    row("nothing seen yet, a millisecond after expiry", never, 48 * hour + 1, 48 * hour,
        Verdict::Expired, 48 * hour);
    row("the clock goes on", seen, hour, 48 * hour, Verdict::Playable, 0);
    row("the clock goes on past expiry", seen, 49 * hour, 48 * hour, Verdict::Expired, 48 * hour);
    row("back exactly the margin", seen, -10 * minute, 48 * hour, Verdict::Playable, 0);
    row("back a millisecond past the margin", seen, -10 * minute - 1, 48 * hour,
        Verdict::ClockWoundBack, 0);
    row("back a day", seen, -24 * hour, 48 * hour, Verdict::ClockWoundBack, 0);
    row("back a day to play a copy that ended before the last time seen", seen, -24 * hour, -hour,
        Verdict::Expired, -hour);
    row("back a day, the copy ending at the last time seen", seen, -24 * hour, 0,
        Verdict::ClockWoundBack, 0);
    row("set forward then back within the margin", seen.addSecs(5 * 60), 0, 48 * hour,
        Verdict::Playable, 0);
    row("set forward an hour then back", seen.addSecs(3600), 0, 48 * hour, Verdict::ClockWoundBack,
        hour);
    row("back within the margin past expiry", seen, -5 * minute, -6 * minute, Verdict::Expired,
        -6 * minute);
}

void TestRentalClock::copiesAreJudgedByTheClock()
{
    QFETCH(std::optional<QDateTime>, lastSeen);
    QFETCH(qint64, now);
    QFETCH(qint64, expiry);
    QFETCH(Verdict, verdict);
    QFETCH(qint64, expiredAt);

    const RentalClock::Judgement judgement
        = RentalClock::judge(lastSeen, seen.addMSecs(now), seen.addMSecs(expiry));
    QCOMPARE(judgement.verdict, verdict);
    QCOMPARE(judgement.expiredAt,
             verdict == Verdict::Playable ? QDateTime() : seen.addMSecs(expiredAt));
}

void TestRentalClock::aClockWoundBackExpiresEveryCopyOnce()
{
    QDateTime now = seen;
    TestSupport::TestContext test({.clock = [&now] { return now; }});
    AppContext &context = test.context();
    RentalDownloadService &rentals = context.rentals();
    PreferenceStore &store = context.preferences();
    const auto writeCopy = [&](qint64 movieId) {
        QVERIFY(
            store.writeInt(RentalDownloadService::completionKey(movieId), now.toMSecsSinceEpoch())
                .ok());
        QFile playlist(rentals.movieDir(movieId) + QStringLiteral("/playlist.m3u8"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
    };
    const auto lastSeen
        = [&] { return store.readInt(RentalDownloadService::lastSeenKey()).value().value_or(0); };

    // A copy of an earlier version, made before any time was recorded: its completion counts as
    // a time seen.
    writeCopy(1);
    now = seen.addSecs(-11 * 60);
    QVERIFY(!rentals.isAvailable(1));
    QVERIFY(!QDir(rentals.movieDir(1)).exists(QStringLiteral("playlist.m3u8")));
    QCOMPARE(context.snackbar()->text(), RentalDownloadService::clockWoundBackMessage());
    QCOMPARE(context.snackbar()->tone(), Snackbar::Tone::Alert);
    context.snackbar()->dismiss();

    // From then on the clock counts as it reads: a copy made now lives its 72 hours, and every
    // look at the copies records the time.
    writeCopy(2);
    now = now.addSecs(2 * 3600);
    QCOMPARE(rentals.listAll().size(), 1);
    QCOMPARE(lastSeen(), now.toMSecsSinceEpoch());
    // Set back within the margin, then forward again: nothing changes.
    now = now.addSecs(-9 * 60);
    QVERIFY(rentals.isAvailable(2));
    now = now.addSecs(9 * 60);
    QVERIFY(rentals.getRental(2));
    QVERIFY(!context.snackbar()->shown());

    // Set back past the margin: every copy goes at once, and the viewer is told once.
    writeCopy(3);
    now = now.addSecs(-3600);
    rentals.cleanupExpired();
    QVERIFY(rentals.listAll().isEmpty());
    QVERIFY(!store.readInt(RentalDownloadService::completionKey(2)).value());
    QVERIFY(!store.readInt(RentalDownloadService::completionKey(3)).value());
    QCOMPARE(lastSeen(), now.toMSecsSinceEpoch());
    QCOMPARE(context.snackbar()->text(), RentalDownloadService::clockWoundBackMessage());
    QCOMPARE(context.snackbar()->pending(), 0);

    // With no copy left, a clock wound back again says nothing.
    context.snackbar()->dismiss();
    now = now.addDays(-1);
    rentals.cleanupExpired();
    QVERIFY(!context.snackbar()->shown());
    QCOMPARE(lastSeen(), now.toMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(TestRentalClock)
#include "tst_rental_clock.moc"
