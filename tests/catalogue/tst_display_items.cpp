/*
 * Checks how a flat list of films and episodes becomes the entries of a catalogue row: films
 * first, then one entry per series with its episodes sorted. Two small builders make the input,
 * and describe() turns the result into short strings, so that each data row can state its expected
 * outcome in one line. The grouping test then repeats each row with limits, and the last test
 * looks at what the strings leave out, the ids. No window or service takes part.
 */
#include "display_items.h"

#include <QTest>

namespace {

Movie film(const char *title, const char *type = "Film")
{
    return Movie(0, QString::fromUtf8(title), QString::fromUtf8(type), {}, {}, {}, {}, {}, 0.0, {},
                 {}, {}, {});
}

Movie episode(const char *title, const char *season, const char *number, qint64 id = 0)
{
    return Movie(id, QString::fromUtf8(title), QStringLiteral("Série"), QString::fromUtf8(season),
                 QString::fromUtf8(number), {}, {}, {}, 0.0, {}, {}, {}, {});
}

// "A", "S [1/1 1/2 2/1]": each entry as its title, and a series' episodes as season/episode.
QStringList describe(const QList<DisplayItem> &items)
{
    // Films and series are told apart by the brackets. A film that carries episodes gets a mark
    // that no expected entry contains, so it fails the comparison instead of passing as a plain
    // film.
    QStringList out;
    for (const DisplayItem &item : items) {
        QString entry = item.movie.title();
        if (item.isSeries) {
            QStringList episodes;
            for (const Movie &movie : item.episodes)
                episodes.append(movie.saison() + QLatin1Char('/') + movie.episode());
            entry += QStringLiteral(" [") + episodes.join(QLatin1Char(' ')) + QLatin1Char(']');
        } else if (!item.episodes.isEmpty()) {
            entry += QStringLiteral(" (film with episodes)");
        }
        out.append(entry);
    }
    return out;
}

} // namespace

class TestDisplayItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grouping_data()
    {
        QTest::addColumn<QList<Movie>>("movies");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("films first, series folded and sorted")
            << QList<Movie> {film("A"), episode("S", "1", "2"), film("B"), episode("S", "2", "1"),
                             episode("S", "1", "1")}
            << QStringList {"A", "B", "S [1/1 1/2 2/1]"};
        QTest::newRow("seasons sort as numbers")
            << QList<Movie> {episode("S", "10", "1"), episode("S", "9", "1"),
                             episode("S", "9", "10"), episode("S", "9", "2")}
            << QStringList {"S [9/1 9/2 9/10 10/1]"};
        // "" and "Saison 2" both read as season 0, so they stand together before season 1 and
        // their episodes, 1 and 3, decide between them. The original texts are kept in the result.
        QTest::newRow("unreadable season counts as 0")
            << QList<Movie> {episode("S", "1", "1"), episode("S", "", "3"),
                             episode("S", "Saison 2", "1")}
            << QStringList {"S [Saison 2/1 /3 1/1]"};
        QTest::newRow("titles compared exactly")
            << QList<Movie> {episode("Mon Film", "1", "1"), episode("mon film", "1", "1"),
                             episode("Mon Film ", "1", "1")}
            << QStringList {"Mon Film [1/1]", "mon film [1/1]", "Mon Film  [1/1]"};
        QTest::newRow("series in order of first appearance")
            << QList<Movie> {episode("Y", "1", "1"), episode("X", "1", "1"), episode("Y", "1", "2")}
            << QStringList {"Y [1/1 1/2]", "X [1/1]"};
        // The case is ignored, but a trailing space, a plural, an empty type or an unknown one
        // leaves the record out altogether. "SERIE" without its accent still makes a series, here
        // with empty season and episode texts.
        QTest::newRow("film types")
            << QList<Movie> {film("a", "Film"),         film("b", "FILM"),  film("c", "film"),
                             film("d", "Films"),        film("e", "Film "), film("f", ""),
                             film("g", "documentaire"), film("h", "SERIE")}
            << QStringList {"a", "b", "c", "h [/]"};
        QTest::newRow("films before series, wherever they stand")
            << QList<Movie> {episode("S", "1", "1"), film("a", "Film"), episode("S", "1", "2"),
                             film("b", "Film")}
            << QStringList {"a", "b", "S [1/1 1/2]"};
        QTest::newRow("empty list") << QList<Movie>() << QStringList();
    }

    void grouping()
    {
        QFETCH(QList<Movie>, movies);
        QTEST(describe(buildDisplayItems(movies)), "entries");

        // A row keeps the first entries: made with a limit, they are the same ones.
        QFETCH(QStringList, entries);
        // Goes from 0, which must give an empty list, to one more than there are entries, which
        // must give them all.
        for (qsizetype limit = 0; limit <= entries.size() + 1; ++limit)
            QCOMPARE(describe(buildDisplayItems(movies, limit)),
                     entries.first(std::min(limit, entries.size())));
    }

    void representativeIsTheLastEpisode()
    {
        // Received as 21, 15, 23, the episodes sort as 1/5, 2/1, 2/3, that is 15, 21, 23; the last
        // one, 23, lends its film to the entry.
        const QList<DisplayItem> items = buildDisplayItems(
            {episode("S", "2", "1", 21), episode("S", "1", "5", 15), episode("S", "2", "3", 23)});
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].isSeries);
        QCOMPARE(items[0].movie.id(), qint64(23));

        // A single episode is still a series.
        const QList<DisplayItem> single = buildDisplayItems({episode("Solo", "1", "1", 7)});
        QVERIFY(single[0].isSeries);
        QCOMPARE(single[0].movie.id(), qint64(7));
        QCOMPARE(single[0].episodes.size(), 1);
    }
};

// A core application is enough here, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDisplayItems)
#include "tst_display_items.moc"
