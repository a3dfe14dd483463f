#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;
class AuthService;
class Router;
class Snackbar;

// The profile screen: the initial in the avatar disc and the deletion of the account.
class ProfileController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initial READ initial NOTIFY initialChanged)

public:
    // On the process's session, service client, router and message bar, as QML makes it.
    explicit ProfileController(QObject *parent = nullptr);
    ProfileController(AuthNotifier &auth, AuthService &service, Router &router, Snackbar &messages,
                      QObject *parent = nullptr);

    // The first character of the user name in upper case, "?" without one.
    [[nodiscard]] static QString initialOf(const QString &username);
    [[nodiscard]] QString initial() const;

    // Deletes the account on the service, signs out and goes to the sign-in screen. When the
    // request never reaches the service the user stays signed in here and is told so.
    Q_INVOKABLE void deleteAccount();

Q_SIGNALS:
    void initialChanged();

private:
    AuthNotifier &m_auth;
    AuthService &m_service;
    Router &m_router;
    Snackbar &m_messages;
};
