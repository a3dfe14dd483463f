#include "display_items.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <vector>

QList<DisplayItem> buildDisplayItems(const QList<Movie> &movies)
{
    QList<DisplayItem> items;
    QHash<QString, qsizetype> groupOfTitle;
    QList<QList<Movie>> groups;
    for (const Movie &movie : movies) {
        if (movie.isFilm()) {
            items.append({movie, false, {}});
        } else if (movie.isSerie()) {
            auto group = groupOfTitle.constFind(movie.title());
            if (group == groupOfTitle.constEnd()) {
                group = groupOfTitle.insert(movie.title(), groups.size());
                groups.append(QList<Movie>());
            }
            groups[*group].append(movie);
        }
    }

    for (const QList<Movie> &group : std::as_const(groups)) {
        // The numbers are read once per episode rather than at every comparison.
        std::vector<std::tuple<qint64, qint64, qsizetype>> order;
        order.reserve(static_cast<size_t>(group.size()));
        for (qsizetype i = 0; i < group.size(); ++i)
            order.emplace_back(group[i].seasonNumber(), group[i].episodeNumber(), i);
        std::sort(order.begin(), order.end());
        QList<Movie> episodes;
        episodes.reserve(group.size());
        for (const auto &[season, episode, index] : order)
            episodes.append(group[index]);
        items.append({episodes.constLast(), true, episodes});
    }
    return items;
}
