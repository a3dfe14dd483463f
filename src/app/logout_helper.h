#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;
class QJSEngine;
class QQmlEngine;
class Router;
class Snackbar;

// How long the sign-out messages stay on screen.
inline constexpr int logoutMessageMs = 4000;

// The sign-out flow behind every sign-out button: signs out, says so in the message bar, then
// leaves for the sign-in screen. When the stored session cannot be cleared the user is told why
// and taken home instead.
QCoro::Task<> performLogout(AuthNotifier &auth, Snackbar &messages, Router &router);

// The same flow for the screens' sign-out confirmations, on the process's session, message bar
// and router.
class LogoutHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    LogoutHelper(AuthNotifier &auth, Snackbar &messages, Router &router, QObject *parent = nullptr);
    static LogoutHelper *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void performLogout();

private:
    AuthNotifier &m_auth;
    Snackbar &m_messages;
    Router &m_router;
};
