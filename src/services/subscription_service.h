#pragma once

#include "subscription.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class ApiClient;

// Plan prices, the user's current plan and the subscription history. None of these reports an
// error: a failed request or an answer of the wrong shape reads like an empty answer.
class SubscriptionService
{
public:
    explicit SubscriptionService(ApiClient &client);

    QCoro::Task<PlanAmounts> getAmounts();
    // The plan name exactly as the service writes it, or none.
    QCoro::Task<std::optional<QString>> getPlanByUser(qint64 userId);
    QCoro::Task<QList<SubscriptionPlan>> getSubscriptionsWithPayments(qint64 userId);

    // How each answer is read (null stands for a failed request).
    [[nodiscard]] static PlanAmounts readAmounts(const QJsonValue &answer);
    [[nodiscard]] static std::optional<QString> readPlan(const QJsonValue &answer);
    // One unreadable entry empties the whole list.
    [[nodiscard]] static QList<SubscriptionPlan> readHistory(QByteArrayView answer);

private:
    ApiClient &m_client;
};
