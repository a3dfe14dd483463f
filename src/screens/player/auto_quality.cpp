/*
 * Chooses an index into a list of variants sorted best first, so a higher index means a lighter
 * stream. `start` gives the opening choice and `next` the following ones, both through `fitting`,
 * while `steadyRate` turns raw readings into the rate they compare with.
 */
#include "auto_quality.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace AutoQuality {

bool adapts(const QList<HlsQuality> &qualities)
{
    return !qualities.isEmpty()
        && std::all_of(qualities.cbegin(), qualities.cend(), [](const HlsQuality &q) {
               return q.bandwidth() > 0 && q.renditions().isEmpty();
           });
}

qsizetype fitting(const QList<HlsQuality> &qualities, qint64 bitsPerSecond)
{
    const auto fits = std::find_if(qualities.cbegin(), qualities.cend(), [&](const HlsQuality &q) {
        // A link of 4,000,000 bits a second takes a variant of 3,000,000 at most.
        return double(q.bandwidth()) <= double(bitsPerSecond) * margin;
    });
    return fits == qualities.cend() ? qualities.size() - 1 : fits - qualities.cbegin();
}

qsizetype start(const QList<HlsQuality> &qualities, qint64 bitsPerSecond)
{
    return adapts(qualities) ? fitting(qualities, bitsPerSecond) : -1;
}

qsizetype next(const QList<HlsQuality> &qualities, qsizetype current, const Reading &reading)
{
    const qsizetype smallest = qualities.size() - 1;
    if (reading.waiting) {
        // Down at once, to what the link carries or at least one step.
        if (current >= smallest || reading.sinceStep < settling)
            return current;
        // From variant 1, a fit of 3 goes straight to 3, and a fit of 0 still goes down to 2.
        return std::max(current + 1, fitting(qualities, reading.throughput));
    }
    const auto hold = reading.cameDown ? upHoldAfterDown : upHold;
    if (current <= 0 || reading.throughput <= 0 || reading.sinceStep < hold)
        return current;
    // Data to spare: enough ahead, or everything up to the end (the cache's end may fall a little
    // short of the film's length).
    constexpr qint64 endSlackMs = 1000;
    const bool surplus = reading.aheadMs >= std::chrono::milliseconds(comfortable).count()
        || (reading.leftMs > 0 && reading.aheadMs + endSlackMs >= reading.leftMs);
    if (!surplus)
        return current;
    // `min` forbids a step down here: from variant 2, a fit of 0 jumps to 0 but a fit of 3 stays
    // on 2.
    return std::min(current, fitting(qualities, reading.throughput));
}

qint64 steadyRate(std::span<const qint64> readings)
{
    if (readings.size() < 2)
        return 0;
    std::vector<qint64> ranked(readings.begin(), readings.end());
    // Only rank 1 has to be in place: 3, 8, 5 gives 5.
    std::nth_element(ranked.begin(), ranked.begin() + 1, ranked.end(), std::greater<>());
    return ranked[1];
}

} // namespace AutoQuality
