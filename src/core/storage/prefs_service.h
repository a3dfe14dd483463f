#pragma once

#include "preference_store.h"
#include "result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The session (flag, user id, bearer token) and the resume position of every film.
// The token is a secret: it goes to the system keychain when one answers, and otherwise to the
// owner-only preference file. It is never logged.
class PrefsService
{
public:
    enum class TokenVault { PreferenceFile, SystemKeychain };

    explicit PrefsService(PreferenceStore &store, TokenVault vault = TokenVault::PreferenceFile);

    QCoro::Task<Status> saveSession(QString token, qint64 userId);
    QCoro::Task<Status> clearSession();
    QCoro::Task<Result<std::optional<QString>>> getToken();
    [[nodiscard]] Result<std::optional<qint64>> getUserId() const;
    [[nodiscard]] Result<bool> isConnected() const;

    Status savePlaybackPosition(qint64 movieId, qint64 positionMs);
    [[nodiscard]] Result<qint64> getPlaybackPosition(qint64 movieId) const;
    // Files outside the catalogue keep their position under their own path.
    Status savePlaybackPosition(const QString &filePath, qint64 positionMs);
    [[nodiscard]] Result<qint64> getPlaybackPosition(const QString &filePath) const;

    [[nodiscard]] PreferenceStore &store() { return m_store; }

    // The system keychain only answers inside a desktop session with a secret service.
    [[nodiscard]] static TokenVault availableVault();

private:
    QCoro::Task<bool> writeKeychainToken(const QString &token);
    QCoro::Task<std::optional<QString>> readKeychainToken();
    QCoro::Task<> deleteKeychainToken();

    PreferenceStore &m_store;
    TokenVault m_vault;
    // Read once from the vault, then kept: the request hook asks for it before every request.
    std::optional<std::optional<QString>> m_cachedToken;
};
