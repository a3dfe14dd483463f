#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;
class Router;

// What the sign-in and registration screens share: the password's hiding, and an attempt on the
// session that goes home when it succeeds while the screen is still shown. Their loading flag
// and their error are those of the session itself, so they follow the user between the two.
class SessionFormController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)

public:
    SessionFormController(AuthNotifier &auth, Router &router, QObject *parent = nullptr);

    [[nodiscard]] bool passwordHidden() const { return m_passwordHidden; }
    Q_INVOKABLE void togglePasswordHidden();

Q_SIGNALS:
    void passwordHiddenChanged();
    // The messages under the fields were replaced by those of the last submission.
    void checksChanged();
    // The request is over: the screen forgets the password it was given.
    void attemptFinished();

protected:
    [[nodiscard]] AuthNotifier &auth() const { return m_auth; }
    // True while an attempt runs: a second one (Enter in a field) must not start meanwhile.
    [[nodiscard]] bool attemptRunning() const;
    // Awaits the attempt started by the subclass, then goes home when it succeeded.
    QCoro::Task<> finishAttempt(QCoro::Task<bool> attempt);

private:
    AuthNotifier &m_auth;
    Router &m_router;
    bool m_passwordHidden = true;
};
