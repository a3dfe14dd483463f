/*
 * Serves the seasons of a series and the episodes of one season from the map that a route hands
 * over. setRouteData() unpacks the episodes and groups them by season, and the getters read that
 * result. openSeason() builds a map with the same keys for the chosen season and passes it to the
 * router, while openEpisode() opens a single film.
 */
#include "series_controller.h"

#include "app_context.h"
#include "catalogue_rules.h"
#include "router.h"

#include <QSequentialIterable>

namespace {

// These keys are used both to read a route's map and to write the next one in openSeason(), so the
// two sides must stay in step.
const QString titleKey = QStringLiteral("title");
const QString seasonKey = QStringLiteral("season");
const QString episodesKey = QStringLiteral("episodes");
const QString representativeKey = QStringLiteral("representative");

// The episodes as handed over: a list of films, also when it went through QML as a sequence.
QList<Movie> moviesIn(const QVariant &value)
{
    // The exact list type is taken whole and another sequence item by item; a value that is
    // neither gives an empty list. An item that does not convert becomes a default Movie, so the
    // later positions do not shift.
    if (value.metaType() == QMetaType::fromType<QList<Movie>>())
        return value.value<QList<Movie>>();
    QList<Movie> movies;
    if (value.canConvert<QSequentialIterable>()) {
        for (const QVariant &item : value.value<QSequentialIterable>())
            movies.append(item.value<Movie>());
    }
    return movies;
}

} // namespace

SeriesController::SeriesController(QObject *parent)
    : SeriesController(*AppContext::instance()->router(), parent)
{ }

SeriesController::SeriesController(Router &router, QObject *parent)
    : QObject(parent)
    , m_router(router)
{ }

void SeriesController::setRouteData(const QVariant &data)
{
    // Data that is not a map becomes an empty one, which leaves no episodes and no seasons.
    m_routeData = data.toMap();
    m_episodes = moviesIn(m_routeData.value(episodesKey));
    m_seasons = CatalogueRules::buildSeasons(m_episodes);
    // Emitted last, so that listeners read the new episodes and seasons together.
    Q_EMIT changed();
}

QString SeriesController::title() const
{
    return m_routeData.value(titleKey).toString();
}

Movie SeriesController::representative() const
{
    return m_routeData.value(representativeKey).value<Movie>();
}

qint64 SeriesController::season() const
{
    // Gives 0 when the map holds no season.
    return m_routeData.value(seasonKey).toLongLong();
}

QVariantList SeriesController::seasons() const
{
    QVariantList seasons;
    for (auto it = m_seasons.cbegin(); it != m_seasons.cend(); ++it) {
        // constFirst() needs a season with an episode, which buildSeasons() ensures; it is the one
        // with the lowest number.
        seasons.append(QVariantMap {
            {seasonKey, it.key()},
            {QStringLiteral("first"), QVariant::fromValue(it->constFirst())},
            {QStringLiteral("count"),
             CatalogueRules::countOf(it->size(), QStringLiteral("épisode"))},
        });
    }
    return seasons;
}

QString SeriesController::seasonsHeading() const
{
    const qsizetype count = m_seasons.size();
    // The adjective agrees with the noun: "1 saison disponible", "3 saisons disponibles".
    return CatalogueRules::countOf(count, QStringLiteral("saison")) + QStringLiteral(" disponible")
        + CatalogueRules::plural(count);
}

QVariantList SeriesController::episodes() const
{
    QVariantList episodes;
    for (qsizetype i = 0; i < m_episodes.size(); ++i) {
        episodes.append(QVariantMap {
            {QStringLiteral("movie"), QVariant::fromValue(m_episodes[i])},
            {QStringLiteral("number"), CatalogueRules::episodeNumberShown(m_episodes[i], i)},
        });
    }
    return episodes;
}

QString SeriesController::episodesHeading() const
{
    return CatalogueRules::countOf(m_episodes.size(), QStringLiteral("épisode"));
}

void SeriesController::openSeason(int index)
{
    // Tested first, because moving an iterator past the end is undefined.
    if (index < 0 || index >= m_seasons.size())
        return;
    // Counts in the ascending key order that seasons() lists: with seasons 0, 2 and 5, index 1 is
    // season 2.
    const auto season = std::next(m_seasons.cbegin(), index);
    // The representative passed on is the season's first episode, not the one this controller
    // received.
    m_router.open(QStringLiteral("/series-episodes"),
                  QVariantMap {{titleKey, title()},
                               {seasonKey, season.key()},
                               {episodesKey, QVariant::fromValue(season.value())},
                               {representativeKey, QVariant::fromValue(season->constFirst())}});
}

void SeriesController::openEpisode(int index)
{
    // Indexes the list in the order handed over, the same order that episodes() returns.
    if (index >= 0 && index < m_episodes.size())
        m_router.openMovie(m_episodes.at(index));
}
