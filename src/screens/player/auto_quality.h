#pragma once

#include "hls_quality_service.h"

#include <QList>

#include <chrono>
#include <span>

// How "Auto" picks the variant of a stream from what the player reports of the link: it starts on
// a safe variant at once, moves up after a lasting surplus and down as soon as the picture waits.
// Nothing here keeps state or reads a clock: the player screen feeds it.
namespace AutoQuality {

// A variant fits a link when its bandwidth takes at most this share of it.
inline constexpr double margin = 0.75;
// How often the player screen asks.
inline constexpr std::chrono::seconds checkInterval {1};
// Buffered this far ahead of the picture, the player has data to spare.
inline constexpr std::chrono::seconds comfortable {10};
// Up only after this long on the same variant, and after this long once it had to come down.
inline constexpr std::chrono::seconds upHold {6};
inline constexpr std::chrono::seconds upHoldAfterDown {30};
// Right after a change of variant the player fills its new cache: a wait then is no shortage.
inline constexpr std::chrono::seconds settling {2};

// What the player screen knows of the link and the cache when it asks.
struct Reading
{
    // The link's steady rate in bits a second (see `steadyRate`); 0 while unknown.
    qint64 throughput = 0;
    // Buffered ahead of the picture.
    qint64 aheadMs = 0;
    // Left to play up to the film's end; 0 while the length is unknown.
    qint64 leftMs = 0;
    // The picture waits for data.
    bool waiting = false;
    // Since the variant was last changed (or the film opened).
    std::chrono::milliseconds sinceStep {0};
    // That change was a step down.
    bool cameDown = false;
};

// Whether "Auto" can choose among `qualities` itself: every variant says its bandwidth and carries
// its own sound (a variant with renditions plays only from the master playlist).
[[nodiscard]] bool adapts(const QList<HlsQuality> &qualities);
// The best variant (qualities go best first) whose bandwidth fits `bitsPerSecond`, else the
// smallest; the smallest too while the rate is unknown (0).
[[nodiscard]] qsizetype fitting(const QList<HlsQuality> &qualities, qint64 bitsPerSecond);
// The variant "Auto" starts on over a link of `bitsPerSecond` (0 while unknown: the smallest), -1
// when it cannot choose and leaves it to the player.
[[nodiscard]] qsizetype start(const QList<HlsQuality> &qualities, qint64 bitsPerSecond);
// The variant to play after `current` given `reading`; `current` when it stays.
[[nodiscard]] qsizetype next(const QList<HlsQuality> &qualities, qsizetype current,
                             const Reading &reading);
// The link's rate from its last readings (bits a second, idle seconds left out): the second
// highest, the rate it reached twice; 0 with fewer than two. A reading falls short of the link when
// the player starts or stops reading within its second, so the high ones say the most, but one
// alone does not count.
[[nodiscard]] qint64 steadyRate(std::span<const qint64> readings);

} // namespace AutoQuality
