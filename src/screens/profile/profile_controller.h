#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AuthNotifier;

// The profile screen: the initial in the avatar disc and the deletion of the account.
class ProfileController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initial READ initial NOTIFY initialChanged)

public:
    explicit ProfileController(QObject *parent = nullptr);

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
};
