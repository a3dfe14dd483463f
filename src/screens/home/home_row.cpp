/*
 * Presents a provider's list as a model of at most fifteen cards. The entries are rebuilt when the
 * provider settles, while its other changes only re-examine whether the row shows. Opening a card
 * or the full list goes to the router, and no request starts before watch() is called.
 */
#include "home_row.h"

#include "async_provider.h"
#include "movies_provider.h"
#include "router.h"

HomeRow::HomeRow(QString title, QString seeAllPath, AsyncProvider &provider, Router &router)
    : m_title(std::move(title))
    , m_seeAllPath(std::move(seeAllPath))
    , m_provider(provider)
    , m_router(router)
{
    connect(&m_provider, &AsyncProvider::settled, this, &HomeRow::takeList);
    connect(&m_provider, &AsyncProvider::changed, this, &HomeRow::updateShown);
    // Takes over a list the provider may already hold, for which no signal would come.
    takeList();
}

int HomeRow::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant HomeRow::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DisplayItem &item = m_items.at(index.row());
    switch (role) {
    case MovieRole:
        return QVariant::fromValue(item.movie);
    case IsSeriesRole:
        return item.isSeries;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeRow::roleNames() const
{
    return {{MovieRole, "movie"}, {IsSeriesRole, "isSeries"}};
}

void HomeRow::watch()
{
    m_provider.watch();
}

void HomeRow::open(int index)
{
    // The index comes from QML and may be out of range, for instance after the list shrank; such a
    // call does nothing.
    if (index < 0 || index >= m_items.size())
        return;
    const DisplayItem &item = m_items.at(index);
    if (item.isSeries)
        m_router.openSeries(item.movie, item.episodes);
    else
        m_router.openMovie(item.movie);
}

void HomeRow::seeAll()
{
    m_router.open(m_seeAllPath);
}

void HomeRow::takeList()
{
    QList<DisplayItem> items = buildDisplayItems(MoviesProvider::movies(m_provider), maxEntries);
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    // Comes after the reset, so that a view reacting to shownChanged finds the new cards in place.
    updateShown();
}

void HomeRow::updateShown()
{
    // Both parts are needed: a list can arrive empty, and entries can remain when the provider has
    // no value.
    const bool shown = m_provider.hasValue() && !m_items.isEmpty();
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
