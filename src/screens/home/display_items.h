#pragma once

#include "movie.h"

#include <QList>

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
// not read counts as 0) and represented by the last of them. Other types are left out.
[[nodiscard]] QList<DisplayItem> buildDisplayItems(const QList<Movie> &movies);
