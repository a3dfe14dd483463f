#pragma once

#include "movie.h"

#include <QMap>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Router;

// The seasons screen and the episodes screen of a series, working on the records handed over in
// the route data (nothing is fetched): the seasons in ascending order with their first episode
// and count, the season's episodes with the number each card shows, and where a card leads.
class SeriesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant routeData READ routeData WRITE setRouteData NOTIFY changed REQUIRED)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(Movie representative READ representative NOTIFY changed)
    Q_PROPERTY(qint64 season READ season NOTIFY changed)
    // One map per season: `season` (number), `first` (its first episode), `count` ("3 épisodes").
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
    Q_PROPERTY(QString seasonsHeading READ seasonsHeading NOTIFY changed)
    // One map per episode, in the order handed over: `movie` and `number` (the number shown).
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
    Q_PROPERTY(QString episodesHeading READ episodesHeading NOTIFY changed)

public:
    // The controller of the process' router, as QML makes it.
    explicit SeriesController(QObject *parent = nullptr);
    SeriesController(Router &router, QObject *parent);

    [[nodiscard]] QVariant routeData() const { return m_routeData; }
    void setRouteData(const QVariant &data);
    [[nodiscard]] QString title() const;
    [[nodiscard]] Movie representative() const;
    [[nodiscard]] qint64 season() const;
    [[nodiscard]] QVariantList seasons() const;
    // "2 saisons disponibles"
    [[nodiscard]] QString seasonsHeading() const;
    [[nodiscard]] QVariantList episodes() const;
    // "1 épisode"
    [[nodiscard]] QString episodesHeading() const;

    // A season card: its episodes, headed by its first one.
    Q_INVOKABLE void openSeason(int index);
    // An episode card: its details, like a film's.
    Q_INVOKABLE void openEpisode(int index);

Q_SIGNALS:
    void changed();

private:
    Router &m_router;
    QVariantMap m_routeData;
    QList<Movie> m_episodes;
    // The episodes by season number, worked out once from those handed over.
    QMap<qint64, QList<Movie>> m_seasons;
};
