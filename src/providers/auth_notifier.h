#pragma once

#include "account.h"
#include "auth_service.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PrefsService;

// The session as every screen sees it. Immutable: every change makes a new value.
class AuthState
{
    Q_GADGET
    QML_VALUE_TYPE(authState)
    Q_PROPERTY(bool isConnected READ isConnected CONSTANT)
    Q_PROPERTY(bool hasUserId READ hasUserId CONSTANT)
    Q_PROPERTY(qint64 userId READ userIdOrZero CONSTANT)
    Q_PROPERTY(bool hasAccount READ hasAccount CONSTANT)
    Q_PROPERTY(Account account READ accountOrEmpty CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
    Q_PROPERTY(QString error READ errorOrEmpty CONSTANT)

public:
    // What copyWith changes; fields left empty keep their value, except `error`, which is never
    // carried over: a copy has exactly the error given, or none.
    struct Changes
    {
        std::optional<Account> account = std::nullopt;
        std::optional<QString> error = std::nullopt;
        std::optional<bool> isConnected = std::nullopt;
        std::optional<bool> isLoading = std::nullopt;
        std::optional<qint64> userId = std::nullopt;
    };

    [[nodiscard]] AuthState copyWith(const Changes &changes) const;

    [[nodiscard]] bool isConnected() const { return m_isConnected; }
    [[nodiscard]] const std::optional<qint64> &userId() const { return m_userId; }
    [[nodiscard]] const std::optional<Account> &account() const { return m_account; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }

    [[nodiscard]] bool hasUserId() const { return m_userId.has_value(); }
    [[nodiscard]] qint64 userIdOrZero() const { return m_userId.value_or(0); }
    [[nodiscard]] bool hasAccount() const { return m_account.has_value(); }
    [[nodiscard]] Account accountOrEmpty() const { return m_account.value_or(Account()); }
    [[nodiscard]] bool hasError() const { return m_error.has_value(); }
    [[nodiscard]] QString errorOrEmpty() const { return m_error.value_or(QString()); }

    friend bool operator==(const AuthState &, const AuthState &) = default;

private:
    bool m_isConnected = false;
    std::optional<qint64> m_userId;
    std::optional<Account> m_account;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};

Q_DECLARE_METATYPE(AuthState)

// Owns the one AuthState: restores a stored session when first made, signs in, registers and
// signs out. Every assignment of a new state emits stateChanged.
class AuthNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session is owned by the application context")
    Q_PROPERTY(AuthState state READ state NOTIFY stateChanged)

public:
    AuthNotifier(AuthService &service, PrefsService &prefs, QObject *parent = nullptr);

    [[nodiscard]] const AuthState &state() const { return m_state; }

    QCoro::Task<> loadProfile();
    QCoro::Task<bool> login(QString username, QString password);
    QCoro::Task<bool> registerAccount(QString contact, QString email, QString password,
                                      QString username);
    // Fails only when the stored session cannot be cleared.
    QCoro::Task<Status> logout();

    // The start-up restore, started when the notifier is made; tests await it.
    [[nodiscard]] QCoro::Task<> &restored() { return m_restore; }

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> init();
    QCoro::Task<bool> openSession(Result<SessionGrant> grant, bool withProfile);
    void setState(AuthState state);

    AuthService &m_service;
    PrefsService &m_prefs;
    AuthState m_state;
    QCoro::Task<> m_restore;
};
