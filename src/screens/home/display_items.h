#pragma once

#include "movie.h"

#include <QList>

#include <limits>

// One entry of a home row: a film, or a series folded into the episode that stands for it.
struct DisplayItem
{
    // The film, or the representative episode whose poster, title and badges show the series.
    Movie movie;
    bool isSeries = false;
    // A series' episodes, by season then episode; empty for a film.
    QList<Movie> episodes;
};

// Films first, in list order; then one entry per series title (compared exactly), in the order
// the titles first appear, its episodes sorted by season then episode number (a number that does
// not read counts as 0) and represented by the last of them. Other types are left out. Only the
// first `limit` entries are made: a row of fifteen over a list of thousands of films reads no
// further than its fifteenth film.
[[nodiscard]] QList<DisplayItem> buildDisplayItems(const QList<Movie> &movies,
                                                   qsizetype limit
                                                   = std::numeric_limits<qsizetype>::max());
