// The rules of the subscription pages: the plan status card, the upgrade button, a history
// card's lines, a plan's total and payment data, and the PREMIUM upgrade with its credit.

#include "money_format.h"
#include "subscription_format.h"

#include <QTest>

using Status = SubscriptionFormat::PlanStatus;

namespace {

// Consumed days are worked out as 30 - restant, so each entry keeps total = consumed + left: 1 day
// left gives 29 consumed, and -2 days left gives 32. Rows that need another total must call the
// constructor themselves.
SubscriptionPlan entry(const char *formule, qint64 restant, double montant = 5000,
                       const char *date = "2025-03-01 10:15:00", qint64 id = 9)
{
    return SubscriptionPlan(id, QString::fromUtf8(formule), 30, 30 - restant, restant, montant,
                            QString::fromUtf8(date));
}

} // namespace

// Each test slot runs once for every row of the _data slot that bears its name, and QFETCH picks
// columns by name and type. The formatting functions are called directly with plain values, so no
// server, provider or window takes part.
class TestSubscriptionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void planCardAndUpgradeButton_data()
    {
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QVariant>("plan");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("upgrade");

        // With neither a value nor a failure the status is Loading. The same invalid plan becomes
        // Hidden once failed is set, and NoPlan once hasValue is set, so the two flags must be
        // looked at before the plan itself.
        QTest::newRow("not answered yet")
            << false << false << QVariant() << Status::Loading << false;
        QTest::newRow("failed inside the provider")
            << false << true << QVariant() << Status::Hidden << false;
        QTest::newRow("no value") << true << false << QVariant() << Status::NoPlan << false;
        // A QVariant holding a null QString is still valid, unlike a default QVariant. That is
        // what separates an empty plan name, which counts as a plan, from no plan.
        QTest::newRow("an empty value is a value")
            << true << false << QVariant(QString()) << Status::Plan << false;
        QTest::newRow("CLASSIQUE")
            << true << false << QVariant("CLASSIQUE") << Status::Plan << true;
        // The upgrade test ignores case and looks for the word anywhere in the name, so the name
        // need not equal CLASSIQUE.
        QTest::newRow("Classique in mixed case, within other words")
            << true << false << QVariant("Formule Classique") << Status::Plan << true;
        QTest::newRow("PREMIUM") << true << false << QVariant("PREMIUM") << Status::Plan << false;
        QTest::newRow("a number") << true << false << QVariant("3") << Status::Plan << false;
    }

    void planCardAndUpgradeButton()
    {
        QFETCH(bool, hasValue);
        QFETCH(bool, failed);
        QFETCH(QVariant, plan);
        QFETCH(Status, status);
        QFETCH(bool, upgrade);
        QCOMPARE(SubscriptionFormat::planStatus(hasValue, failed, plan), status);
        // Only the plan is passed here, not the status, so an invalid variant has to give false by
        // itself. The Loading, Hidden and NoPlan rows check this.
        QCOMPARE(SubscriptionFormat::offersUpgrade(plan), upgrade);
    }

    void historyCard_data()
    {
        QTest::addColumn<SubscriptionPlan>("plan");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("lines");

        // One day left still counts as running. The amount 2500.5 shows that a half goes up, to
        // 2501.
        QTest::newRow("running, date and time")
            << entry("CLASSIQUE", 1, 2500.5) << true
            << QStringList {"Durée=30 jours", "Consommé=29 jours", "Restant=1 jours",
                            "Date de paiement=01/03/2025", "Montant=2501 FCFA"};
        // An empty date drops its line altogether instead of leaving a label without a value.
        // 4999.6 is shown as 5000.
        QTest::newRow("ended, no date: four lines")
            << entry("PREMIUM", 0, 4999.6, "") << false
            << QStringList {"Durée=30 jours", "Consommé=30 jours", "Restant=0 jours",
                            "Montant=5000 FCFA"};
        // Halves round away from zero on both sides: -2500.5 becomes -2501, not -2500. Negative
        // days are shown as they are, and the plan counts as ended.
        QTest::newRow("days below zero, a date alone, a negative amount")
            << entry("PREMIUM", -2, -2500.5, "2024-12-31") << false
            << QStringList {"Durée=30 jours", "Consommé=32 jours", "Restant=-2 jours",
                            "Date de paiement=31/12/2024", "Montant=-2501 FCFA"};
        // Turned into local time, 23:30 UTC would fall on 15 June in a zone one hour ahead. The
        // day must come from the text itself, whatever the machine's time zone.
        QTest::newRow("ISO date and time kept on its own day")
            << entry("CLASSIQUE", 5, 0, "2025-06-14T23:30:00Z") << true
            << QStringList {"Durée=30 jours", "Consommé=25 jours", "Restant=5 jours",
                            "Date de paiement=14/06/2025", "Montant=0 FCFA"};
        QTest::newRow("a date that is not one stays as sent")
            << entry("CLASSIQUE", 5, 0, "hier soir") << true
            << QStringList {"Durée=30 jours", "Consommé=25 jours", "Restant=5 jours",
                            "Date de paiement=hier soir", "Montant=0 FCFA"};
        // 30 February has the right form but is no calendar day, so the whole text is kept, time
        // included, rather than moved to a day in March.
        QTest::newRow("no such day stays as sent")
            << entry("CLASSIQUE", 5, 0, "2025-02-30 10:00:00") << true
            << QStringList {"Durée=30 jours", "Consommé=25 jours", "Restant=5 jours",
                            "Date de paiement=2025-02-30 10:00:00", "Montant=0 FCFA"};
    }

    void historyCard()
    {
        QFETCH(SubscriptionPlan, plan);
        QFETCH(bool, active);
        QFETCH(QStringList, lines);
        QCOMPARE(SubscriptionFormat::isActive(plan), active);
        QStringList shown;
        // Joining label and value into one text lets a single list comparison catch a wrong label,
        // a wrong value, a changed order and a missing or extra line.
        for (const InfoLine &line : SubscriptionFormat::cardLines(plan))
            shown.append(line.label + u'=' + line.value);
        QCOMPARE(shown, lines);
    }

    void planPayment_data()
    {
        QTest::addColumn<PlanAmounts>("amounts");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");

        QTest::newRow("CLASSIQUE 1 month")
            << PlanAmounts {2500, 5000} << "CLASSIQUE" << 1 << 2500.0 << "2500 FCFA";
        QTest::newRow("PREMIUM 12 months")
            << PlanAmounts {2500, 5000} << "PREMIUM" << 12 << 60000.0 << "60000 FCFA";
        // 2999.5 x 3 = 8998.5 is what the payment map carries. Only the displayed text is rounded,
        // to 8999.
        QTest::newRow("a fraction is paid as it is and shown rounded")
            << PlanAmounts {2999.5, 5000} << "CLASSIQUE" << 3 << 8998.5 << "8999 FCFA";
        QTest::newRow("prices that failed") << PlanAmounts {} << "PREMIUM" << 6 << 0.0 << "0 FCFA";
    }

    void planPayment()
    {
        QFETCH(PlanAmounts, amounts);
        QFETCH(QString, plan);
        QFETCH(int, months);
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const QVariantMap payment = SubscriptionFormat::subscriptionPayment(plan, months, amounts);
        // The whole map is compared, so an extra or missing key fails just as a wrong value does.
        QCOMPARE(
            payment,
            (QVariantMap {
                {"type", "subscription"}, {"plan", plan}, {"months", months}, {"amount", amount}}));
        QCOMPARE(MoneyFormat::fcfa(amount), shown);
    }

    // A subId of 0 in a row means that no offer is expected; upgrade() then skips the detailed
    // payment check.
    void upgrade_data()
    {
        QTest::addColumn<QList<SubscriptionPlan>>("history");
        QTest::addColumn<int>("months");
        QTest::addColumn<qint64>("subId");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("amount");

        QTest::newRow("nothing to upgrade: empty history")
            << QList<SubscriptionPlan> {} << 1 << qint64(0) << 0.0 << 0.0;
        QTest::newRow("nothing to upgrade: ended CLASSIQUE, running PREMIUM")
            << QList<SubscriptionPlan> {entry("CLASSIQUE", 0, 2500, "", 4),
                                        entry("PREMIUM", 20, 5000, "", 5)}
            << 1 << qint64(0) << 0.0 << 0.0;
        // The PREMIUM entry is passed over, and id 6 wins over id 7 by its place in the list, in
        // spite of its small letters. Its credit is 2500 x 30 / 30 = 2500, and 5000 x 3 - 2500
        // leaves 12500.
        QTest::newRow("the first running CLASSIQUE, 30 days credited")
            << QList<SubscriptionPlan> {entry("PREMIUM", 20, 5000, "", 5),
                                        entry("classique", 30, 2500, "", 6),
                                        entry("CLASSIQUE", 10, 2500, "", 7)}
            << 3 << qint64(6) << 2500.0 << 12500.0;
        // 2500 x 7 / 30 is about 583.33 and stays unrounded in the credit, while 5000 - 583.33 =
        // 4416.67 becomes the whole amount 4417.
        QTest::newRow("7 days: the credit is a fraction, the amount rounded up")
            << QList<SubscriptionPlan> {entry("CLASSIQUE", 7, 2500, "", 8)} << 1 << qint64(8)
            << 2500.0 * 7 / 30 << 4417.0;
        // One month of PREMIUM costs 5000, far below the credit of 30000. The amount stops at 0
        // instead of going negative, the credit is reported whole, and the offer is still
        // available.
        QTest::newRow("a credit above the price: 0")
            << QList<SubscriptionPlan> {SubscriptionPlan(3, "CLASSIQUE", 360, 0, 360, 30000, {})}
            << 1 << qint64(3) << 30000.0 << 0.0;
    }

    void upgrade()
    {
        QFETCH(QList<SubscriptionPlan>, history);
        QFETCH(int, months);
        QFETCH(qint64, subId);
        QFETCH(double, credit);
        QFETCH(double, amount);
        const UpgradeOffer offer
            = SubscriptionFormat::upgradeOffer(history, PlanAmounts {2500, 5000}, months);
        QCOMPARE(offer.available(), subId != 0);
        QCOMPARE(offer.credit, credit);
        QCOMPARE(offer.amount, amount);
        // Without an offer there is no subscription to dereference below, so the test must leave
        // here once the payment map is known to be empty.
        if (subId == 0) {
            QVERIFY(offer.payment().isEmpty());
            return;
        }
        // The consumed and remaining days expected in the payment are read from the entry the
        // offer picked, which ties them to the same subscription as subId.
        const SubscriptionPlan &running = *offer.subscription;
        QCOMPARE(offer.payment(),
                 (QVariantMap {{"type", "update_subscription"},
                               {"plan", "PREMIUM"},
                               {"months", months},
                               {"amount", amount},
                               {"subId", subId},
                               {"consomme", running.consomme()},
                               {"restant", running.restant()}}));
    }
};

// The guiless main creates no GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestSubscriptionRules)
#include "tst_subscription_rules.moc"
