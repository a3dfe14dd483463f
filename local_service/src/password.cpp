/*
 * Derives and checks password hashes with PBKDF2 over SHA-256. hashPassword draws a fresh salt and
 * returns it with the hash and round count; verifyPassword needs those same three values to repeat
 * the derivation. spendVerification takes the same path and drops the answer.
 */
#include "password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace zelvano::ls {

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash ph;
    ph.salt.resize(16);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32 *>(ph.salt.data()),
        reinterpret_cast<quint32 *>(ph.salt.data() + ph.salt.size()));
    ph.iterations = iterations;
    ph.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                 ph.salt, ph.iterations, 32);
    return ph;
}

bool verifyPassword(const QString &password, const QByteArray &salt, const QByteArray &hash,
                    int iterations)
{
    // Zero and negative counts stop here, before the quint64 conversion below would turn -1 into
    // an enormous number of rounds.
    if (salt.isEmpty() || hash.isEmpty() || iterations <= 0)
        return false;
    const QByteArray candidate
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                             quint64(iterations), quint64(hash.size()));
    if (candidate.size() != hash.size())
        return false;
    // Constant-time comparison.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(candidate.at(i) ^ hash.at(i));
    return diff == 0;
}

void spendVerification(const QString &password, int iterations)
{
    // The 16 and 32 byte sizes match what hashPassword produces; being non-empty, they pass
    // verifyPassword's guard, so the derivation really runs.
    static const QByteArray salt(16, '\0');
    verifyPassword(password, salt, QByteArray(32, '\0'), iterations);
}

} // namespace zelvano::ls
