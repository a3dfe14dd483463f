#pragma once

#include "json_reader.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One subscription of the user with its usage and what was paid, as the history lists it.
class SubscriptionPlan
{
    Q_GADGET
    QML_VALUE_TYPE(subscriptionPlan)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString formule READ formule CONSTANT)
    Q_PROPERTY(qint64 total READ total CONSTANT)
    Q_PROPERTY(qint64 consomme READ consomme CONSTANT)
    Q_PROPERTY(qint64 restant READ restant CONSTANT)
    Q_PROPERTY(double montant READ montant CONSTANT)
    Q_PROPERTY(QString datePaiement READ datePaiement CONSTANT)

public:
    SubscriptionPlan() = default;
    SubscriptionPlan(qint64 id, QString formule, qint64 total, qint64 consomme, qint64 restant,
                     double montant, QString datePaiement);

    // The entry at the cursor, its numbers read as the service wrote them (12.0 is no whole
    // number); nullopt when it is not an object or a text member (formule, date_paiement,
    // mode_paiement, reference) holds another JSON type: the entry is unreadable.
    [[nodiscard]] static std::optional<SubscriptionPlan> fromJson(JsonReader &json);

    // The subscription's identifier, which an upgrade payment names.
    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString &formule() const { return m_formule; }
    // Days.
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] qint64 consomme() const { return m_consomme; }
    [[nodiscard]] qint64 restant() const { return m_restant; }
    // FCFA.
    [[nodiscard]] double montant() const { return m_montant; }
    // As the service writes it; not parsed.
    [[nodiscard]] const QString &datePaiement() const { return m_datePaiement; }

    friend bool operator==(const SubscriptionPlan &, const SubscriptionPlan &) = default;

private:
    qint64 m_id = 0;
    QString m_formule;
    qint64 m_total = 0;
    qint64 m_consomme = 0;
    qint64 m_restant = 0;
    double m_montant = 0.0;
    QString m_datePaiement;
};

Q_DECLARE_METATYPE(SubscriptionPlan)

// The monthly price of each plan in FCFA; 0 for a plan the service gave nothing usable for.
class PlanAmounts
{
    Q_GADGET
    QML_VALUE_TYPE(planAmounts)
    Q_PROPERTY(double classique MEMBER classique CONSTANT)
    Q_PROPERTY(double premium MEMBER premium CONSTANT)

public:
    double classique = 0.0;
    double premium = 0.0;

    friend bool operator==(const PlanAmounts &, const PlanAmounts &) = default;
};

Q_DECLARE_METATYPE(PlanAmounts)
