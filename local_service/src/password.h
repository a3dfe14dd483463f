// Salted password hashes of the local service's accounts: PBKDF2-HMAC-SHA256.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvano::ls {

// Work factor of the seeded demo accounts, whose passwords are public.
inline constexpr int kDemoPasswordIterations = 2000;

struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// New random salt, `iterations` PBKDF2-HMAC-SHA256 rounds (kept with the hash, per account).
PasswordHash hashPassword(const QString &password, int iterations);
bool verifyPassword(const QString &password, const QByteArray &salt, const QByteArray &hash,
                    int iterations);
// The work of verifyPassword at `iterations` rounds, for a user name that has no account: its
// answer comes no sooner than a known one's.
void spendVerification(const QString &password, int iterations);

} // namespace zelvano::ls
