#include "session_form_controller.h"

#include "app_context.h"
#include "auth_provider.h"
#include "router.h"

#include <QPointer>

SessionFormController::SessionFormController(QObject *parent)
    : QObject(parent)
{
}

void SessionFormController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    Q_EMIT passwordHiddenChanged();
}

AuthNotifier &SessionFormController::auth() const
{
    return *AppContext::instance()->auth();
}

bool SessionFormController::attemptRunning() const
{
    return auth().state().isLoading();
}

QCoro::Task<> SessionFormController::finishAttempt(QCoro::Task<bool> attempt)
{
    QPointer<SessionFormController> self(this);
    const bool signedIn = co_await std::move(attempt);
    // A screen closed meanwhile leaves the answer to the session and goes nowhere.
    if (!self)
        co_return;
    Q_EMIT attemptFinished();
    if (signedIn)
        AppContext::instance()->router()->go(QStringLiteral("/home"));
}
