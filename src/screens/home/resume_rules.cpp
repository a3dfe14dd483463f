#include "resume_rules.h"

#include <QHash>

#include <algorithm>

namespace ResumeRules {

qreal Entry::progress() const
{
    return lengthMs > 0 ? std::clamp(qreal(positionMs) / qreal(lengthMs), qreal(0), qreal(1)) : 0;
}

int Entry::percent() const
{
    if (lengthMs <= 0)
        return 0;
    // In whole numbers, so that a half is a half: (100 p + l / 2) / l.
    const qint64 position = std::clamp(positionMs, qint64(0), lengthMs);
    return int((position * 200 + lengthMs) / (lengthMs * 2));
}

bool resumable(qint64 positionMs, qint64 lengthMs)
{
    // Whole numbers throughout: 2 % of a length is reached exactly, never missed by a rounding.
    return lengthMs > 0 && positionMs > 0 && positionMs * 100 >= lengthMs * firstPercent
        && positionMs * 100 <= lengthMs * lastPercent;
}

QList<Entry> resumeRow(const QList<PlaybackPosition> &positions, const QList<Movie> &catalogue)
{
    QList<PlaybackPosition> kept;
    for (const PlaybackPosition &position : positions)
        if (resumable(position.positionMs, position.lengthMs))
            kept.append(position);
    std::sort(kept.begin(), kept.end(), [](const PlaybackPosition &a, const PlaybackPosition &b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.movieId < b.movieId;
    });

    // One pass over the catalogue, however long, for the few films left part-way.
    QHash<qint64, const Movie *> films;
    for (const PlaybackPosition &position : std::as_const(kept))
        films.insert(position.movieId, nullptr);
    for (const Movie &movie : catalogue) {
        const auto film = films.find(movie.id());
        if (film != films.end() && !*film)
            *film = &movie;
    }

    QList<Entry> row;
    for (const PlaybackPosition &position : std::as_const(kept)) {
        if (row.size() == maxEntries)
            break;
        if (const Movie *movie = films.value(position.movieId))
            row.append({*movie, position.positionMs, position.lengthMs});
    }
    return row;
}

QString cardName(const Entry &entry)
{
    // Both at once: a title holding "%2" stays as it is.
    return QStringLiteral("Reprendre — %1, %2 %")
        .arg(entry.movie.title(), QString::number(entry.percent()));
}

} // namespace ResumeRules
