/*
 * Serves films and their optional subtitles to QML views. setMovies replaces both lists in one
 * reset, and does nothing when neither differs, which spares the views a needless rebuild.
 */
#include "movie_list_model.h"

int MovieListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MovieListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case MovieRole:
        return QVariant::fromValue(m_movies.at(index.row()));
    case SubtitleRole:
        // value() answers an empty text past the end, so the subtitles may be fewer than the
        // films.
        return m_subtitles.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> MovieListModel::roleNames() const
{
    return {{MovieRole, "movie"}, {SubtitleRole, "subtitle"}};
}

void MovieListModel::setMovies(QList<Movie> movies, QStringList subtitles)
{
    if (movies == m_movies && subtitles == m_subtitles)
        return;
    const int before = count();
    beginResetModel();
    m_movies = std::move(movies);
    m_subtitles = std::move(subtitles);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}
