#include "rental_clock.h"

namespace RentalClock {

bool woundBack(const std::optional<QDateTime> &lastSeen, const QDateTime &now)
{
    return lastSeen && now < lastSeen->addDuration(-margin);
}

Judgement judge(const std::optional<QDateTime> &lastSeen, const QDateTime &now,
                const QDateTime &expiresAt)
{
    using Verdict = Judgement::Verdict;
    if (woundBack(lastSeen, now)) {
        // A copy whose 72 hours were over by the latest time seen had expired before the clock
        // went back.
        if (expiresAt < *lastSeen)
            return {Verdict::Expired, expiresAt};
        return {Verdict::ClockWoundBack, *lastSeen};
    }
    if (now > expiresAt)
        return {Verdict::Expired, expiresAt};
    return {};
}

} // namespace RentalClock
