#pragma once

#include "preference_store.h"
#include "result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The desktop's keychain as the session's token sees it.
class TokenKeychain
{
public:
    // What an operation met: done, no entry (reading or deleting), or a keychain that did not
    // answer (locked, refused, absent).
    enum class Outcome { Done, NotFound, Unavailable };
    struct Read
    {
        Outcome outcome = Outcome::Unavailable;
        QString token = {};
    };

    virtual ~TokenKeychain() = default;
    virtual QCoro::Task<Outcome> write(QString token) = 0;
    virtual QCoro::Task<Read> read() = 0;
    virtual QCoro::Task<Outcome> remove() = 0;

    // The system's keychain (Secret Service), or null when this session has none.
    [[nodiscard]] static std::unique_ptr<TokenKeychain> system();
};

// Where a film was left: its position, its length and when it was left, as the player kept them.
struct PlaybackPosition
{
    qint64 movieId = 0;
    qint64 positionMs = 0;
    qint64 lengthMs = 0;
    QDateTime savedAt = {};

    friend bool operator==(const PlaybackPosition &, const PlaybackPosition &) = default;
};

// The session (flag, user id, bearer token) and the resume position of every film.
// The token is a secret: it goes to the keychain when one answers, and otherwise to the
// owner-only preference file. It is never logged, and read only while a session is stored.
class PrefsService : public QObject
{
    Q_OBJECT

public:
    // Without a keychain, the token is kept in the preference file.
    explicit PrefsService(PreferenceStore &store, std::unique_ptr<TokenKeychain> keychain = {});

    QCoro::Task<Status> saveSession(QString token, qint64 userId);
    QCoro::Task<Status> clearSession();
    QCoro::Task<Result<std::optional<QString>>> getToken();
    [[nodiscard]] Result<std::optional<qint64>> getUserId() const;
    [[nodiscard]] Result<bool> isConnected() const;
    // A keychain entry that could not be deleted (at a sign-out) or replaced (at a sign-in) is
    // deleted now (at start). Until then the keychain is not read: the file holds the token.
    QCoro::Task<> finishSignOut();

    // A film's position; with its length (greater than 0) and the moment it was left, the film
    // is among the positions listed, otherwise a length kept earlier is forgotten.
    Status savePlaybackPosition(qint64 movieId, qint64 positionMs, qint64 lengthMs = 0,
                                const QDateTime &savedAt = {});
    [[nodiscard]] Result<qint64> getPlaybackPosition(qint64 movieId) const;
    // The films whose position was kept with its length and moment, in no particular order.
    // Positions of earlier versions, kept alone, are not among them.
    [[nodiscard]] QList<PlaybackPosition> playbackPositions() const;
    // The film starts from its beginning next time.
    Status forgetPlaybackPosition(qint64 movieId);
    // Files outside the catalogue keep their position under their own path.
    Status savePlaybackPosition(const QString &filePath, qint64 positionMs);
    [[nodiscard]] Result<qint64> getPlaybackPosition(const QString &filePath) const;

    [[nodiscard]] PreferenceStore &store() { return m_store; }

Q_SIGNALS:
    // A film's position was kept or forgotten.
    void playbackPositionsChanged();

private:
    PreferenceStore &m_store;
    std::unique_ptr<TokenKeychain> m_keychain;
    // Read once from where it is kept, then kept: the request hook asks for it before every
    // request. Never set from a keychain that did not answer.
    std::optional<std::optional<QString>> m_cachedToken;
};
