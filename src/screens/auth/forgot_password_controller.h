#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthService;

// The password reset screen: checks the two fields, asks the service for a reset e-mail and
// shows how that went. Its state is its own, not the session's.
class ForgotPasswordController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY checksChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY checksChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY outcomeChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY outcomeChanged)
    Q_PROPERTY(QString successText READ successText NOTIFY outcomeChanged)

public:
    // On the process's service client, as QML makes it.
    explicit ForgotPasswordController(QObject *parent = nullptr);
    ForgotPasswordController(AuthService &service, QObject *parent = nullptr);

    [[nodiscard]] const QString &usernameError() const { return m_usernameError; }
    [[nodiscard]] const QString &emailError() const { return m_emailError; }
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] const QString &errorText() const { return m_errorText; }
    [[nodiscard]] const QString &successText() const { return m_successText; }

    Q_INVOKABLE void submit(const QString &username, const QString &email);

Q_SIGNALS:
    void checksChanged();
    void outcomeChanged();

private:
    QCoro::Task<> send(QString username, QString email);

    AuthService &m_service;

    QString m_usernameError;
    QString m_emailError;
    bool m_sending = false;
    QString m_errorText;
    QString m_successText;
};
