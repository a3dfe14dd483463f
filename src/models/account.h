#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The signed-in user's profile as the service gives it.
class Account
{
    Q_GADGET
    QML_VALUE_TYPE(account)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString contact READ contact CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)

public:
    Account() = default;
    Account(QString username, QString contact, QString email);

    // nullopt when a present key holds something other than text.
    [[nodiscard]] static std::optional<Account> fromJson(const QJsonObject &json);

    [[nodiscard]] const QString &username() const { return m_username; }
    [[nodiscard]] const QString &contact() const { return m_contact; }
    [[nodiscard]] const QString &email() const { return m_email; }

    friend bool operator==(const Account &, const Account &) = default;

private:
    QString m_username;
    QString m_contact;
    QString m_email;
};

Q_DECLARE_METATYPE(Account)
