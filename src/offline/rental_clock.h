#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

// A copy's 72 hours are counted on the system clock, which the viewer can set back. The latest
// time the application has seen is kept: a clock that reads more than `margin` before it has
// been wound back, and every copy then counts as expired from the moment it went back, so that
// none plays past its real 72 hours. A clock set forward and back within the margin (a time
// server's correction) changes nothing.
namespace RentalClock {

inline constexpr std::chrono::minutes margin {10};

struct Judgement
{
    enum class Verdict {
        Playable,
        Expired, // its 72 hours are over
        ClockWoundBack, // the clock reads before the latest time seen, past the margin
    };

    Verdict verdict = Verdict::Playable;
    // When the copy stopped counting: its expiry, or the latest time seen when the clock went
    // back before it; invalid while the copy plays.
    QDateTime expiredAt = {};

    friend bool operator==(const Judgement &, const Judgement &) = default;
};

// Whether the clock reading `now` went back from `lastSeen` (none: nothing seen yet).
[[nodiscard]] bool woundBack(const std::optional<QDateTime> &lastSeen, const QDateTime &now);

// One copy expiring at `expiresAt`, the clock reading `now`. It expires strictly after
// `expiresAt`: the last millisecond still plays.
[[nodiscard]] Judgement judge(const std::optional<QDateTime> &lastSeen, const QDateTime &now,
                              const QDateTime &expiresAt);

} // namespace RentalClock
