#pragma once

#include "subscription.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One label/value line of a subscription card.
class InfoLine
{
    Q_GADGET
    QML_VALUE_TYPE(infoLine)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)

public:
    QString label;
    QString value;

    friend bool operator==(const InfoLine &, const InfoLine &) = default;
};

Q_DECLARE_METATYPE(InfoLine)

// The PREMIUM upgrade of a running CLASSIQUE subscription: its unused days are credited against
// PREMIUM from today for a number of months.
class UpgradeOffer
{
    Q_GADGET
    QML_VALUE_TYPE(upgradeOffer)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(SubscriptionPlan subscription READ subscriptionOrEmpty CONSTANT)
    Q_PROPERTY(int months MEMBER months CONSTANT)
    Q_PROPERTY(double credit MEMBER credit CONSTANT)
    Q_PROPERTY(double amount MEMBER amount CONSTANT)
    Q_PROPERTY(QVariantMap payment READ payment CONSTANT)

public:
    // The running CLASSIQUE subscription; none when the history holds no such one.
    std::optional<SubscriptionPlan> subscription;
    int months = 1;
    // What its days left are worth at the CLASSIQUE price (30 days to the month), FCFA.
    double credit = 0.0;
    // PREMIUM for `months`, less the credit, never below 0, rounded up to the whole FCFA.
    double amount = 0.0;

    [[nodiscard]] bool available() const { return subscription.has_value(); }
    [[nodiscard]] SubscriptionPlan subscriptionOrEmpty() const
    {
        return subscription.value_or(SubscriptionPlan());
    }
    // The payment data of the upgrade ("update_subscription"); empty when none is available.
    [[nodiscard]] QVariantMap payment() const;
};

// The rules of the subscription pages: the plan status card, the upgrade button, a history
// card's lines, the total of a plan and the upgrade. Usable from C++ and, as the singleton
// SubscriptionFormat, from QML.
class SubscriptionFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What the plan status card shows.
    enum class PlanStatus {
        Loading, // the loading panel
        Hidden, // nothing (the lookup failed inside its provider)
        NoPlan, // "Aucun abonnement actif"
        Plan // "Abonnement <plan>"
    };
    Q_ENUM(PlanStatus)

    using QObject::QObject;

    // `plan` is the current-plan provider's value: a text (an empty one included) or nothing.
    Q_INVOKABLE [[nodiscard]] static SubscriptionFormat::PlanStatus
    planStatus(bool hasValue, bool failed, const QVariant &plan);
    // "Passer en PREMIUM" is offered when the plan, upper-cased, contains "CLASSIQUE".
    Q_INVOKABLE [[nodiscard]] static bool offersUpgrade(const QVariant &plan);

    // A history entry is running while it has a day left.
    Q_INVOKABLE [[nodiscard]] static bool isActive(const SubscriptionPlan &plan)
    {
        return plan.restant() >= 1;
    }
    // Durée, Consommé, Restant, Date de paiement (when there is one) and Montant.
    [[nodiscard]] static QList<InfoLine> cardLines(const SubscriptionPlan &plan);
    Q_INVOKABLE [[nodiscard]] static QVariantList cardLinesOf(const SubscriptionPlan &plan);
    // A payment date that reads as a date or a date and time as "dd/MM/yyyy"; any other text
    // as it stands.
    [[nodiscard]] static QString paymentDate(const QString &date);

    // The monthly price of "CLASSIQUE" or "PREMIUM".
    Q_INVOKABLE [[nodiscard]] static double monthlyPrice(const PlanAmounts &amounts,
                                                         const QString &plan);
    // The payment data of a new subscription: the monthly price times the months, unrounded.
    Q_INVOKABLE [[nodiscard]] static QVariantMap
    subscriptionPayment(const QString &plan, int months, const PlanAmounts &amounts);

    // The first entry whose plan contains "CLASSIQUE" (any case) with a day left.
    [[nodiscard]] static std::optional<SubscriptionPlan>
    upgradableSubscription(const QList<SubscriptionPlan> &history);
    [[nodiscard]] static UpgradeOffer upgradeOffer(const QList<SubscriptionPlan> &history,
                                                   const PlanAmounts &amounts, int months);
    // For QML: the history and prices providers' values (a list of SubscriptionPlan, a
    // PlanAmounts), either of them nothing yet.
    Q_INVOKABLE [[nodiscard]] static UpgradeOffer
    upgradeOfferFor(const QVariantList &history, const QVariant &amounts, int months);
};
