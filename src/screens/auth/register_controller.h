#pragma once

#include "session_form_controller.h"

#include <QString>

// The registration screen: checks the four fields, then creates the account with every field
// trimmed except the password, sent exactly as typed.
class RegisterController : public SessionFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY checksChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY checksChanged)
    Q_PROPERTY(QString contactError READ contactError NOTIFY checksChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY checksChanged)

public:
    // On the process's session and router, as QML makes it.
    explicit RegisterController(QObject *parent = nullptr);
    using SessionFormController::SessionFormController;

    [[nodiscard]] const QString &usernameError() const { return m_usernameError; }
    [[nodiscard]] const QString &emailError() const { return m_emailError; }
    [[nodiscard]] const QString &contactError() const { return m_contactError; }
    [[nodiscard]] const QString &passwordError() const { return m_passwordError; }

    Q_INVOKABLE void submit(const QString &username, const QString &email, const QString &contact,
                            const QString &password);

private:
    QString m_usernameError;
    QString m_emailError;
    QString m_contactError;
    QString m_passwordError;
};
