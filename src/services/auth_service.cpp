/*
 * Sends each account action as one request through the shared ApiClient and turns the answer into
 * a value or a Failure carrying a text. Signing in and registering both end in readSession, which
 * decides from the body whether a session was opened; they differ there only in the fallback text.
 * The other calls test the transport result first, then read as much of the body as their outcome
 * needs. Nothing but the client reference is kept between calls, so the client must outlive the
 * service.
 */
#include "auth_service.h"

#include "api_client.h"
#include "json_scalar.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The signed-in user's id from `message` (read through its text form, greater than 0) with the
// session's token, else the `error` text, else the fallback message.
Result<SessionGrant> readSession(const Result<QJsonValue> &answer, const QString &fallback)
{
    if (!answer.ok())
        return answer.failure();
    if (!answer.value().isObject())
        return Failure {fallback};
    const QJsonObject object = answer.value().toObject();
    if (object.contains(QLatin1String("message"))) {
        // A `message` that is no whole number, or one such as 0 or -3, is not a failure yet: it
        // falls through to the `error` test below.
        const auto id = JsonRead::parseWholeNumber(
            JsonRead::textForm(object.value(QLatin1String("message"))));
        if (id && *id > 0) {
            const QJsonValue token = object.value(QLatin1String("token"));
            // Only a non-empty string is taken as the token. For id 42, a token that is missing,
            // null, a number or "" gives the session token "42".
            return SessionGrant {*id,
                                 token.isString() && !token.toString().isEmpty()
                                     ? token.toString()
                                     : QString::number(*id)};
        }
    }
    // Reached only without a usable id, so a valid `message` wins over an `error` beside it. The
    // test is for presence, so a null `error` is also answered here rather than by the fallback.
    if (object.contains(QLatin1String("error")))
        return Failure {JsonRead::textForm(object.value(QLatin1String("error")))};
    return Failure {fallback};
}

} // namespace

AuthService::AuthService(ApiClient &client)
    : m_client(client)
{ }

// The texts are taken by value so that the coroutine owns them while the request is pending.
QCoro::Task<Result<SessionGrant>> AuthService::login(QString username, QString password)
{
    const FormFields fields
        = {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    const auto answer = co_await m_client.postForm(QStringLiteral("connectUser"), fields);
    co_return readSession(answer, QStringLiteral("Identifiants invalides"));
}

// The answer is read like that of a login, so a successful registration also opens the session.
// All four parameters are QString and their order differs from that of the form fields: the
// compiler does not notice two swapped arguments.
QCoro::Task<Result<SessionGrant>> AuthService::registerAccount(QString contact, QString email,
                                                               QString password, QString username)
{
    const FormFields fields = {{QStringLiteral("username"), username},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("contact"), contact},
                               {QStringLiteral("email"), email}};
    const auto answer = co_await m_client.postForm(QStringLiteral("newAccount"), fields);
    co_return readSession(answer, QStringLiteral("Erreur lors de la création du compte"));
}

QCoro::Task<Status> AuthService::forgotPassword(QString username, QString email)
{
    const FormFields fields
        = {{QStringLiteral("username"), username}, {QStringLiteral("email"), email}};
    const auto answer = co_await m_client.postForm(QStringLiteral("getForgotPassword"), fields);
    if (!answer.ok())
        co_return answer.failure();
    // Success is the absence of `error`: an array, a bare text or an object without that member
    // all count as accepted.
    if (answer.value().isObject() && answer.value().toObject().contains(QLatin1String("error")))
        co_return Failure {
            JsonRead::textForm(answer.value().toObject().value(QLatin1String("error")))};
    co_return success();
}

QCoro::Task<Result<Account>> AuthService::getAccountData(qint64 userId)
{
    const FormFields query = {{QStringLiteral("id"), QString::number(userId)}};
    const auto answer = co_await m_client.get(QStringLiteral("getAccountData"), query);
    if (!answer.ok())
        co_return answer.failure();
    const QJsonArray list = answer.value().toArray();
    // toArray() gives an empty array for any other kind of value, so calling it before the
    // isArray() test is harmless.
    if (!answer.value().isArray() || list.isEmpty())
        co_return Failure {QStringLiteral("Compte introuvable")};
    // Only the first element is read. One that is not an object becomes an empty object, and
    // Account::fromJson decides whether that is an account.
    const auto account = Account::fromJson(list.first().toObject());
    if (!account)
        co_return Failure {QStringLiteral("Compte introuvable")};
    co_return *account;
}

QCoro::Task<Status> AuthService::logout(qint64 userId)
{
    const FormFields fields = {{QStringLiteral("id"), QString::number(userId)}};
    const auto answer = co_await m_client.postForm(QStringLiteral("disconnectUser"), fields);
    if (!answer.ok())
        co_return answer.failure();
    co_return success();
}

QCoro::Task<Status> AuthService::deleteAccount(qint64 userId)
{
    // The id is part of the path here, not a form field as in logout.
    const auto answer = co_await m_client.deleteResource(QStringLiteral("deleteAccount/")
                                                         + QString::number(userId));
    if (!answer.ok())
        co_return answer.failure();
    // A refusal is not a deletion: the account is still there.
    if (answer.value().isObject() && answer.value().toObject().contains(QLatin1String("error")))
        co_return Failure {
            JsonRead::textForm(answer.value().toObject().value(QLatin1String("error")))};
    co_return success();
}
