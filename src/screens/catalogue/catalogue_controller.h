#pragma once

#include "catalogue_rules.h"
#include "movie_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AsyncProvider;
class Router;

// A catalogue's series tab: one row per series, its representative and the count of its seasons.
class SeriesListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by the screens' controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { MovieRole = Qt::UserRole + 1, SubtitleRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] const QList<CatalogueRules::SeriesEntry> &entries() const { return m_entries; }
    void setEntries(QList<CatalogueRules::SeriesEntry> entries);

Q_SIGNALS:
    void countChanged();

private:
    QList<CatalogueRules::SeriesEntry> m_entries;
};

// The state and the handlers of a catalogue screen: one list of the service (loading, error or
// data), the query typed in its search field, and what the query keeps of it: the films grid
// and, for the streaming and rental catalogues, the series tab. QML makes it as one of the three
// catalogues below.
class CatalogueController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made as StreamingController, RentalCatalogueController or FreeFilmsController")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(MovieListModel *films READ films CONSTANT)
    Q_PROPERTY(SeriesListModel *series READ series CONSTANT)

public:
    enum class Catalogue {
        Streaming, // films of type "film" and series, searched by title or category
        Rental, // the same, with the rental cards' taller cells
        Free, // every record as its own card, searched by title
    };
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    CatalogueController(Catalogue catalogue, AsyncProvider &provider, Router &router,
                        QObject *parent);

    [[nodiscard]] const QString &query() const { return m_query; }
    // The field's whole text, as typed (never trimmed).
    void setQuery(const QString &query);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] MovieListModel *films() { return &m_films; }
    // Worked out the first time the series tab asks for them, then kept up to date.
    [[nodiscard]] SeriesListModel *series();

    // Pull-to-refresh: the list is fetched again; the one shown stays until the new one arrives.
    Q_INVOKABLE void refresh();
    // A film card opens its details; a series card its seasons.
    Q_INVOKABLE void openFilm(int index);
    Q_INVOKABLE void openSeries(int index);
    // The grid's columns and heights for a window of that width.
    Q_INVOKABLE [[nodiscard]] CatalogueRules::GridLayout grid(qreal windowWidth) const;

Q_SIGNALS:
    void queryChanged();
    void stateChanged();

private:
    void takeList();
    void applyQuery();

    Catalogue m_catalogue;
    AsyncProvider &m_provider;
    Router &m_router;
    QList<Movie> m_list;
    QString m_query;
    State m_state = State::Loading;
    MovieListModel m_films;
    SeriesListModel m_series;
    bool m_seriesShown = false;
};

// "En streaming": what a subscription lets one watch.
class StreamingController : public CatalogueController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StreamingController(QObject *parent = nullptr);
};

// "En location": what can be rented.
class RentalCatalogueController : public CatalogueController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RentalCatalogueController(QObject *parent = nullptr);
};

// "Films Gratuits".
class FreeFilmsController : public CatalogueController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FreeFilmsController(QObject *parent = nullptr);
};
