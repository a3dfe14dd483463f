/*
 * Keeps the session and the playback positions in a PreferenceStore, with the token in the desktop
 * keychain when it accepts it. The tokenDeletePending flag ties the session calls together:
 * saveSession and clearSession set it when the keychain may hold an outdated entry, getToken
 * avoids the keychain while it is set, and finishSignOut deletes the entry and then clears it. The
 * keychain steps are coroutines, so other calls can run while one waits. A film uses up to three
 * keys, which playbackPositions joins again.
 */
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

// The length, moment and file keys begin with this prefix too, so matching it is not enough to
// recognise a film's position; playbackPositions also needs the rest to be a number.
const QString positionPrefix = QStringLiteral("pos_");

QString positionKey(qint64 movieId)
{
    return positionPrefix + QString::number(movieId);
}

// Beside the position (its key unchanged since the first version): the film's length and when
// the position was kept, both in milliseconds.
QString lengthKey(qint64 movieId)
{
    return QStringLiteral("pos_len_") + QString::number(movieId);
}

QString savedAtKey(qint64 movieId)
{
    return QStringLiteral("pos_at_") + QString::number(movieId);
}

// The path follows "file_", so this key never parses as a film id, even for a file named "7".
QString filePositionKey(const QString &filePath)
{
    return QStringLiteral("pos_file_") + filePath;
}

// True while the keychain may hold a token that is not the current session's. It is stored in the
// preferences so that it survives a restart.
const QString keyDeletePending = QStringLiteral("tokenDeletePending");

// Errors other than a missing entry, such as a locked keychain or a refused access, become
// Unavailable, which callers take to mean that an entry may still be there.
TokenKeychain::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return TokenKeychain::Outcome::Done;
    case QKeychain::EntryNotFound:
        return TokenKeychain::Outcome::NotFound;
    default:
        return TokenKeychain::Outcome::Unavailable;
    }
}

// Runs a job of the keychain to its end; `done` reads what it needs before the job goes.
template<typename Job, typename Done> QCoro::Task<> runJob(Job *job, Done done)
{
    // With auto-delete on, the job could be gone before done reads its result; deleteLater below
    // takes over.
    job->setAutoDelete(false);
    // QtKeychain would otherwise be free to keep the token in plain settings and report success.
    // Here the job fails instead and PrefsService picks the preference file itself.
    job->setInsecureFallback(false);
    job->setKey(keyToken);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    done(*job);
    job->deleteLater();
}

// The Secret Service through QtKeychain.
class SystemKeychain final : public TokenKeychain
{
public:
    QCoro::Task<Outcome> write(QString token) override
    {
        auto *job = new QKeychain::WritePasswordJob(keychainService);
        job->setTextData(token);
        // The lambda can hold a reference to this local because the coroutine frame stays alive,
        // suspended, until runJob ends.
        Outcome outcome = Outcome::Unavailable;
        co_await runJob(
            job, [&outcome](const QKeychain::Job &done) { outcome = outcomeOf(done.error()); });
        co_return outcome;
    }

    QCoro::Task<Read> read() override
    {
        Read result;
        co_await runJob(new QKeychain::ReadPasswordJob(keychainService),
                        [&result](const QKeychain::ReadPasswordJob &done) {
                            // The token is copied only on Done, so the other outcomes leave it
                            // empty.
                            result.outcome = outcomeOf(done.error());
                            if (result.outcome == Outcome::Done)
                                result.token = done.textData();
                        });
        co_return result;
    }

    QCoro::Task<Outcome> remove() override
    {
        Outcome outcome = Outcome::Unavailable;
        co_await runJob(
            new QKeychain::DeletePasswordJob(keychainService),
            [&outcome](const QKeychain::Job &done) { outcome = outcomeOf(done.error()); });
        co_return outcome;
    }
};

} // namespace

std::unique_ptr<TokenKeychain> TokenKeychain::system()
{
    // The keychain only answers inside a desktop session with a secret service.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A secret service that could be started but is not running has no registered name yet, and
    // gives null as well.
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        return std::make_unique<SystemKeychain>();
    return nullptr;
}

