#pragma once

#include "movie.h"
#include "prefs_service.h"

#include <QList>
#include <QString>

// The home screen's "Reprendre" row: the films and episodes the viewer left part-way.
namespace ResumeRules {

inline constexpr qsizetype maxEntries = 15;
// A position counts from 2 % of the film's length up to 95 %, both included: before, the film
// was only glanced at; after, it was watched.
inline constexpr qint64 firstPercent = 2;
inline constexpr qint64 lastPercent = 95;

struct Entry
{
    Movie movie;
    qint64 positionMs = 0;
    qint64 lengthMs = 0;

    // How far the film was watched, from 0 to 1.
    [[nodiscard]] qreal progress() const;
    // The same as a whole percentage, halves rounded up.
    [[nodiscard]] int percent() const;

    friend bool operator==(const Entry &, const Entry &) = default;
};

// Whether a film left at `positionMs` of its `lengthMs` is resumed from the row.
[[nodiscard]] bool resumable(qint64 positionMs, qint64 lengthMs);

// The row: the positions that are resumable and whose film is in the catalogue (the first
// record of that id), the latest left first (equal moments by film id), at most `maxEntries`.
[[nodiscard]] QList<Entry> resumeRow(const QList<PlaybackPosition> &positions,
                                     const QList<Movie> &catalogue);

// What a screen reader says of a card: "Reprendre — Kora, 40 %".
[[nodiscard]] QString cardName(const Entry &entry);

} // namespace ResumeRules
