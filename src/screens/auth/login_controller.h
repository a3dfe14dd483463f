#pragma once

#include "session_form_controller.h"

#include <QString>

// The sign-in screen: checks the two fields, then signs in with the user name trimmed and the
// password exactly as typed.
class LoginController : public SessionFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY checksChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY checksChanged)

public:
    // On the process's session and router, as QML makes it.
    explicit LoginController(QObject *parent = nullptr);
    using SessionFormController::SessionFormController;

    [[nodiscard]] const QString &usernameError() const { return m_usernameError; }
    [[nodiscard]] const QString &passwordError() const { return m_passwordError; }

    Q_INVOKABLE void submit(const QString &username, const QString &password);

private:
    QString m_usernameError;
    QString m_passwordError;
};
