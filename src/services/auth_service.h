#pragma once

#include "account.h"
#include "result.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The service's account endpoints. Failures carry the message the screens show.
class AuthService
{
public:
    explicit AuthService(ApiClient &client);

    QCoro::Task<Result<qint64>> login(QString username, QString password);
    QCoro::Task<Result<qint64>> registerAccount(QString contact, QString email, QString password,
                                                QString username);
    QCoro::Task<Status> forgotPassword(QString username, QString email);
    QCoro::Task<Result<Account>> getAccountData(qint64 userId);
    // Neither answer is read; only a transport failure comes back.
    QCoro::Task<Status> logout(qint64 userId);
    QCoro::Task<Status> deleteAccount(qint64 userId);

private:
    ApiClient &m_client;
};
