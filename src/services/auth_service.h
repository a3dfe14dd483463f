#pragma once

#include "account.h"
#include "result.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// A session the service opened: the user's id and the bearer token of later calls.
struct SessionGrant
{
    qint64 userId = 0;
    // The answer's `token` when it carries one (a text), otherwise the id in decimal, which a
    // service without tokens takes in its place.
    QString token;
};

// The service's account endpoints. Failures carry the message the screens show.
class AuthService
{
public:
    explicit AuthService(ApiClient &client);

    QCoro::Task<Result<SessionGrant>> login(QString username, QString password);
    QCoro::Task<Result<SessionGrant>> registerAccount(QString contact, QString email,
                                                      QString password, QString username);
    QCoro::Task<Status> forgotPassword(QString username, QString email);
    QCoro::Task<Result<Account>> getAccountData(qint64 userId);
    // The answer is not read; only a transport failure comes back.
    QCoro::Task<Status> logout(qint64 userId);
    // Fails on a transport failure and on an answer carrying `error`.
    QCoro::Task<Status> deleteAccount(qint64 userId);

private:
    ApiClient &m_client;
};
