/*
 * Checks the registration fields together, then starts the account creation and hands the running
 * task to finishAttempt.
 */
#include "register_controller.h"

#include "app_context.h"
#include "auth_notifier.h"
#include "form_checks.h"

RegisterController::RegisterController(QObject *parent)
    : RegisterController(*AppContext::instance()->auth(), *AppContext::instance()->router(), parent)
{ }

void RegisterController::submit(const QString &username, const QString &email,
                                const QString &contact, const QString &password)
{
    if (attemptRunning())
        return;
    // All four checks run before any return, so every faulty field shows its message at once.
    m_usernameError = FormChecks::required(username);
    m_emailError = FormChecks::email(email);
    m_contactError = FormChecks::required(contact);
    m_passwordError = FormChecks::password(password);
    Q_EMIT checksChanged();
    if (!m_usernameError.isEmpty() || !m_emailError.isEmpty() || !m_contactError.isEmpty()
        || !m_passwordError.isEmpty())
        return;
    // The contact goes first and the user name last, unlike in submit; all four are strings, so
    // the compiler would not notice a swap.
    finishAttempt(
        auth().registerAccount(contact.trimmed(), email.trimmed(), password, username.trimmed()));
}
