#include "movie_list_model.h"

int MovieListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MovieListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != MovieRole)
        return {};
    return QVariant::fromValue(m_movies.at(index.row()));
}

QHash<int, QByteArray> MovieListModel::roleNames() const
{
    return {{MovieRole, "movie"}};
}

void MovieListModel::setMovies(QList<Movie> movies)
{
    if (movies == m_movies)
        return;
    const int before = count();
    beginResetModel();
    m_movies = std::move(movies);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}
