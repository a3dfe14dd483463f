#pragma once

#include "movie.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the catalogue screens (streaming, rental catalogue, rentals, free films, a series'
// seasons and episodes) decide, apart from how they lay it out. Queries are taken as typed, never
// trimmed; lower-casing is QString's.
namespace CatalogueRules {

// The catalogues' search: an empty query keeps every record; otherwise the lower-cased title or
// category contains the lower-cased query.
[[nodiscard]] bool matchesTitleOrCategory(const Movie &movie, const QString &query);
// The rentals' and free films' search: the title alone.
[[nodiscard]] bool matchesTitle(const Movie &movie, const QString &query);

// The films tab: the films (lower-cased type exactly "film") matching the query, in list order.
[[nodiscard]] QList<Movie> films(const QList<Movie> &movies, const QString &query);

// By season number, then episode number, ascending (a number that does not read counts as 0);
// records with equal numbers keep their order.
[[nodiscard]] QList<Movie> inEpisodeOrder(const QList<Movie> &episodes);

// One record per exact title, in the order the titles first appear: a later record replaces the
// title's representative when its season number is greater, or its season number equal and its
// episode number greater; with equal numbers the first one met stays.
[[nodiscard]] QList<Movie> getRepresentatives(const QList<Movie> &movies);

// A series as the series tab shows it.
struct SeriesEntry
{
    Movie representative;
    // The title's records that matched the query, in episode order: what its seasons screen gets.
    QList<Movie> episodes;
    // Distinct season texts among those records, compared as written ("1" and "01" are two).
    qsizetype seasonCount = 0;

    friend bool operator==(const SeriesEntry &, const SeriesEntry &) = default;
};

// The series tab: the records of a series matching the query, one entry per title, sorted by
// title code by code (capitals first, accented letters after z).
[[nodiscard]] QList<SeriesEntry> seriesEntries(const QList<Movie> &movies, const QString &query);

// "s" when a count of 2 or more makes its word plural, else nothing.
[[nodiscard]] QString plural(qsizetype count);
// The count, a blank and the word, plural from 2 on: "1 saison", "3 épisodes".
[[nodiscard]] QString countOf(qsizetype count, const QString &word);

// The poster grid of the films tabs and of the free films, by the window's width.
struct GridLayout
{
    Q_GADGET
    QML_VALUE_TYPE(gridLayout)
    Q_PROPERTY(int columns MEMBER columns CONSTANT)
    Q_PROPERTY(int posterHeight MEMBER posterHeight CONSTANT)
    Q_PROPERTY(int cellHeight MEMBER cellHeight CONSTANT)

public:
    int columns = 0;
    int posterHeight = 0;
    int cellHeight = 0;

    friend bool operator==(const GridLayout &, const GridLayout &) = default;
};
// The rental catalogue's cards are taller, for their price line.
enum class GridCards { Catalogue, Rental };
inline constexpr int gridSpacing = 10;
[[nodiscard]] GridLayout gridLayout(qreal windowWidth, GridCards cards = GridCards::Catalogue);

// The rentals screen's type filter entries, in menu order; the first keeps every type.
[[nodiscard]] QStringList rentalTypeFilters();
// The user's rentals matching the title query and the type filter ("Tous", or a lower-cased type
// equal to the lower-cased entry), in the service's order.
[[nodiscard]] QList<Movie> filterRentals(const QList<Movie> &rented, const QString &query,
                                         const QString &typeFilter);
// What the rentals list says when nothing is left: whether the user has no rental at all, or the
// search and filter removed every one.
[[nodiscard]] QString rentalsEmptyText(const QList<Movie> &rented);

// The free films: every record whose title matches the query, whatever its type, in list order.
[[nodiscard]] QList<Movie> freeMovies(const QList<Movie> &movies, const QString &query);

// A series' episodes by season number (a text that does not read is season 0), each season's in
// episode order.
[[nodiscard]] QMap<qint64, QList<Movie>> buildSeasons(const QList<Movie> &episodes);
// The number an episode card shows: its episode number, or, when that text does not read, its
// place in the list counting from 1 (index counts from 0).
[[nodiscard]] qint64 episodeNumberShown(const Movie &episode, qsizetype index);

} // namespace CatalogueRules
