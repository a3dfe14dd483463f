#pragma once

#include "movie.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A list of films for QML views: a `movie` role per row, and a `subtitle` (empty unless given).
class MovieListModel : public QAbstractListModel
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

    [[nodiscard]] int count() const { return static_cast<int>(m_movies.size()); }
    [[nodiscard]] const QList<Movie> &movies() const { return m_movies; }
    // `subtitles`, when given, holds one line per film, which a wide card shows in place of its
    // category.
    void setMovies(QList<Movie> movies, QStringList subtitles = {});

Q_SIGNALS:
    void countChanged();

private:
    QList<Movie> m_movies;
    QStringList m_subtitles;
};