// The store is held by reference and must outlive this object; the keychain is owned and may be
// null.
PrefsService::PrefsService(PreferenceStore &store, std::unique_ptr<TokenKeychain> keychain)
    : m_store(store)
    , m_keychain(std::move(keychain))
{ }

// The token is taken by value because the coroutine still needs it after suspending, when the
// caller's string may be gone. The first store write that fails ends the call, and the steps after
// it do not run.
QCoro::Task<Status> PrefsService::saveSession(QString token, qint64 userId)
{
    if (const Status s = m_store.writeBool(keyConnected, true); !s.ok())
        co_return s;
    if (const Status s = m_store.writeInt(keyUserId, userId); !s.ok())
        co_return s;
    // Set before the keychain is awaited, so a getToken() call made in the meantime already gets
    // the new session's token.
    m_cachedToken = std::optional<QString>(token);
    if (!m_keychain)
        co_return m_store.writeText(keyToken, token);
    if (co_await m_keychain->write(token) == TokenKeychain::Outcome::Done) {
        // The entry is this session's now: nothing stale left to delete. A token left in the
        // file by an earlier run without a keychain goes away.
        if (const Status s = m_store.remove(keyDeletePending); !s.ok())
            co_return s;
        co_return m_store.remove(keyToken);
    }
    // The keychain may still hold an older session's token: it is not read again, and goes at
    // the next start.
    if (const Status s = m_store.writeBool(keyDeletePending, true); !s.ok())
        co_return s;
    co_return m_store.writeText(keyToken, token);
}

// The connected flag goes first: without it isConnected() is false, and a later run does not look
// for a token even if a following step fails.
QCoro::Task<Status> PrefsService::clearSession()
{
    if (const Status s = m_store.remove(keyConnected); !s.ok())
        co_return s;
    if (const Status s = m_store.remove(keyUserId); !s.ok())
        co_return s;
    // The outer optional is set and the inner one empty, which means "known to have no token". A
    // reset() would mean "not read yet" and send getToken() back to the store.
    m_cachedToken = std::optional<QString>();
    if (const Status s = m_store.remove(keyToken); !s.ok())
        co_return s;
    // NotFound counts as deleted, since no entry is left; only Unavailable leaves work for
    // finishSignOut().
    if (m_keychain && co_await m_keychain->remove() == TokenKeychain::Outcome::Unavailable) {
        // Deleted at the next start; until then nothing reads it (no session is stored).
        co_return m_store.writeBool(keyDeletePending, true);
    }
    co_return success();
}

QCoro::Task<> PrefsService::finishSignOut()
{
    const auto pending = m_store.readBool(keyDeletePending);
    if (!m_keychain || !pending.ok() || !pending.value().value_or(false))
        co_return;
    // Forces the next getToken() to read again. The flag is still set while the deletion is
    // awaited, so that read goes to the file.
    m_cachedToken.reset();
    // The flag is removed after the deletion, not before: an interruption in between must not make
    // the old entry readable again. On Unavailable it stays, and the next call tries once more.
    if (co_await m_keychain->remove() != TokenKeychain::Outcome::Unavailable)
        m_store.remove(keyDeletePending);
}

