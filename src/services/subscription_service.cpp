/*
 * Each coroutine awaits one request on the client and passes what comes back to a static reader,
 * so the reading rules can be run without a network. Prices and the current plan arrive as parsed
 * JSON values, while the history arrives as raw text and goes through a streaming reader. The
 * service keeps no results between calls, only the reference to the client.
 */
#include "subscription_service.h"

#include "api_client.h"
#include "json_records.h"
#include "json_scalar.h"

#include <QJsonObject>

// Only a reference is stored: the client must outlive the service.
SubscriptionService::SubscriptionService(ApiClient &client)
    : m_client(client)
{ }

PlanAmounts SubscriptionService::readAmounts(const QJsonValue &answer)
{
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
    // A null answer ends here too: toObject() makes it an empty object, whose missing `data` is
    // undefined, so default amounts come back.
    if (!data.isObject())
        return {};
    const QJsonObject prices = data.toObject();
    return {.classique = JsonRead::realNumber(prices.value(QLatin1String("classique"))),
            .premium = JsonRead::realNumber(prices.value(QLatin1String("premium")))};
}

std::optional<QString> SubscriptionService::readPlan(const QJsonValue &answer)
{
    const QJsonValue message = answer.toObject().value(QLatin1String("message"));
    if (message.isNull() || message.isUndefined())
        return std::nullopt;
    return JsonRead::textForm(message);
}

QList<SubscriptionPlan> SubscriptionService::readHistory(QByteArrayView answer)
{
    JsonReader json(answer);
    if (json.peek() != JsonReader::Kind::Array)
        return {};
    auto plans = JsonRecords::readArray<SubscriptionPlan>(json, &SubscriptionPlan::fromJson);
    // The array is read before finish() is asked, and a refusal there drops plans already built.
    if (!plans || !json.finish())
        return {};
    return *std::move(plans);
}

QCoro::Task<PlanAmounts> SubscriptionService::getAmounts()
{
    const auto answer = co_await m_client.get(QStringLiteral("getAmounts"));
    co_return readAmounts(answer.ok() ? answer.value() : QJsonValue());
}

QCoro::Task<std::optional<QString>> SubscriptionService::getPlanByUser(qint64 userId)
{
    // `query` lives in the coroutine's frame, so it stays valid while the request is suspended.
    // This endpoint takes the user as `id`, the history one as `id_compte`.
    const FormFields query = {{QStringLiteral("id"), QString::number(userId)}};
    const auto answer = co_await m_client.get(QStringLiteral("getSubscriptionPlansByUser"), query);
    co_return readPlan(answer.ok() ? answer.value() : QJsonValue());
}

QCoro::Task<QList<SubscriptionPlan>>
SubscriptionService::getSubscriptionsWithPayments(qint64 userId)
{
    const FormFields query = {{QStringLiteral("id_compte"), QString::number(userId)}};
    const auto answer = co_await m_client.getJsonText(
        QStringLiteral("getSubscriptionsWithPaymentsByUser"), query);
    co_return answer.ok() ? readHistory(answer.value()) : QList<SubscriptionPlan>();
}
