#include "subscription_service.h"

#include "api_client.h"
#include "json_scalar.h"

#include <QJsonArray>
#include <QJsonObject>

SubscriptionService::SubscriptionService(ApiClient &client)
    : m_client(client)
{ }

PlanAmounts SubscriptionService::readAmounts(const QJsonValue &answer)
{
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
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

QList<SubscriptionPlan> SubscriptionService::readHistory(const QJsonValue &answer)
{
    if (!answer.isArray())
        return {};
    const QJsonArray entries = answer.toArray();
    QList<SubscriptionPlan> plans;
    plans.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        auto plan = entry.isObject() ? SubscriptionPlan::fromJson(entry.toObject()) : std::nullopt;
        if (!plan)
            return {};
        plans.append(std::move(*plan));
    }
    return plans;
}

QCoro::Task<PlanAmounts> SubscriptionService::getAmounts()
{
    const auto answer = co_await m_client.get(QStringLiteral("getAmounts"));
    co_return readAmounts(answer.ok() ? answer.value() : QJsonValue());
}

QCoro::Task<std::optional<QString>> SubscriptionService::getPlanByUser(qint64 userId)
{
    const FormFields query = {{QStringLiteral("id"), QString::number(userId)}};
    const auto answer = co_await m_client.get(QStringLiteral("getSubscriptionPlansByUser"), query);
    co_return readPlan(answer.ok() ? answer.value() : QJsonValue());
}

QCoro::Task<QList<SubscriptionPlan>>
SubscriptionService::getSubscriptionsWithPayments(qint64 userId)
{
    const FormFields query = {{QStringLiteral("id_compte"), QString::number(userId)}};
    const auto answer
        = co_await m_client.get(QStringLiteral("getSubscriptionsWithPaymentsByUser"), query);
    co_return readHistory(answer.ok() ? answer.value() : QJsonValue());
}
