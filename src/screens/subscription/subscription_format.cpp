/*
 * Works out what the subscription screens show and charge: the state and lines of a plan card, the
 * monthly prices and the cost of moving to the premium plan. The functions keep no state; they
 * take plan records and prices and return text, numbers or the map that describes a payment. For
 * an upgrade, the first active classique plan in the history is credited for its remaining days,
 * and the resulting offer turns itself into payment data.
 */
#include "subscription_format.h"

#include "money_format.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

const QString classique = QStringLiteral("CLASSIQUE");
const QString premium = QStringLiteral("PREMIUM");

bool hasPlan(const QVariant &plan)
{
    return plan.isValid() && !plan.isNull();
}

QString days(qint64 count)
{
    return QString::number(count) + QStringLiteral(" jours");
}

} // namespace

// Without a subscription to upgrade the map is empty and so has no type. Otherwise its keys are
// those the payment page reads for "update_subscription".
QVariantMap UpgradeOffer::payment() const
{
    if (!subscription)
        return {};
    return {{QStringLiteral("type"), QStringLiteral("update_subscription")},
            {QStringLiteral("plan"), premium},
            {QStringLiteral("months"), months},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("subId"), subscription->id()},
            {QStringLiteral("consomme"), subscription->consomme()},
            {QStringLiteral("restant"), subscription->restant()}};
}

// A failure hides the plan even when a value is at hand; a value that holds null means there is no
// plan.
SubscriptionFormat::PlanStatus SubscriptionFormat::planStatus(bool hasValue, bool failed,
                                                              const QVariant &plan)
{
    if (failed)
        return PlanStatus::Hidden;
    if (!hasValue)
        return PlanStatus::Loading;
    return hasPlan(plan) ? PlanStatus::Plan : PlanStatus::NoPlan;
}

bool SubscriptionFormat::offersUpgrade(const QVariant &plan)
{
    // The name only has to contain the word, in any case, unlike the exact comparison in
    // monthlyPrice().
    return hasPlan(plan) && plan.toString().toUpper().contains(classique);
}

QList<InfoLine> SubscriptionFormat::cardLines(const SubscriptionPlan &plan)
{
    QList<InfoLine> lines = {{QStringLiteral("Durée"), days(plan.total())},
                             {QStringLiteral("Consommé"), days(plan.consomme())},
                             {QStringLiteral("Restant"), days(plan.restant())}};
    if (!plan.datePaiement().isEmpty())
        lines.append({QStringLiteral("Date de paiement"), paymentDate(plan.datePaiement())});
    lines.append({QStringLiteral("Montant"), MoneyFormat::fcfa(plan.montant())});
    return lines;
}

QVariantList SubscriptionFormat::cardLinesOf(const SubscriptionPlan &plan)
{
    QVariantList lines;
    for (const InfoLine &line : cardLines(plan))
        lines.append(QVariant::fromValue(line));
    return lines;
}

QString SubscriptionFormat::paymentDate(const QString &date)
{
    // The date as the service wrote it, never moved to another time zone.
    const QString text = date.trimmed();
    // The forms are tried in turn until one gives a valid day: "2024-03-05" becomes "05/03/2024",
    // and text that fits none is returned as given.
    QDate day = QDate::fromString(text, Qt::ISODate);
    for (const QString &form :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        if (!day.isValid())
            day = QDateTime::fromString(text, form).date();
    }
    if (!day.isValid())
        day = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : date;
}

double SubscriptionFormat::monthlyPrice(const PlanAmounts &amounts, const QString &plan)
{
    if (plan == premium)
        return amounts.premium;
    // An unknown plan name costs 0.
    return plan == classique ? amounts.classique : 0.0;
}

QVariantMap SubscriptionFormat::subscriptionPayment(const QString &plan, int months,
                                                    const PlanAmounts &amounts)
{
    return {{QStringLiteral("type"), QStringLiteral("subscription")},
            {QStringLiteral("plan"), plan},
            {QStringLiteral("months"), months},
            {QStringLiteral("amount"), monthlyPrice(amounts, plan) * months}};
}

std::optional<SubscriptionPlan>
SubscriptionFormat::upgradableSubscription(const QList<SubscriptionPlan> &history)
{
    const auto found = std::find_if(history.cbegin(), history.cend(), [](const auto &plan) {
        return isActive(plan) && plan.formule().toUpper().contains(classique);
    });
    if (found == history.cend())
        return std::nullopt;
    return *found;
}

UpgradeOffer SubscriptionFormat::upgradeOffer(const QList<SubscriptionPlan> &history,
                                              const PlanAmounts &amounts, int months)
{
    UpgradeOffer offer;
    offer.months = months;
    offer.subscription = upgradableSubscription(history);
    if (!offer.subscription)
        return offer;
    // With prices 3000 and 5000, one month and 10 days left, the credit is 1000, and (150000 -
    // 30000) / 30 makes the amount 4000.
    const double restant = static_cast<double>(offer.subscription->restant());
    offer.credit = amounts.classique * restant / 30.0;
    // In thirtieths of a franc the difference is exact for whole prices; the ceiling then never
    // turns a whole amount into the next franc.
    const double thirtieths = amounts.premium * months * 30.0 - amounts.classique * restant;
    // The small slack keeps a rounding error just above a whole number from adding a franc. A
    // fractional 1666.67 still becomes 1667, and a credit larger than the new price gives 0, not a
    // negative amount.
    offer.amount = std::max(0.0, std::ceil(thirtieths / 30.0 - 1e-9));
    return offer;
}

UpgradeOffer SubscriptionFormat::upgradeOfferFor(const QVariantList &history,
                                                 const QVariant &amounts, int months)
{
    QList<SubscriptionPlan> plans;
    plans.reserve(history.size());
    // An entry that cannot be converted becomes a default-constructed plan, so the list keeps its
    // length.
    for (const QVariant &value : history)
        plans.append(value.value<SubscriptionPlan>());
    return upgradeOffer(plans, amounts.value<PlanAmounts>(), months);
}
