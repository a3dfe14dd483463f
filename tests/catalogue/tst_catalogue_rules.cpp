/*
 * Checks the rules that turn a flat list of movie records into what the catalogue's tabs show:
 * searching, filtering by type, grouping episodes into series and seasons, French plurals, grid
 * measures and the texts of an empty rental list. Small builders make the records, and describe()
 * turns results back into short strings, so that an expected list reads as text and its order is
 * compared too. Tables in the _data slots feed the slot of the same name, one run per row.
 */
#include "catalogue_rules.h"

#include <QTest>

using namespace CatalogueRules;

// QVariant carries the test columns, and these declarations let it hold the two types. They have
// to stand outside any namespace and before the first addColumn() that uses them.
Q_DECLARE_METATYPE(CatalogueRules::GridCards)
Q_DECLARE_METATYPE(CatalogueRules::GridLayout)

namespace {

// The texts go through fromUtf8() so that accents in the literals survive. Movie takes its values
// by position: season and episode number are the fourth and fifth, the category the eighth.
Movie record(const char *title, const char *type, const char *season = "", const char *number = "",
             const char *category = "", qint64 id = 0)
{
    return Movie(id, QString::fromUtf8(title), QString::fromUtf8(type), QString::fromUtf8(season),
                 QString::fromUtf8(number), {}, {}, QString::fromUtf8(category), 0.0, {}, {}, {},
                 {});
}

// The type comes last so that a test can vary its spelling, as in film("b", "", "FILM"), and leave
// it out otherwise.
Movie film(const char *title, const char *category = "", const char *type = "Film")
{
    return record(title, type, "", "", category);
}

// Season and number stay texts, since several rules below turn on how they are written: "01", "x"
// or nothing at all.
Movie episode(const char *title, const char *season, const char *number, const char *category = "",
              qint64 id = 0)
{
    return record(title, "Série", season, number, category, id);
}

// "S 1/2#7": title, season/episode as written, and the id when it tells records apart.
QString describe(const Movie &movie)
{
    QString text = movie.title();
    // isSerie() decides whether the season part appears. It is looser than the rental filter: the
    // rentals table expects "S 1/1" for a record of type "serie", which the "Série" filter leaves
    // out.
    if (movie.isSerie())
        text += QLatin1Char(' ') + movie.saison() + QLatin1Char('/') + movie.episode();
    // An id of 0, the builders' default, stays out of the text; only rows with otherwise equal
    // records set one.
    if (movie.id() != 0)
        text += QLatin1Char('#') + QString::number(movie.id());
    return text;
}

// Keeps the order of the list, so comparing its result checks the sorting as well as the content.
QStringList describe(const QList<Movie> &movies)
{
    QStringList out;
    for (const Movie &movie : movies)
        out.append(describe(movie));
    return out;
}

} // namespace

class TestCatalogueRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two flags differ where only the category matches: the films tab searches title and
    // category, the free movies the title alone.
    void search_data()
    {
        QTest::addColumn<Movie>("movie");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("byTitleOrCategory");
        QTest::addColumn<bool>("byTitle");

        // An empty query matches any record, while a single blank further down is a real search
        // text and is not trimmed away.
        QTest::newRow("empty query") << film("X") << "" << true << true;
        QTest::newRow("title contains") << film("Action Man") << "Action" << true << true;
        QTest::newRow("capital title") << film("ACTION") << "Action" << true << true;
        QTest::newRow("category only") << film("X", "action") << "Action" << true << false;
        QTest::newRow("drame in the category") << film("X", "Drame") << "drame" << true << false;
        // Case is ignored for accented letters too, so "été" finds "ÉTÉ".
        QTest::newRow("accented capitals") << film("ÉTÉ INDIEN") << "été" << true << true;
        QTest::newRow("a blank is searched") << film("Le Roi") << " " << true << true;
        QTest::newRow("a blank finds no blank") << film("Roi", "Drame") << " " << false << false;
        QTest::newRow("no match") << film("Roi", "Drame") << "x" << false << false;
    }

    void search()
    {
        QFETCH(Movie, movie);
        QFETCH(QString, query);
        QFETCH(bool, byTitleOrCategory);
        QFETCH(bool, byTitle);
        QCOMPARE(matchesTitleOrCategory(movie, query), byTitleOrCategory);
        QCOMPARE(matchesTitle(movie, query), byTitle);
        // The records of this table are of type Film, so the type filter in films() takes none
        // away and the count depends on the query alone.
        QCOMPARE(films({movie}, query).size(), byTitleOrCategory ? 1 : 0);
        QCOMPARE(freeMovies({movie}, query).size(), byTitle ? 1 : 0);
    }

    // The type must be "film" as a whole, in any case: "Films" is no prefix match and the leading
    // blank of " film" is not trimmed.
    void filmsTabKeepsFilmTypesOnly()
    {
        const QList<Movie> movies = {film("a"),
                                     film("b", "", "FILM"),
                                     film("c", "", "film"),
                                     film("d", "", "Films"),
                                     film("e", "", " film"),
                                     episode("f", "1", "1")};
        QCOMPARE(describe(films(movies, {})), (QStringList {"a", "b", "c"}));
    }

    void representatives_data()
    {
        QTest::addColumn<QList<Movie>>("movies");
        QTest::addColumn<QStringList>("representatives");

        // Only a strictly greater season or episode replaces the record held, so of two equal ones
        // the id 1, met first, remains.
        QTest::newRow("equal numbers: the first met stays")
            << QList<Movie> {episode("S", "1", "3", "", 1), episode("S", "1", "3", "", 2)}
            << QStringList {"S 1/3#1"};
        // Traced: 1/9 gives way to 2/1, since the season counts before the episode, then 2/1 to
        // 2/4; 1/10 comes last and loses on its season.
        QTest::newRow("greater season, then greater episode")
            << QList<Movie> {episode("S", "1", "9"), episode("S", "2", "1"), episode("S", "2", "4"),
                             episode("S", "1", "10")}
            << QStringList {"S 2/4"};
        // Compared as texts, "9" would beat "10". The season "x" counts as 0, so its episode 99
        // does not help it.
        QTest::newRow("numbers read as numbers, unreadable as 0")
            << QList<Movie> {episode("S", "9", "1"), episode("S", "10", "1"),
                             episode("S", "x", "99")}
            << QStringList {"S 10/1"};
        // Case and a trailing blank make different titles, hence the two blanks in "S  1/1". The
        // title b keeps its first place although its later episode 1/2 becomes the representative.
        QTest::newRow("titles exact, in first appearance")
            << QList<Movie> {episode("b", "1", "1"), episode("S", "1", "1"), episode("s", "1", "1"),
                             episode("S ", "1", "1"), episode("b", "1", "2")}
            << QStringList {"b 1/2", "S 1/1", "s 1/1", "S  1/1"};
    }

    void representatives()
    {
        QFETCH(QList<Movie>, movies);
        QFETCH(QStringList, representatives);
        QCOMPARE(describe(getRepresentatives(movies)), representatives);
    }

    void seriesTab_data()
    {
        QTest::addColumn<QList<Movie>>("movies");
        QTest::addColumn<QString>("query");
        // "title: N saisons [episodes]", one per series in display order.
        QTest::addColumn<QStringList>("series");

        // Sorted by code, not by the rules of a language: A is 65, a is 97, b is 98 and é is 233.
        QTest::newRow("titles by character code")
            << QList<Movie> {episode("b", "1", "1"), episode("é", "1", "1"), episode("A", "1", "1"),
                             episode("a", "1", "1")}
            << ""
            << QStringList {"A: 1 saison [A 1/1]", "a: 1 saison [a 1/1]", "b: 1 saison [b 1/1]",
                            "é: 1 saison [é 1/1]"};
        // The count goes by the text of the season: "1" and "01" make two, and an empty season
        // counts as one. The sorting reads numbers instead, which puts 1/1 before 01/2.
        // buildSeasons(), tested below, merges "1" and "01".
        QTest::newRow("season texts counted as written")
            << QList<Movie> {episode("S", "2", "1"), episode("S", "1", "2"),
                             episode("S", "1", "1"), episode("T", "", "1"),
                             episode("U", "1", "1"), episode("U", "01", "2")}
            << ""
            << QStringList {"S: 2 saisons [S 1/1 S 1/2 S 2/1]", "T: 1 saison [T /1]",
                            "U: 2 saisons [U 1/1 U 01/2]"};
        // The query is applied before the grouping, so the season count covers only the episodes
        // that match: two of three here. The film titled Drame matches the query but is no series.
        QTest::newRow("a query on some episodes' category keeps only those")
            << QList<Movie> {episode("S", "1", "1", "Drame"), episode("S", "2", "1", "Comédie"),
                             episode("S", "3", "1", "Drame"), film("Drame")}
            << "drame" << QStringList {"S: 2 saisons [S 1/1 S 3/1]"};
        QTest::newRow("films and other types are no series")
            << QList<Movie> {film("A"), record("B", "Documentaire", "1", "1")} << ""
            << QStringList {};
    }

    void seriesTab()
    {
        QFETCH(QList<Movie>, movies);
        QFETCH(QString, query);
        QFETCH(QStringList, series);
        QStringList shown;
        for (const SeriesEntry &entry : seriesEntries(movies, query)) {
            // The representative must be the one the entry's own episodes give, not one taken from
            // episodes the query removed. constFirst() needs a list that is not empty, so an entry
            // must have at least one episode.
            QCOMPARE(entry.representative, getRepresentatives(entry.episodes).constFirst());
            shown.append(entry.representative.title() + QStringLiteral(": ")
                         + countOf(entry.seasonCount, QStringLiteral("saison"))
                         + QStringLiteral(" [") + describe(entry.episodes).join(QLatin1Char(' '))
                         + QLatin1Char(']'));
        }
        // Compared once after the loop, so that missing, extra or misplaced series fail as well.
        QCOMPARE(shown, series);
    }

    // French keeps the singular for 0 as well as 1; the plural starts at 2. plural() gives only
    // the ending, for words that agree with the count, such as "disponibles".
    void plurals()
    {
        QCOMPARE(countOf(0, QStringLiteral("saison")), QStringLiteral("0 saison"));
        QCOMPARE(countOf(1, QStringLiteral("épisode")), QStringLiteral("1 épisode"));
        QCOMPARE(countOf(2, QStringLiteral("épisode")), QStringLiteral("2 épisodes"));
        QCOMPARE(countOf(3, QStringLiteral("saison")) + QStringLiteral(" disponible") + plural(3),
                 QStringLiteral("3 saisons disponibles"));
    }

    void grid_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<GridCards>("cards");
        QTest::addColumn<GridLayout>("layout");

        const auto catalogue = GridCards::Catalogue;
        const auto rental = GridCards::Rental;
        // The widths stand on both sides of the limits, which belong to the smaller layout: 600
        // still gives 3 and 601 gives 4. The first value changes after 600 and 900, the other two
        // after 700.
        QTest::newRow("600") << 600.0 << catalogue << GridLayout {3, 150, 210};
        QTest::newRow("601") << 601.0 << catalogue << GridLayout {4, 150, 210};
        QTest::newRow("700") << 700.0 << catalogue << GridLayout {4, 150, 210};
        QTest::newRow("701") << 701.0 << catalogue << GridLayout {4, 290, 345};
        QTest::newRow("900") << 900.0 << catalogue << GridLayout {4, 290, 345};
        QTest::newRow("901") << 901.0 << catalogue << GridLayout {6, 290, 345};
        // Rental cards differ from catalogue cards in the last value only: 220 against 210, and
        // 360 against 345.
        QTest::newRow("rental 700") << 700.0 << rental << GridLayout {4, 150, 220};
        QTest::newRow("rental 701") << 701.0 << rental << GridLayout {4, 290, 360};
        QTest::newRow("rental 901") << 901.0 << rental << GridLayout {6, 290, 360};
    }

    void grid()
    {
        QFETCH(qreal, width);
        QFETCH(GridCards, cards);
        QFETCH(GridLayout, layout);
        QCOMPARE(gridLayout(width, cards), layout);
    }

    void rentals_data()
    {
        QTest::addColumn<QList<Movie>>("rented");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("emptyText"); // when nothing is shown

        // The four records separate the rules: one has "Drame" in its title, one in its category,
        // and the two series differ in the accent of their type.
        const QList<Movie> mixed = {film("Le Drame"), film("Nuit", "Drame", "FILM"),
                                    record("S", "serie", "1", "1"), record("T", "SÉRIE", "1", "2")};
        const QString none = QStringLiteral("Vous n'avez pas encore loué de film");
        const QString noneFound = QStringLiteral("Aucun film trouvé");
        // Having no rentals at all has its own text, which wins over the "none found" text even
        // when a query and a filter are set.
        QTest::newRow("no rentals, whatever the query and filter")
            << QList<Movie> {} << "x"
            << "Série" << QStringList {} << none;
        QTest::newRow("every type")
            << mixed << ""
            << "Tous" << QStringList {"Le Drame", "Nuit", "S 1/1", "T 1/2"} << "";
        QTest::newRow("films of any case") << mixed << ""
                                           << "Film" << QStringList {"Le Drame", "Nuit"} << "";
        // Case is ignored but the accent is not: "SÉRIE" passes the filter and "serie" does not.
        QTest::newRow("series need the accent") << mixed << ""
                                                << "Série" << QStringList {"T 1/2"} << "";
        QTest::newRow("the title alone is searched") << mixed << "drame"
                                                     << "Tous" << QStringList {"Le Drame"} << "";
        QTest::newRow("films only, series asked") << QList<Movie> {film("A")} << ""
                                                  << "Série" << QStringList {} << noneFound;
    }

    void rentals()
    {
        QFETCH(QList<Movie>, rented);
        QFETCH(QString, query);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFETCH(QString, emptyText);
        // Makes sure the row uses a filter that is really offered; a misspelt one could otherwise
        // give an empty list and look like a result.
        QVERIFY(rentalTypeFilters().contains(filter));
        QCOMPARE(describe(filterRentals(rented, query, filter)), shown);
        // The empty text is compared only when nothing is shown; the other rows leave that column
        // blank.
        if (shown.isEmpty())
            QCOMPARE(rentalsEmptyText(rented), emptyText);
    }

    // Free movies are not filtered by type, and episodes are not gathered into series. "policier"
    // occurs only in a category, which this search does not look at.
    void freeFilmsKeepEveryTypeAsItself()
    {
        const QList<Movie> free
            = {episode("S", "1", "2"), record("Concert", "Spectacle"), film("Nuit", "Policier")};
        QCOMPARE(describe(freeMovies(free, {})), (QStringList {"S 1/2", "Concert", "Nuit"}));
        QVERIFY(freeMovies(free, QStringLiteral("policier")).isEmpty());
    }

    void seasons_data()
    {
        QTest::addColumn<QList<Movie>>("episodes");
        // "season: episodes" in ascending season order.
        QTest::addColumn<QStringList>("seasons");

        QTest::newRow("grouped and sorted")
            << QList<Movie> {episode("S", "2", "5"), episode("S", "1", "1"), episode("S", "2", "3")}
            << QStringList {"1: S 1/1", "2: S 2/3 S 2/5"};
        // Seasons are keyed by number, so "01" and "1" meet under key 1, while the records keep
        // their own spelling.
        QTest::newRow("1 and 01 are one season")
            << QList<Movie> {episode("S", "01", "2"), episode("S", "1", "1")}
            << QStringList {"1: S 1/1 S 01/2"};
        // An empty season and "Saison 2" are both unreadable as numbers and share key 0; the 2
        // inside the text is not picked out. Within the season the episodes are still sorted, 1
        // before 2.
        QTest::newRow("unreadable seasons are season 0, first")
            << QList<Movie> {episode("S", "1", "1"), episode("S", "", "2"),
                             episode("S", "Saison 2", "1")}
            << QStringList {"0: S Saison 2/1 S /2", "1: S 1/1"};
        QTest::newRow("an unreadable episode sorts as 0")
            << QList<Movie> {episode("S", "1", "1"), episode("S", "1", "bonus")}
            << QStringList {"1: S 1/bonus S 1/1"};
    }

    void seasons()
    {
        QFETCH(QList<Movie>, episodes);
        QFETCH(QStringList, seasons);
        QStringList shown;
        const auto built = buildSeasons(episodes);
        // The result is walked as it comes, with no sorting here, so the ascending order of the
        // keys is part of what is checked.
        for (auto season = built.cbegin(); season != built.cend(); ++season)
            shown.append(QString::number(season.key()) + QStringLiteral(": ")
                         + describe(season.value()).join(QLatin1Char(' ')));
        QCOMPARE(shown, seasons);
    }

    // A readable number is shown as it is, whatever the position. Otherwise the position, counted
    // from 0, gives the number: 2 becomes 3, and 0 becomes 1.
    void episodeNumbers()
    {
        QCOMPARE(episodeNumberShown(episode("S", "1", "7"), 0), 7);
        QCOMPARE(episodeNumberShown(episode("S", "1", "bonus"), 2), 3);
        QCOMPARE(episodeNumberShown(episode("S", "1", ""), 0), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
