/*
 * Publishes the sign-in field checks, then starts a login on the shared session and leaves its
 * outcome to finishAttempt.
 */
#include "login_controller.h"

#include "app_context.h"
#include "auth_notifier.h"
#include "form_checks.h"

LoginController::LoginController(QObject *parent)
    : LoginController(*AppContext::instance()->auth(), *AppContext::instance()->router(), parent)
{ }

void LoginController::submit(const QString &username, const QString &password)
{
    if (attemptRunning())
        return;
    m_usernameError = FormChecks::required(username);
    m_passwordError = FormChecks::required(password);
    Q_EMIT checksChanged();
    if (!m_usernameError.isEmpty() || !m_passwordError.isEmpty())
        return;
    // login raises the loading flag before it first suspends, so attemptRunning guards against a
    // second submission from here on.
    finishAttempt(auth().login(username.trimmed(), password));
}
