#include "prefs_service.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <qt6keychain/keychain.h>

namespace {

const QString keyConnected = QStringLiteral("isConnected");
const QString keyUserId = QStringLiteral("userId");
const QString keyToken = QStringLiteral("token");
const QString keychainService = QStringLiteral("ZELVANO");

QString positionKey(qint64 movieId)
{
    return QStringLiteral("pos_") + QString::number(movieId);
}

QString filePositionKey(const QString &filePath)
{
    return QStringLiteral("pos_file_") + filePath;
}

template<typename Job> QCoro::Task<bool> runJob(Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const bool ok = job->error() == QKeychain::NoError;
    job->deleteLater();
    co_return ok;
}

} // namespace

PrefsService::PrefsService(PreferenceStore &store, TokenVault vault)
    : m_store(store)
    , m_vault(vault)
{ }

PrefsService::TokenVault PrefsService::availableVault()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        return TokenVault::SystemKeychain;
    return TokenVault::PreferenceFile;
}

QCoro::Task<Status> PrefsService::saveSession(QString token, qint64 userId)
{
    if (const Status s = m_store.writeBool(keyConnected, true); !s.ok())
        co_return s;
    if (const Status s = m_store.writeInt(keyUserId, userId); !s.ok())
        co_return s;
    m_cachedToken = std::optional<QString>(token);
    if (m_vault == TokenVault::SystemKeychain && co_await writeKeychainToken(token)) {
        // A token left in the file by an earlier run without a keychain goes away.
        co_return m_store.remove(keyToken);
    }
    co_return m_store.writeText(keyToken, token);
}

QCoro::Task<Status> PrefsService::clearSession()
{
    if (const Status s = m_store.remove(keyConnected); !s.ok())
        co_return s;
    if (const Status s = m_store.remove(keyUserId); !s.ok())
        co_return s;
    m_cachedToken = std::optional<QString>();
    if (m_vault == TokenVault::SystemKeychain)
        co_await deleteKeychainToken();
    co_return m_store.remove(keyToken);
}

QCoro::Task<Result<std::optional<QString>>> PrefsService::getToken()
{
    if (m_cachedToken)
        co_return *m_cachedToken;
    if (m_vault == TokenVault::SystemKeychain) {
        if (auto token = co_await readKeychainToken()) {
            m_cachedToken = token;
            co_return token;
        }
    }
    auto stored = m_store.readText(keyToken);
    if (stored.ok())
        m_cachedToken = stored.value();
    co_return stored;
}

Result<std::optional<qint64>> PrefsService::getUserId() const
{
    return m_store.readInt(keyUserId);
}

Result<bool> PrefsService::isConnected() const
{
    const auto stored = m_store.readBool(keyConnected);
    if (!stored.ok())
        return stored.failure();
    return stored.value().value_or(false);
}

Status PrefsService::savePlaybackPosition(qint64 movieId, qint64 positionMs)
{
    return m_store.writeInt(positionKey(movieId), positionMs);
}

Result<qint64> PrefsService::getPlaybackPosition(qint64 movieId) const
{
    const auto stored = m_store.readInt(positionKey(movieId));
    if (!stored.ok())
        return stored.failure();
    return stored.value().value_or(0);
}

Status PrefsService::savePlaybackPosition(const QString &filePath, qint64 positionMs)
{
    return m_store.writeInt(filePositionKey(filePath), positionMs);
}

Result<qint64> PrefsService::getPlaybackPosition(const QString &filePath) const
{
    const auto stored = m_store.readInt(filePositionKey(filePath));
    if (!stored.ok())
        return stored.failure();
    return stored.value().value_or(0);
}

QCoro::Task<bool> PrefsService::writeKeychainToken(const QString &token)
{
    auto *job = new QKeychain::WritePasswordJob(keychainService);
    job->setKey(keyToken);
    job->setTextData(token);
    co_return co_await runJob(job);
}

QCoro::Task<std::optional<QString>> PrefsService::readKeychainToken()
{
    auto *job = new QKeychain::ReadPasswordJob(keychainService);
    job->setKey(keyToken);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    std::optional<QString> token;
    if (job->error() == QKeychain::NoError)
        token = job->textData();
    job->deleteLater();
    co_return token;
}

QCoro::Task<> PrefsService::deleteKeychainToken()
{
    auto *job = new QKeychain::DeletePasswordJob(keychainService);
    job->setKey(keyToken);
    co_await runJob(job);
}
