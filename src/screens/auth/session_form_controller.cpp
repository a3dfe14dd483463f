/*
 * Follows a session attempt to its end and navigates on success, provided the controller still
 * exists.
 */
#include "session_form_controller.h"

#include "auth_notifier.h"
#include "router.h"

#include <QPointer>

SessionFormController::SessionFormController(AuthNotifier &auth, Router &router, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_router(router)
{ }

void SessionFormController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    Q_EMIT passwordHiddenChanged();
}

bool SessionFormController::attemptRunning() const
{
    // Read from the shared session, so an attempt begun on another screen blocks this one too.
    return auth().state().isLoading();
}

QCoro::Task<> SessionFormController::finishAttempt(QCoro::Task<bool> attempt)
{
    QPointer<SessionFormController> self(this);
    const bool signedIn = co_await std::move(attempt);
    // A screen closed meanwhile leaves the answer to the session and goes nowhere.
    if (!self)
        co_return;
    // Emitted for success and failure alike, and before navigation, while the screen can still
    // react.
    Q_EMIT attemptFinished();
    if (signedIn)
        m_router.go(QStringLiteral("/home"));
}
