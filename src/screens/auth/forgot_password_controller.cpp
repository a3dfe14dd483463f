/*
 * Runs one password reset request at a time. submit publishes the field checks and, when both
 * pass, starts send, whose task is dropped while the coroutine runs on. m_sending links the two:
 * send raises it and submit refuses to start while it is up.
 */
#include "forgot_password_controller.h"

#include "app_context.h"
#include "auth_service.h"
#include "form_checks.h"

#include <QPointer>

ForgotPasswordController::ForgotPasswordController(QObject *parent)
    : ForgotPasswordController(AppContext::instance()->authService(), parent)
{ }

ForgotPasswordController::ForgotPasswordController(AuthService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{ }

void ForgotPasswordController::submit(const QString &username, const QString &email)
{
    if (m_sending)
        return;
    m_usernameError = FormChecks::required(username);
    m_emailError = FormChecks::email(email);
    // Emitted whether the checks pass or not, so messages left from an earlier submission
    // disappear too.
    Q_EMIT checksChanged();
    if (!m_usernameError.isEmpty() || !m_emailError.isEmpty())
        return;
    send(username.trimmed(), email.trimmed());
}

QCoro::Task<> ForgotPasswordController::send(QString username, QString email)
{
    // Raised before the first suspension, so a second submit is already refused when this call
    // returns to the event loop.
    m_sending = true;
    m_errorText.clear();
    m_successText.clear();
    Q_EMIT outcomeChanged();
    QPointer<ForgotPasswordController> self(this);
    const Status sent = co_await m_service.forgotPassword(std::move(username), std::move(email));
    // The answer to a screen closed meanwhile is dropped.
    if (!self)
        co_return;
    if (sent.ok())
        m_successText = QStringLiteral("Un email de réinitialisation a été envoyé.");
    else
        m_errorText = sent.failure().textForm();
    // Lowered before the signal, so a handler reads the final text and the idle flag together.
    m_sending = false;
    Q_EMIT outcomeChanged();
}
