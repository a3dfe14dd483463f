/*
 * Checks the rules for the row of films to resume: which playback positions qualify, how they are
 * ordered, how many are shown and how progress is worded. Positions and catalogue go into a plain
 * function and the resulting row comes back, written here as short "id:percent" strings so that a
 * table row can state the whole result. Times are counted back from a fixed noon, so the outcome
 * does not depend on the clock.
 */
#include "resume_rules.h"

#include <QTest>

namespace {

const QDateTime noon = QDateTime::fromString(QStringLiteral("2026-12-01T12:00:00Z"), Qt::ISODate);

Movie record(qint64 id, const QString &type = QStringLiteral("Film"),
             const QString &title = QString())
{
    // An empty title becomes "Film 5" for id 5; the arguments left as {} play no part in these
    // rules.
    return Movie(id, title.isEmpty() ? QStringLiteral("Film %1").arg(id) : title, type, {}, {}, {},
                 {}, {}, 0.0, QStringLiteral("CLASSIQUE"), {}, {}, {});
}

// A film of 40 s left at `positionMs`, `minutesAgo` minutes before noon.
PlaybackPosition left(qint64 id, qint64 positionMs, int minutesAgo = 0, qint64 lengthMs = 40'000)
{
    // With the usual length of 40 000 ms, 1 % is 400 ms, which makes the limits below easy to work
    // out.
    return {id, positionMs, lengthMs, noon.addSecs(-60 * minutesAgo)};
}

QList<Movie> films(qint64 first, qint64 last)
{
    QList<Movie> out;
    for (qint64 id = first; id <= last; ++id)
        out.append(record(id));
    return out;
}

// Each entry as "id:percent".
QStringList describe(const QList<ResumeRules::Entry> &row)
{
    QStringList out;
    for (const ResumeRules::Entry &entry : row)
        out.append(QStringLiteral("%1:%2").arg(entry.movie.id()).arg(entry.percent()));
    return out;
}

} // namespace

class TestResumeRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRow_data()
    {
        QTest::addColumn<QList<PlaybackPosition>>("positions");
        QTest::addColumn<QList<Movie>>("catalogue");
        QTest::addColumn<QStringList>("row");

        QTest::newRow("nothing left part-way")
            << QList<PlaybackPosition>() << films(1, 3) << QStringList();
        // 2 % of 40 000 is 800 and 95 % is 38 000, so 799 and 38 001 miss by one millisecond. A
        // position past the end, such as 52 000, is left out too.
        QTest::newRow("from 2 % to 95 % of the length, both included")
            << QList<PlaybackPosition> {left(1, 799),    left(2, 800),    left(3, 16'000),
                                        left(4, 38'000), left(5, 38'001), left(6, 40'000),
                                        left(7, 52'000)}
            << films(1, 7) << QStringList {"2:2", "3:40", "4:95"};
        // Zero and negative lengths are dropped before a percentage is worked out, and film 9 is
        // not among films 1 to 3.
        QTest::newRow("no length, no position or no film")
            << QList<PlaybackPosition> {left(1, 16'000, 0, 0), left(2, 0), left(3, 16'000, 0, -5),
                                        left(9, 16'000)}
            << films(1, 3) << QStringList();
        // Films 3 and 4 were left at the same moment and are given in the order 4, 3; the lower id
        // still comes first. Film 2, left 400 days ago, remains: age affects the order alone.
        QTest::newRow("the latest left first, equal moments by film")
            << QList<PlaybackPosition> {left(1, 8'000, 30), left(4, 8'000, 5), left(3, 8'000, 5),
                                        left(2, 8'000, 60 * 24 * 400)}
            << films(1, 4) << QStringList {"3:20", "4:20", "1:20", "2:20"};
        QTest::newRow("episodes too, a film gone from the catalogue left out")
            << QList<PlaybackPosition> {left(11, 10'000, 1), left(2, 20'000, 2), left(3, 30'000, 3)}
            << QList<Movie> {record(11, QStringLiteral("Série")), record(3)}
            << QStringList {"11:25", "3:75"};

        // Seventeen films, the latest two out of the catalogue; of the fifteen others the
        // oldest drops.
        QList<PlaybackPosition> seventeen;
        // Film n is left n minutes before noon, so film 1 is the latest and film 17 the oldest.
        for (qint64 id = 1; id <= 17; ++id)
            seventeen.append(left(id, 20'000, int(id)));
        QStringList fifteen;
        // Films 1 and 2 are not in films(3, 20), which leaves 3 to 17, exactly fifteen. Cutting to
        // fifteen before the lookup would keep 1 to 15 and end with thirteen.
        for (qint64 id = 3; id <= 17; ++id)
            fifteen.append(QStringLiteral("%1:50").arg(id));
        QTest::newRow("at most 15, counted among the films found")
            << seventeen << films(3, 20) << fifteen;
    }

    void theRow()
    {
        QFETCH(QList<PlaybackPosition>, positions);
        QFETCH(QList<Movie>, catalogue);
        QFETCH(QStringList, row);
        QCOMPARE(describe(ResumeRules::resumeRow(positions, catalogue)), row);
    }

    void anEntryIsTheCataloguesRecordAndSaysItsProgress()
    {
        // Two records share id 5, and the first must win. Its title holds "%2", which would be
        // replaced by the percentage if the card name were filled in by successive arg() calls.
        const QList<Movie> catalogue {record(5, QStringLiteral("Film"), QStringLiteral("Kora %2")),
                                      record(5, QStringLiteral("Film"), QStringLiteral("Doublon"))};
        const auto row = ResumeRules::resumeRow({left(5, 16'000)}, catalogue);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.constFirst().movie, catalogue.constFirst());
        // 16 000 of 40 000 ms is 0.4, which the card name shows as 40 %.
        QCOMPARE(row.constFirst().progress(), 0.4);
        QCOMPARE(ResumeRules::cardName(row.constFirst()),
                 QStringLiteral("Reprendre — Kora %2, 40 %"));
        // Halves round up: 4.5 % reads 5 %.
        QCOMPARE(ResumeRules::resumeRow({left(5, 1'800)}, catalogue).constFirst().percent(), 5);
    }
};

QTEST_GUILESS_MAIN(TestResumeRules)
#include "tst_resume_rules.moc"
