/*
 * Keeps the session state in step with the authentication service and the stored session. Login
 * and registration both raise the loading flag, await a grant and pass it to openSession, which
 * stores it before publishing a connected state. Start-up takes the shorter path through init, and
 * logout runs the other way. Each coroutine may outlive the notifier, so it takes a QPointer
 * before suspending and checks it before touching members again.
 */
#include "auth_notifier.h"

#include "prefs_service.h"

#include <QPointer>

// An empty field means "keep", so a copy can never remove an account or a user id; logout assigns
// a fresh AuthState for that.
AuthState AuthState::copyWith(const Changes &changes) const
{
    AuthState copy = *this;
    if (changes.account)
        copy.m_account = changes.account;
    if (changes.isConnected)
        copy.m_isConnected = *changes.isConnected;
    if (changes.isLoading)
        copy.m_isLoading = *changes.isLoading;
    if (changes.userId)
        copy.m_userId = changes.userId;
    // Assigned without a test, unlike the others: the {.isLoading = true} copy that opens a login
    // also wipes the message of the previous failure.
    copy.m_error = changes.error;
    return copy;
}

// init() already runs inside this list, up to its first suspension, so m_restore must stay the
// last member: the services and m_state have to exist by then. A stateChanged emitted that early
// comes before anyone can connect, so users read state() first.
AuthNotifier::AuthNotifier(AuthService &service, PrefsService &prefs, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_prefs(prefs)
    , m_restore(init())
{ }

void AuthNotifier::setState(AuthState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> AuthNotifier::init()
{
    // Neither the token nor the service is consulted: a stored flag and id make the session.
    const auto connected = m_prefs.isConnected();
    const auto userId = m_prefs.getUserId();
    // Both reads must succeed, the flag must be true and an id must be present; otherwise the
    // default, signed-out state stays.
    const bool restored
        = connected.ok() && connected.value() && userId.ok() && userId.value().has_value();
    if (restored)
        setState(m_state.copyWith({.isConnected = true, .userId = *userId.value()}));
    QPointer<AuthNotifier> self(this);
    // The restored session is published before this wait, so it is visible at once; only the
    // profile request is held back until finishSignOut is done.
    co_await m_prefs.finishSignOut();
    if (self && restored)
        co_await loadProfile();
}

QCoro::Task<> AuthNotifier::loadProfile()
{
    // Without an id there is nothing to ask for. A failed answer further down changes nothing
    // either: the user stays connected, just without a new profile.
    if (!m_state.userId())
        co_return;
    QPointer<AuthNotifier> self(this);
    const auto account = co_await m_service.getAccountData(*m_state.userId());
    if (self && account.ok())
        setState(m_state.copyWith({.account = account.value()}));
}

QCoro::Task<bool> AuthNotifier::login(QString username, QString password)
{
    // Set before the first suspension, so a caller that tests isLoading sees the attempt as soon
    // as this call returns to it. openSession lowers the flag again on success and on failure.
    setState(m_state.copyWith({.isLoading = true}));
    QPointer<AuthNotifier> self(this);
    auto grant = co_await m_service.login(std::move(username), std::move(password));
    if (!self)
        co_return false;
    co_return co_await openSession(std::move(grant), true);
}

QCoro::Task<bool> AuthNotifier::registerAccount(QString contact, QString email, QString password,
                                                QString username)
{
    setState(m_state.copyWith({.isLoading = true}));
    QPointer<AuthNotifier> self(this);
    auto grant = co_await m_service.registerAccount(std::move(contact), std::move(email),
                                                    std::move(password), std::move(username));
    if (!self)
        co_return false;
    // A new account has no profile until the next start.
    co_return co_await openSession(std::move(grant), false);
}

QCoro::Task<bool> AuthNotifier::openSession(Result<SessionGrant> grant, bool withProfile)
{
    if (!grant.ok()) {
        setState(m_state.copyWith({.error = grant.failure().textForm(), .isLoading = false}));
        co_return false;
    }
    const qint64 userId = grant.value().userId;
    QPointer<AuthNotifier> self(this);
    // Stored first, published second: when saving fails, the state gets the error and is not
    // marked connected by this attempt.
    const Status saved = co_await m_prefs.saveSession(grant.value().token, userId);
    if (!self)
        co_return false;
    if (!saved.ok()) {
        setState(m_state.copyWith({.error = saved.failure().textForm(), .isLoading = false}));
        co_return false;
    }
    setState(m_state.copyWith({.isConnected = true, .isLoading = false, .userId = userId}));
    // The connected state is already out and loading is over, but the caller's true arrives only
    // after the profile request ends, whether or not that request succeeded.
    if (withProfile)
        co_await loadProfile();
    co_return true;
}

QCoro::Task<Status> AuthNotifier::logout()
{
    QPointer<AuthNotifier> self(this);
    // Nothing this call returns is used, so the result of logout depends on clearSession alone.
    // Without a user id the service is not called, but the store is still cleared.
    if (m_state.userId())
        co_await m_service.logout(*m_state.userId());
    // The holder goes with the application context, and the stored session with it.
    if (!self)
        co_return success();
    // A store that cannot be cleared leaves the session as it was: the caller reports it.
    const Status cleared = co_await m_prefs.clearSession();
    if (self && cleared.ok())
        setState(AuthState());
    co_return cleared;
}
