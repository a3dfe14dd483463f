// Limits on guessing: how often one user name or one address may fail to sign in, or make an
// account, before it has to wait.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace zelvano::ls {

// Counts attempts per key (a user name, an address). A key that makes kMaxAttempts attempts
// within kWindowSecs is held back for kFirstHoldSecs; each attempt it makes after that, until it
// has been quiet for kWindowSecs, holds it back twice as long as the last time (kLongestHoldSecs
// at most).
class AttemptLimiter
{
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr qint64 kWindowSecs = 15 * 60;
    static constexpr qint64 kFirstHoldSecs = 60;
    static constexpr qint64 kLongestHoldSecs = 60 * 60;

    // Seconds left before `key` may try again at `now`; 0 when it may.
    [[nodiscard]] qint64 waitFor(const QString &key, const QDateTime &now) const;
    // Counts an attempt of `key` at `now` (a failed sign-in, an account made).
    void count(const QString &key, const QDateTime &now);
    // Forgets the attempts of `key` (its owner signed in).
    void forget(const QString &key);

private:
    struct Record
    {
        // The attempts within the window, oldest first.
        QList<QDateTime> recent;
        // How many times the key was held back since it was last quiet.
        int holds = 0;
        QDateTime heldUntil;
        // The later of its last attempt and the end of its last hold.
        QDateTime lastSeen;
    };

    // Drops the keys that have been quiet for the window, once there are many.
    void sweep(const QDateTime &now);

    QHash<QString, Record> m_records;
    qsizetype m_sweepAt = 256;
};

} // namespace zelvano::ls
