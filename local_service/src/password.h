// Salted password hashes of the local service's accounts: PBKDF2-HMAC-SHA256.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvano::ls {

// PBKDF2-HMAC-SHA256 work factor for new passwords (stored per account).
inline constexpr int kPasswordIterations = 50000;
// Work factor of the seeded demo accounts, whose passwords are public.
inline constexpr int kDemoPasswordIterations = 2000;

struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// New random salt; `iterations` 0 means kPasswordIterations.
PasswordHash hashPassword(const QString &password, int iterations = 0);
bool verifyPassword(const QString &password, const QByteArray &salt, const QByteArray &hash,
                    int iterations);

} // namespace zelvano::ls