// Sources are tried in order: the cache, then the connected flag, the keychain, and last the
// preference file. The file is also read when the keychain has no entry or does not answer,
// because saveSession may have had to put the token there.
QCoro::Task<Result<std::optional<QString>>> PrefsService::getToken()
{
    if (m_cachedToken) {
        // QCoro's return_value moves from an lvalue it is given: hand it a copy, not the cache.
        std::optional<QString> cached = *m_cachedToken;
        co_return cached;
    }
    // No session, no token: the keychain is not even asked.
    const auto connected = isConnected();
    if (!connected.ok())
        co_return connected.failure();
    if (!connected.value())
        co_return std::optional<QString>();
    const auto pending = m_store.readBool(keyDeletePending);
    // A flag that cannot be read counts as set: skipping the keychain is preferred to returning
    // another session's token.
    const bool stale = !pending.ok() || pending.value().value_or(false);
    // True from the start when the keychain is not going to be asked, as the file alone then
    // decides whether there is a token.
    bool keychainAnswered = !m_keychain || stale;
    if (m_keychain && !stale) {
        const TokenKeychain::Read read = co_await m_keychain->read();
        if (read.outcome == TokenKeychain::Outcome::Done) {
            m_cachedToken = std::optional<QString>(read.token);
            co_return std::optional<QString>(read.token);
        }
        // With no token in the file, NotFound lets "no token" be cached, while Unavailable leaves
        // the cache unset and the next call asks the keychain again.
        keychainAnswered = read.outcome == TokenKeychain::Outcome::NotFound;
    }
    auto stored = m_store.readText(keyToken);
    // A locked keychain may open later in the run: "no token" is kept only when it answered.
    if (stored.ok() && (stored.value() || keychainAnswered))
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
    // clearSession() removes the flag instead of storing false, so a missing key means signed out.
    return stored.value().value_or(false);
}

Status PrefsService::savePlaybackPosition(qint64 movieId, qint64 positionMs, qint64 lengthMs,
                                          const QDateTime &savedAt)
{
    // Both parts are needed: a length without a valid moment is treated like a bare position.
    const bool complete = lengthMs > 0 && savedAt.isValid();
    // The three values share one sync. Film 7 gets pos_7, pos_len_7 and pos_at_7.
    Status status = complete
        ? m_store.writeInts({{positionKey(movieId), positionMs},
                             {lengthKey(movieId), lengthMs},
                             {savedAtKey(movieId), savedAt.toMSecsSinceEpoch()}})
        : m_store.writeInt(positionKey(movieId), positionMs);
    // A length kept earlier may not be this one's.
    if (status.ok() && !complete)
        status = m_store.remove(QStringList {lengthKey(movieId), savedAtKey(movieId)});
    // Emitted whatever the status, so a listener should read the positions again and not assume
    // that the save worked.
    Q_EMIT playbackPositionsChanged();
    return status;
}

Result<qint64> PrefsService::getPlaybackPosition(qint64 movieId) const
{
    const auto stored = m_store.readInt(positionKey(movieId));
    if (!stored.ok())
        return stored.failure();
    // A film never saved gives 0, the same as one left at its beginning.
    return stored.value().value_or(0);
}

QList<PlaybackPosition> PrefsService::playbackPositions() const
{
    QList<PlaybackPosition> positions;
    for (const QString &key : m_store.keys()) {
        if (!key.startsWith(positionPrefix))
            continue;
        bool isFilm = false;
        // "pos_7" leaves "7" and is kept, while "pos_len_7" leaves "len_7" and "pos_file_/a"
        // leaves "file_/a", which do not parse.
        const qint64 movieId = QStringView(key).sliced(positionPrefix.size()).toLongLong(&isFilm);
        if (!isFilm)
            continue;
        const auto position = m_store.readInt(key);
        const auto length = m_store.readInt(lengthKey(movieId));
        const auto savedAt = m_store.readInt(savedAtKey(movieId));
        // A film with a missing or wrongly typed part is left out without an error, so one bad
        // entry does not hide the others.
        if (!position.ok() || !length.ok() || !savedAt.ok() || !position.value() || !length.value()
            || !savedAt.value())
            continue;
        positions.append({movieId, *position.value(), *length.value(),
                          QDateTime::fromMSecsSinceEpoch(*savedAt.value())});
    }
    return positions;
}

Status PrefsService::forgetPlaybackPosition(qint64 movieId)
{
    const Status status = m_store.remove(
        QStringList {positionKey(movieId), lengthKey(movieId), savedAtKey(movieId)});
    Q_EMIT playbackPositionsChanged();
    return status;
}

// Keeps no length and emits no signal: file positions are not part of playbackPositions().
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
