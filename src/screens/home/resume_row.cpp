/*
 * Joins the saved playback positions with the catalogue's films into a row of films to resume.
 * Either source can change on its own, and both lead to update(), which recomputes the whole row
 * and compares it with the current one. It then tells the view as little as it can: nothing,
 * single changed rows, or a full reset. Opening and removing a card go to the router and the
 * prefs.
 */
#include "resume_row.h"

#include "async_provider.h"
#include "movies_provider.h"
#include "prefs_service.h"
#include "router.h"

#include <algorithm>

ResumeRow::ResumeRow(AsyncProvider &catalogue, PrefsService &prefs, Router &router)
    : m_catalogue(catalogue)
    , m_prefs(prefs)
    , m_router(router)
{
    connect(&m_catalogue, &AsyncProvider::settled, this, &ResumeRow::update);
    connect(&m_prefs, &PrefsService::playbackPositionsChanged, this, &ResumeRow::update);
    // Positions and catalogue may both be there already, so the row is computed once without
    // waiting for a signal.
    update();
}

int ResumeRow::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ResumeRow::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ResumeRules::Entry &entry = m_entries.at(index.row());
    switch (role) {
    case MovieRole:
        return QVariant::fromValue(entry.movie);
    case ProgressRole:
        return entry.progress();
    case CardNameRole:
        return ResumeRules::cardName(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> ResumeRow::roleNames() const
{
    return {{MovieRole, "movie"}, {ProgressRole, "watched"}, {CardNameRole, "cardName"}};
}

void ResumeRow::open(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_router.openMovie(m_entries.at(index).movie);
}

void ResumeRow::remove(int index)
{
    // Only the stored position is dropped here. m_entries is left alone, and the card goes when
    // update() next runs on the changed positions.
    if (index >= 0 && index < m_entries.size())
        m_prefs.forgetPlaybackPosition(m_entries.at(index).movie.id());
}

void ResumeRow::update()
{
    // A catalogue that failed, or is still on its way, holds no film: the row stays away.
    QList<ResumeRules::Entry> entries
        = ResumeRules::resumeRow(m_prefs.playbackPositions(), MoviesProvider::movies(m_catalogue));
    // Equal entries end here, so a signal that alters nothing in this row causes no redraw.
    if (entries == m_entries)
        return;
    // The same films in the same order, some further on (the player keeps a position every few
    // seconds while the home screen waits under it): those rows change, the cards stay.
    const bool sameFilms
        = std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(), m_entries.cend(),
                     [](const ResumeRules::Entry &a, const ResumeRules::Entry &b) {
                         return a.movie.id() == b.movie.id();
                     });
    // The comparison covers the lengths too, so an added or removed film takes the reset below. If
    // only the second of three films moved on, dataChanged is emitted for row 1 alone, for all its
    // roles.
    if (sameFilms) {
        for (qsizetype row = 0; row < entries.size(); ++row) {
            if (entries.at(row) == m_entries.at(row))
                continue;
            m_entries[row] = entries.at(row);
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed);
        }
        return;
    }
    // Read before the entries are replaced, to emit shownChanged only when the row appears or
    // disappears, and only once the model is consistent again.
    const bool wasShown = shown();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (shown() != wasShown)
        Q_EMIT shownChanged();
}
