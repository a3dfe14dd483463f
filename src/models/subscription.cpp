#include "subscription.h"

#include "json_scalar.h"

SubscriptionPlan::SubscriptionPlan(qint64 id, QString formule, qint64 total, qint64 consomme,
                                   qint64 restant, double montant, QString datePaiement)
    : m_id(id)
    , m_formule(std::move(formule))
    , m_total(total)
    , m_consomme(consomme)
    , m_restant(restant)
    , m_montant(montant)
    , m_datePaiement(std::move(datePaiement))
{ }

std::optional<SubscriptionPlan> SubscriptionPlan::fromJson(const QJsonObject &json)
{
    const auto formule = JsonRead::text(json.value(QLatin1String("formule")));
    const auto datePaiement = JsonRead::text(json.value(QLatin1String("date_paiement")));
    // Not kept, but a payment mode or reference of another type still means a broken entry.
    const bool paymentReadable = JsonRead::text(json.value(QLatin1String("mode_paiement")))
        && JsonRead::text(json.value(QLatin1String("reference")));
    if (!formule || !datePaiement || !paymentReadable)
        return std::nullopt;
    return SubscriptionPlan(JsonRead::wholeNumber(json.value(QLatin1String("id"))), *formule,
                            JsonRead::wholeNumber(json.value(QLatin1String("total"))),
                            JsonRead::wholeNumber(json.value(QLatin1String("consomme"))),
                            JsonRead::wholeNumber(json.value(QLatin1String("restant"))),
                            JsonRead::realNumber(json.value(QLatin1String("montant"))),
                            *datePaiement);
}
