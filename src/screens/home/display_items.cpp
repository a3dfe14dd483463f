/*
 * Makes one pass over the movies, adding films straight to the result and gathering episodes by
 * title, then appends one entry per series while the limit allows.
 */
#include "display_items.h"

#include "catalogue_rules.h"

#include <QHash>

QList<DisplayItem> buildDisplayItems(const QList<Movie> &movies, qsizetype limit)
{
    QList<DisplayItem> items;
    if (limit <= 0)
        return items;
    // Maps a title to its position in groups. The list keeps the order of first appearance, which
    // a hash alone would lose.
    QHash<QString, qsizetype> groupOfTitle;
    QList<QList<Movie>> groups;
    for (const Movie &movie : movies) {
        if (movie.isFilm()) {
            items.append({movie, false, {}});
            // Films come first: no series could follow.
            if (items.size() == limit)
                return items;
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
        if (items.size() == limit)
            break;
        const QList<Movie> episodes = CatalogueRules::inEpisodeOrder(group);
        // A group is created together with its first episode, so it is never empty here.
        items.append({episodes.constLast(), true, episodes});
    }
    return items;
}
