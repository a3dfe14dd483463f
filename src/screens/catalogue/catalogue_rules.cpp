#include "catalogue_rules.h"

#include "json_read.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

namespace CatalogueRules {

namespace {

bool contains(const QString &text, const QString &query)
{
    return text.toLower().contains(query.toLower());
}

// Sorts by season then episode number, reading each record's numbers once rather than at every
// comparison; the position breaks ties so that equal numbers keep their order.
QList<Movie> sortedBy(const QList<Movie> &movies, bool bySeason)
{
    std::vector<std::tuple<qint64, qint64, qsizetype>> order;
    order.reserve(static_cast<size_t>(movies.size()));
    for (qsizetype i = 0; i < movies.size(); ++i)
        order.emplace_back(bySeason ? movies[i].seasonNumber() : 0, movies[i].episodeNumber(), i);
    std::sort(order.begin(), order.end());
    QList<Movie> sorted;
    sorted.reserve(movies.size());
    for (const auto &[season, episode, index] : order)
        sorted.append(movies[index]);
    return sorted;
}

} // namespace

bool matchesTitleOrCategory(const Movie &movie, const QString &query)
{
    return query.isEmpty() || contains(movie.title(), query) || contains(movie.categorie(), query);
}

bool matchesTitle(const Movie &movie, const QString &query)
{
    return query.isEmpty() || contains(movie.title(), query);
}

QList<Movie> films(const QList<Movie> &movies, const QString &query)
{
    QList<Movie> kept;
    for (const Movie &movie : movies) {
        if (movie.isFilm() && matchesTitleOrCategory(movie, query))
            kept.append(movie);
    }
    return kept;
}

QList<Movie> inEpisodeOrder(const QList<Movie> &episodes)
{
    return sortedBy(episodes, true);
}

QList<Movie> getRepresentatives(const QList<Movie> &movies)
{
    QList<Movie> representatives;
    QHash<QString, qsizetype> indexOfTitle;
    for (const Movie &movie : movies) {
        const auto found = indexOfTitle.constFind(movie.title());
        if (found == indexOfTitle.constEnd()) {
            indexOfTitle.insert(movie.title(), representatives.size());
            representatives.append(movie);
            continue;
        }
        Movie &current = representatives[*found];
        if (std::pair(movie.seasonNumber(), movie.episodeNumber())
            > std::pair(current.seasonNumber(), current.episodeNumber()))
            current = movie;
    }
    return representatives;
}

QList<SeriesEntry> seriesEntries(const QList<Movie> &movies, const QString &query)
{
    QList<Movie> matching;
    QHash<QString, QList<Movie>> episodesOfTitle;
    for (const Movie &movie : movies) {
        if (movie.isSerie() && matchesTitleOrCategory(movie, query)) {
            matching.append(movie);
            episodesOfTitle[movie.title()].append(movie);
        }
    }
    QList<SeriesEntry> entries;
    for (const Movie &representative : getRepresentatives(matching)) {
        const QList<Movie> &episodes = episodesOfTitle[representative.title()];
        QSet<QString> seasons;
        for (const Movie &episode : episodes)
            seasons.insert(episode.saison());
        entries.append({representative, inEpisodeOrder(episodes), seasons.size()});
    }
    std::sort(entries.begin(), entries.end(), [](const SeriesEntry &a, const SeriesEntry &b) {
        return a.representative.title() < b.representative.title();
    });
    return entries;
}

QString plural(qsizetype count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

QString countOf(qsizetype count, const QString &word)
{
    return QString::number(count) + QLatin1Char(' ') + word + plural(count);
}

GridLayout gridLayout(qreal windowWidth, GridCards cards)
{
    const bool tall = windowWidth > 700;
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
    const bool everyType = typeFilter == rentalTypeFilters().constFirst();
    const QString type = typeFilter.toLower();
    QList<Movie> kept;
    for (const Movie &movie : rented) {
        if (matchesTitle(movie, query) && (everyType || movie.type().toLower() == type))
            kept.append(movie);
    }
    return kept;
}

QString rentalsEmptyText(const QList<Movie> &rented)
{
    return rented.isEmpty() ? QStringLiteral("Vous n'avez pas encore loué de film")
                            : QStringLiteral("Aucun film trouvé");
}

QList<Movie> freeMovies(const QList<Movie> &movies, const QString &query)
{
    QList<Movie> kept;
    for (const Movie &movie : movies) {
        if (matchesTitle(movie, query))
            kept.append(movie);
    }
    return kept;
}

QMap<qint64, QList<Movie>> buildSeasons(const QList<Movie> &episodes)
{
    QMap<qint64, QList<Movie>> seasons;
    for (const Movie &episode : episodes)
        seasons[episode.seasonNumber()].append(episode);
    for (QList<Movie> &season : seasons)
        season = sortedBy(season, false);
    return seasons;
}

qint64 episodeNumberShown(const Movie &episode, qsizetype index)
{
    return JsonRead::parseWholeNumber(episode.episode()).value_or(index + 1);
}

} // namespace CatalogueRules
