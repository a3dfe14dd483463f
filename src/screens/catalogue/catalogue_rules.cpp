/*
 * Filters, groups and orders lists of movies for the catalogue screens, and words their counts and
 * sizes their grids. The functions take what they need as arguments and return new values, so the
 * caller's lists stay untouched. The longest path is seriesEntries(): it filters the records,
 * groups them by title, picks one record per title with getRepresentatives() and sorts the groups
 * with inEpisodeOrder(), which buildSeasons() uses as well.
 */
#include "catalogue_rules.h"

#include "json_scalar.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

namespace CatalogueRules {

namespace {

// The query, lower-cased once for a whole list rather than once per record.
class Search
{
public:
    explicit Search(const QString &query)
        : m_query(query.toLower())
    { }

    [[nodiscard]] bool inTitle(const Movie &movie) const
    {
        // An empty string is contained in any title; testing for it first spares lower-casing the
        // title.
        return m_query.isEmpty() || movie.title().toLower().contains(m_query);
    }
    [[nodiscard]] bool inTitleOrCategory(const Movie &movie) const
    {
        // An empty query already passes inTitle(), so the category is read just for titles that
        // miss.
        return inTitle(movie) || movie.categorie().toLower().contains(m_query);
    }

private:
    QString m_query;
};

} // namespace

bool matchesTitleOrCategory(const Movie &movie, const QString &query)
{
    return Search(query).inTitleOrCategory(movie);
}

bool matchesTitle(const Movie &movie, const QString &query)
{
    return Search(query).inTitle(movie);
}

QList<Movie> films(const QList<Movie> &movies, const QString &query)
{
    const Search search(query);
    QList<Movie> kept;
    for (const Movie &movie : movies) {
        if (movie.isFilm() && search.inTitleOrCategory(movie))
            kept.append(movie);
    }
    return kept;
}

QList<Movie> inEpisodeOrder(const QList<Movie> &episodes)
{
    // The numbers are read once per episode rather than at every comparison; the position
    // breaks ties, so that equal numbers keep their order.
    std::vector<std::tuple<qint64, qint64, qsizetype>> order;
    order.reserve(static_cast<size_t>(episodes.size()));
    for (qsizetype i = 0; i < episodes.size(); ++i)
        order.emplace_back(episodes[i].seasonNumber(), episodes[i].episodeNumber(), i);
    // Tuples compare field by field: season, episode, then position. No two positions are equal,
    // so the unstable std::sort() still gives one fixed result: (1, 2, 0), (1, 1, 1), (1, 2, 2)
    // becomes (1, 1, 1), (1, 2, 0), (1, 2, 2).
    std::sort(order.begin(), order.end());
    QList<Movie> sorted;
    sorted.reserve(episodes.size());
    for (const auto &[season, episode, index] : order)
        sorted.append(episodes[index]);
    return sorted;
}

QList<Movie> getRepresentatives(const QList<Movie> &movies)
{
    QList<Movie> representatives;
    // Holds positions in representatives rather than references, because append() may move the
    // list's storage.
    QHash<QString, qsizetype> indexOfTitle;
    for (const Movie &movie : movies) {
        const auto found = indexOfTitle.constFind(movie.title());
        if (found == indexOfTitle.constEnd()) {
            indexOfTitle.insert(movie.title(), representatives.size());
            representatives.append(movie);
            continue;
        }
        Movie &current = representatives[*found];
        // Season 2 episode 1 beats season 1 episode 9, since pairs compare their first member
        // first. The winner is written over the old record, so the title keeps its place.
        if (std::pair(movie.seasonNumber(), movie.episodeNumber())
            > std::pair(current.seasonNumber(), current.episodeNumber()))
            current = movie;
    }
    return representatives;
}

QList<SeriesEntry> seriesEntries(const QList<Movie> &movies, const QString &query)
{
    const Search search(query);
    QList<Movie> matching;
    QHash<QString, QList<Movie>> episodesOfTitle;
    for (const Movie &movie : movies) {
        if (movie.isSerie() && search.inTitleOrCategory(movie)) {
            matching.append(movie);
            // Filled from the same records as matching, so the lookup by a representative's title
            // below finds a list with at least one episode.
            episodesOfTitle[movie.title()].append(movie);
        }
    }
    QList<SeriesEntry> entries;
    for (const Movie &representative : getRepresentatives(matching)) {
        const QList<Movie> &episodes = episodesOfTitle[representative.title()];
        // A set of season texts, whereas buildSeasons() groups by season number: two different
        // texts that do not read count as two here and share season 0 there.
        QSet<QString> seasons;
        for (const Movie &episode : episodes)
            seasons.insert(episode.saison());
        entries.append({representative, inEpisodeOrder(episodes), seasons.size()});
    }
    // There is one entry per title, so no two compare equal and an unstable sort is enough.
    std::sort(entries.begin(), entries.end(), [](const SeriesEntry &a, const SeriesEntry &b) {
        return a.representative.title() < b.representative.title();
    });
    return entries;
}

QString plural(qsizetype count)
{
    // Zero takes the singular, as French does: "0 saison".
    return count >= 2 ? QStringLiteral("s") : QString();
}

QString countOf(qsizetype count, const QString &word)
{
    return QString::number(count) + QLatin1Char(' ') + word + plural(count);
}

GridLayout gridLayout(qreal windowWidth, GridCards cards)
{
    const bool tall = windowWidth > 700;
    // The columns change at other widths than the heights do, and the bounds themselves belong to
    // the smaller size: 600 gives 3 columns, 650 gives 4 with posters of 150, 800 gives 4 with
    // posters of 290, and 1000 gives 6.
    const int columns = windowWidth > 900 ? 6 : windowWidth > 600 ? 4 : 3;
    const int cellHeight = cards == GridCards::Rental ? (tall ? 360 : 220) : (tall ? 345 : 210);
    return {columns, tall ? 290 : 150, cellHeight};
}

QStringList rentalTypeFilters()
{
    return {QStringLiteral("Tous"), QStringLiteral("Film"), QStringLiteral("Série")};
}

QList<Movie> filterRentals(const QList<Movie> &rented, const QString &query,
                           const QString &typeFilter)
{
    // The first entry is compared as written, while the others go by lower case: "Série" becomes
    // "série" and keeps a type "SÉRIE", but not "serie", as accents count.
    const bool everyType = typeFilter == rentalTypeFilters().constFirst();
    const QString type = typeFilter.toLower();
    const Search search(query);
    QList<Movie> kept;
    for (const Movie &movie : rented) {
        if (search.inTitle(movie) && (everyType || movie.type().toLower() == type))
            kept.append(movie);
    }
    return kept;
}

QString rentalsEmptyText(const QList<Movie> &rented)
{
    // Needs the user's whole list, not the filtered one: a filtered list that came out empty would
    // give the sentence for a user without rentals.
    return rented.isEmpty() ? QStringLiteral("Vous n'avez pas encore loué de film")
                            : QStringLiteral("Aucun film trouvé");
}

QList<Movie> freeMovies(const QList<Movie> &movies, const QString &query)
{
    const Search search(query);
    QList<Movie> kept;
    for (const Movie &movie : movies) {
        if (search.inTitle(movie))
            kept.append(movie);
    }
    return kept;
}

QMap<qint64, QList<Movie>> buildSeasons(const QList<Movie> &episodes)
{
    // QMap keeps its keys ascending, so walking the result gives the seasons in order. A key is
    // made when an episode is appended, so no season is empty and callers may take its first
    // episode.
    QMap<qint64, QList<Movie>> seasons;
    for (const Movie &episode : episodes)
        seasons[episode.seasonNumber()].append(episode);
    // Within one season the episode order is the order by episode number.
    for (QList<Movie> &season : seasons)
        season = inEpisodeOrder(season);
    return seasons;
}

qint64 episodeNumberShown(const Movie &episode, qsizetype index)
{
    // value_or() replaces a missing number, not a zero: index 4 gives 5 when the text does not
    // read.
    return JsonRead::parseWholeNumber(episode.episode()).value_or(index + 1);
}

} // namespace CatalogueRules
