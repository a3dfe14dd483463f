/*
 * Feeds the films grid and the series tab of a catalogue screen from one provider's list. A change
 * signalled by the provider goes through takeList(), which stores the list and sets the state; a
 * new query goes through setQuery(). Both lead to applyQuery(), which works out the models again
 * from the full stored list, so a shorter query brings films back without a fetch. The subclasses
 * differ in the Catalogue value and the provider they pass.
 */
#include "catalogue_controller.h"

#include "app_context.h"
#include "async_provider.h"
#include "movies_provider.h"
#include "router.h"

#include <QQmlEngine>

int SeriesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SeriesListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index, an index of another model and a row past the end, so at() below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CatalogueRules::SeriesEntry &entry = m_entries.at(index.row());
    switch (role) {
    case MovieRole:
        return QVariant::fromValue(entry.representative);
    case SubtitleRole:
        return CatalogueRules::countOf(entry.seasonCount, QStringLiteral("saison"));
    default:
        return {};
    }
}

QHash<int, QByteArray> SeriesListModel::roleNames() const
{
    return {{MovieRole, "movie"}, {SubtitleRole, "subtitle"}};
}

void SeriesListModel::setEntries(QList<CatalogueRules::SeriesEntry> entries)
{
    // Equal entries cause no reset, which would make attached views rebuild their rows.
    if (entries == m_entries)
        return;
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    // Emitted after endResetModel(), so listeners read the new count.
    if (count() != before)
        Q_EMIT countChanged();
}

CatalogueController::CatalogueController(Catalogue catalogue, AsyncProvider &provider,
                                         Router &router, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_provider(provider)
    , m_router(router)
{
    // The models are members, destroyed with this controller; C++ ownership keeps QML's garbage
    // collector from deleting them.
    for (QObject *model : std::initializer_list<QObject *> {&m_films, &m_series})
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    // Connected before watch(), so a change signalled during that call is not missed; the direct
    // takeList() then picks up a value the provider already holds.
    connect(&m_provider, &AsyncProvider::changed, this, &CatalogueController::takeList);
    m_provider.watch();
    takeList();
}

void CatalogueController::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    applyQuery();
}

SeriesListModel *CatalogueController::series()
{
    // The flag must be set before applyQuery(), which fills m_series only when it is set. Until
    // then a new query or list skips the grouping of episodes.
    if (!m_seriesShown) {
        m_seriesShown = true;
        applyQuery();
    }
    return &m_series;
}

void CatalogueController::refresh()
{
    m_provider.invalidate();
}

void CatalogueController::openFilm(int index)
{
    // The index is a row of the filtered grid, so it is looked up in the model and not in m_list.
    if (index >= 0 && index < m_films.count())
        m_router.openMovie(m_films.movies().at(index));
}

void CatalogueController::openSeries(int index)
{
    if (index < 0 || index >= m_series.count())
        return;
    const CatalogueRules::SeriesEntry &entry = m_series.entries().at(index);
    m_router.openSeries(entry.representative, entry.episodes);
}

CatalogueRules::GridLayout CatalogueController::grid(qreal windowWidth) const
{
    return CatalogueRules::gridLayout(windowWidth,
                                      m_catalogue == Catalogue::Rental
                                          ? CatalogueRules::GridCards::Rental
                                          : CatalogueRules::GridCards::Catalogue);
}

void CatalogueController::takeList()
{
    // The list on screen stays while a new one is fetched; a failure after a list keeps it too.
    const State state = m_provider.hasValue() ? State::Data
        : m_provider.hasError()               ? State::Error
                                              : State::Loading;
    if (m_provider.hasValue()) {
        // isSharedWith() compares the storage and not the records, so it costs the same for a long
        // list; equal records in separate storage count as a new list.
        QList<Movie> list = MoviesProvider::movies(m_provider);
        // A change of the provider's flags alone leaves the same list: no need to filter again.
        if (!list.isSharedWith(m_list) || m_list.isEmpty()) {
            m_list = std::move(list);
            applyQuery();
        }
    }
    // Announced after the models are filled, so a view that turns to Data finds its films there.
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

void CatalogueController::applyQuery()
{
    // Returns before the series step: here m_series stays empty even after series() was read.
    if (m_catalogue == Catalogue::Free) {
        m_films.setMovies(CatalogueRules::freeMovies(m_list, m_query));
        return;
    }
    m_films.setMovies(CatalogueRules::films(m_list, m_query));
    if (m_seriesShown)
        m_series.setEntries(CatalogueRules::seriesEntries(m_list, m_query));
}

StreamingController::StreamingController(QObject *parent)
    : CatalogueController(Catalogue::Streaming,
                          *AppContext::instance()->subscriptionMoviesProvider(),
                          *AppContext::instance()->router(), parent)
{ }

RentalCatalogueController::RentalCatalogueController(QObject *parent)
    : CatalogueController(Catalogue::Rental, *AppContext::instance()->rentalMoviesProvider(),
                          *AppContext::instance()->router(), parent)
{ }

FreeFilmsController::FreeFilmsController(QObject *parent)
    : CatalogueController(Catalogue::Free, *AppContext::instance()->freeMoviesProvider(),
                          *AppContext::instance()->router(), parent)
{ }
