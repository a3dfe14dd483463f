/*
 * Keeps, for each key, its recent attempts and the end of its current hold. Callers ask waitFor
 * first and call count only for a key that may go on; forget clears the record.
 */
#include "attempt_limiter.h"

#include <algorithm>

namespace zelvano::ls {

qint64 AttemptLimiter::waitFor(const QString &key, const QDateTime &now) const
{
    const auto found = m_records.constFind(key);
    if (found == m_records.cend() || !found->heldUntil.isValid())
        return 0;
    const qint64 left = now.msecsTo(found->heldUntil);
    // Rounded up to whole seconds: 1 ms left still gives 1, so 0 means the hold is really over.
    return left > 0 ? (left + 999) / 1000 : 0;
}

void AttemptLimiter::count(const QString &key, const QDateTime &now)
{
    // Must run before the reference below is taken, since removing entries would leave it
    // dangling.
    sweep(now);
    Record &r = m_records[key];
    if (r.lastSeen.isValid() && r.lastSeen.secsTo(now) >= kWindowSecs)
        r = {};
    r.recent.removeIf([&](const QDateTime &at) { return at.secsTo(now) >= kWindowSecs; });
    r.recent.append(now);
    r.lastSeen = now;
    if (r.holds == 0 && r.recent.size() < kMaxAttempts)
        return;
    // 2^holds minutes, without shifting past the longest hold.
    const qint64 hold = std::min(kFirstHoldSecs << std::min(r.holds, 16), kLongestHoldSecs);
    r.heldUntil = now.addSecs(hold);
    // Quiet time starts at the end of the hold, so a long hold cannot itself erase the record.
    r.lastSeen = r.heldUntil;
    ++r.holds;
}

void AttemptLimiter::forget(const QString &key)
{
    m_records.remove(key);
}

void AttemptLimiter::sweep(const QDateTime &now)
{
    if (m_records.size() < m_sweepAt)
        return;
    m_records.removeIf(
        [&](const auto &entry) { return entry.value().lastSeen.secsTo(now) >= kWindowSecs; });
    // With 200 keys left the next sweep comes at 400; with 100 left, at 256.
    m_sweepAt = std::max<qsizetype>(256, m_records.size() * 2);
}

} // namespace zelvano::ls
