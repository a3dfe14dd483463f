// The subscription pages over a test server: the subscription page signed out and in (the plan
// card, the upgrade button, the history, the pull), plan selection and the upgrade page with the
// payment data each hands over.

#include "auth_notifier.h"
#include "await_task.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::click;
using TestSupport::RecordingServer;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

// These endpoint names are the keys by which the tests set an answer, hold it back or count its
// requests on the server.
const QString plan = QStringLiteral("getSubscriptionPlansByUser");
const QString history = QStringLiteral("getSubscriptionsWithPaymentsByUser");
const QString amounts = QStringLiteral("getAmounts");

// An ended PREMIUM without a payment date, then a running CLASSIQUE with 7 days left.
const QByteArray twoSubscriptions = R"([
    {"id": 3, "formule": "PREMIUM", "total": 30, "consomme": 30, "restant": 0,
     "montant": 4999.6, "date_paiement": ""},
    {"id": 8, "formule": "CLASSIQUE", "total": 30, "consomme": 23, "restant": 7,
     "montant": "2500", "date_paiement": "2025-03-01 10:15:00", "reference": null}])";

} // namespace

// Each test gets a new application context and window, while the one server object serves them
// all, so init() sets its default answers again every time. The server is declared first and is
// therefore destroyed last, after the context that talks to it.
class TestSubscriptionScreens : public QObject
{
    Q_OBJECT

private:
    RecordingServer m_server;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<RootWindow> m_root;

    // This dereferences m_test, so it may only be used between init() and cleanup().
    Router &router() { return *m_test->context().router(); }
    // The order of the returned texts matters as well as their presence: planHistoryAndPull()
    // compares a run of them with the cards from top to bottom.
    [[nodiscard]] QStringList texts() const
    {
        return TestSupport::visibleTexts(m_root->window()->contentItem());
    }
    void signIn()
    {
        QVERIFY(TestSupport::awaitTask(
            m_test->context().auth()->login(QStringLiteral("awa"), QStringLiteral("secret"))));
    }
    // The data of the payment page that pressing "Procéder au paiement" opens.
    QVariantMap pay()
    {
        // The spy has to exist before the click, or a page pushed during the click itself would go
        // unseen.
        QSignalSpy pushed(&router(), &Router::pushed);
        click(m_root->waitFor(QStringLiteral("payButton")));
        // An empty map on timeout makes the caller's comparison fail with a readable difference,
        // and keeps constFirst() from being called on an empty list.
        if (!QTest::qWaitFor([&pushed] { return !pushed.isEmpty(); }, TestSupport::eventTimeoutMs))
            return {};
        const auto entry = pushed.constFirst().constFirst().value<RouteEntry>();
        // Landing on another page, such as /login, also gives an empty map, so a caller that
        // expects payment data fails there too.
        return entry.path == QLatin1String("/payment") ? entry.data.toMap() : QVariantMap();
    }

private Q_SLOTS:
    // The default answers stand for an account with no plan and an empty history. A test that
    // needs something else replaces them before the page that asks for them is opened or the user
    // signs in.
    void init()
    {
        m_server.answer(QStringLiteral("connectUser"), R"({"message": 7})");
        m_server.answer(QStringLiteral("getAccountData"), R"([{"username": "awa"}])");
        m_server.answer(plan, R"({"error": "Aucun abonnement actif pour ce compte"})");
        m_server.answer(history, "[]");
        m_server.answer(amounts, R"({"data": {"classique": 2500, "premium": "5000"}})");
        m_test = std::make_unique<TestContext>(
            AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
        m_root = std::make_unique<RootWindow>(m_test->context());
        // Starting from /home puts a page under those the tests open, so that back() has somewhere
        // to return to.
        router().go(QStringLiteral("/home"));
    }

    void cleanup()
    {
        // The window was built on the context, so it goes first. Left to init(), the old context
        // would be replaced while the old window still used it.
        m_root.reset();
        m_test.reset();
    }

    void signedOutThenWithoutSubscription()
    {
        router().open(QStringLiteral("/subscription"));
        QTRY_VERIFY(texts().contains(QStringLiteral("Connectez-vous pour gérer votre abonnement")));
        QVERIFY(texts().contains(QStringLiteral("Abonnement")));
        click(m_root->waitFor(QStringLiteral("signInButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/login"));
        router().back();

        // The subscription page is already open again at this point, so this checks that it
        // follows the sign-in without being reopened.
        signIn();
        QTRY_VERIFY(texts().contains(QStringLiteral("Aucun abonnement trouvé")));
        const QStringList shown = texts();
        // The texts are compared as UTF-8 because of their accents, and QVERIFY2 names the one
        // that is missing.
        for (const char *text : {"Mon Abonnement", "Aucun abonnement actif",
                                 "Abonnez-vous pour accéder à tout le catalogue",
                                 "S'abonner / Renouveler", "Historique des abonnements"})
            QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
        QVERIFY(!m_root->find(QStringLiteral("upgradeButton")));
        click(m_root->waitFor(QStringLiteral("subscribeButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/plan-selection"));
        router().back();

        // Signing out replaces the page at once.
        QVERIFY(TestSupport::awaitTask(m_test->context().auth()->logout()).ok());
        QVERIFY(texts().contains(QStringLiteral("Connectez-vous pour gérer votre abonnement")));
        QVERIFY(!texts().contains(QStringLiteral("Aucun abonnement trouvé")));
    }

    void planHistoryAndPull()
    {
        m_server.answer(plan, R"({"message": "Classique"})");
        m_server.answer(history, twoSubscriptions);
        signIn();
        router().open(QStringLiteral("/subscription"));
        // A status chip belongs to each history card, so two chips mean that the history has
        // arrived and both cards can be read.
        QTRY_COMPARE(
            TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("statusChip"))
                .size(),
            2);
        QVERIFY(m_root->waitFor(QStringLiteral("upgradeButton")));
        TestSupport::saveShot(m_root->window(), QStringLiteral("subscription-classique.png"));
        const QStringList shown = texts();
        // The plan card keeps the name as the service wrote it, "Classique", while the history
        // card below has its own "CLASSIQUE".
        QVERIFY(shown.contains(QStringLiteral("Abonnement Classique")));
        // The cards in the service's order, each with its lines.
        const QStringList expected = {"Abonnement PREMIUM",
                                      "Expiré",
                                      "Durée",
                                      "30 jours",
                                      "Consommé",
                                      "30 jours",
                                      "Restant",
                                      "0 jours",
                                      "Montant",
                                      "5000 FCFA",
                                      "Abonnement CLASSIQUE",
                                      "Actif",
                                      "Durée",
                                      "30 jours",
                                      "Consommé",
                                      "23 jours",
                                      "Restant",
                                      "7 jours",
                                      "Date de paiement",
                                      "01/03/2025",
                                      "Montant",
                                      "2500 FCFA"};
        const qsizetype first = shown.indexOf(QStringLiteral("Abonnement PREMIUM"));
        QVERIFY(first >= 0);
        // Comparing one unbroken slice also proves what is absent: a payment date line on the
        // PREMIUM card, whose date is empty, would shift every text after it. The amounts 4999.6
        // and "2500" come out as 5000 and 2500 FCFA.
        QCOMPARE(shown.mid(first, expected.size()), expected);
        // A pull asks for both again; the page keeps what it shows until the answers come.
        const int plans = m_server.requestCount(plan);
        const int histories = m_server.requestCount(history);
        m_server.answer(plan, R"({"message": ""})");
        m_server.answer(history, "[]");
        // The history answer is held before the refresh starts, which leaves a stretch of time in
        // which the old cards can be checked. Without it the new answer might arrive before the
        // check for "Actif".
        m_server.hold(history);
        QMetaObject::invokeMethod(m_root->find(QStringLiteral("subscriptionPull")), "refresh");
        QTRY_COMPARE(m_server.requestCount(history), histories + 1);
        // Both counts are compared with exactly one more than before, so a pull that asked twice
        // would fail as well.
        QCOMPARE(m_server.requestCount(plan), plans + 1);
        QVERIFY(texts().contains(QStringLiteral("Actif")));
        m_server.release(history);
        // An empty plan name is a plan: the red badge and "Abonnement ", no upgrade.
        QTRY_VERIFY(texts().contains(QStringLiteral("Aucun abonnement trouvé")));
        // This waits separately from the history, since the two answers come from separate
        // requests and may be shown at different moments.
        QTRY_VERIFY(texts().contains(QStringLiteral("Abonnement ")));
        QVERIFY(!texts().contains(QStringLiteral("Aucun abonnement actif")));
        QVERIFY(!m_root->find(QStringLiteral("upgradeButton")));
    }

    void upgradeButtonOpensTheUpgradePage()
    {
        m_server.answer(plan, R"({"message": "CLASSIQUE"})");
        signIn();
        router().open(QStringLiteral("/subscription"));
        click(m_root->waitFor(QStringLiteral("upgradeButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/upgrade"));
    }

    void planSelectionHandsOverItsTotal()
    {
        m_server.answer(amounts, R"({"data": {"classique": "2999.5", "premium": 5000}})");
        router().open(QStringLiteral("/plan-selection"));
        QQuickItem *total = m_root->waitFor(QStringLiteral("totalAmount"));
        QVERIFY(total);
        // The page opens on CLASSIQUE for one month, so 2999.5 is shown as 3000 FCFA.
        QCOMPARE(total->property("text").toString(), QStringLiteral("3000 FCFA"));
        QVERIFY(texts().contains(QStringLiteral("5000 FCFA / mois")));

        // Signed out, paying asks to sign in; the choices stay underneath.
        click(m_root->waitFor(QStringLiteral("months3")));
        // 2999.5 x 3 = 8998.5, shown as 8999. Multiplying the rounded price would give 9000, so
        // the rounding must come last.
        QTRY_COMPARE(total->property("text").toString(), QStringLiteral("8999 FCFA"));
        click(m_root->waitFor(QStringLiteral("payButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/login"));
        signIn();
        router().back();
        // The total is read through the item found before the login page opened, which works only
        // because the selection page stays alive underneath with its three months.
        QCOMPARE(total->property("text").toString(), QStringLiteral("8999 FCFA"));
        // The payment carries the exact 8998.5, not the 8999 on the screen.
        QCOMPARE(pay(),
                 (QVariantMap {{"type", "subscription"},
                               {"plan", "CLASSIQUE"},
                               {"months", 3},
                               {"amount", 8998.5}}));
        router().back();

        // Choosing the chosen plan again changes nothing; PREMIUM for a year.
        click(m_root->waitFor(QStringLiteral("planCLASSIQUE")));
        click(m_root->waitFor(QStringLiteral("planPREMIUM")));
        click(m_root->waitFor(QStringLiteral("months12")));
        // 5000 x 12 = 60000. The wait ends only when both the plan and the number of months have
        // taken effect.
        QTRY_COMPARE(total->property("text").toString(), QStringLiteral("60000 FCFA"));
        QCOMPARE(pay(),
                 (QVariantMap {{"type", "subscription"},
                               {"plan", "PREMIUM"},
                               {"months", 12},
                               {"amount", 60000.0}}));
    }

    void upgradeCreditsTheDaysLeft()
    {
        signIn();
        router().open(QStringLiteral("/upgrade"));
        QTRY_VERIFY(texts().contains(QStringLiteral("Aucun abonnement CLASSIQUE en cours")));
        click(m_root->waitFor(QStringLiteral("subscribeButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/plan-selection"));
        router().back();
        // The first back() leaves plan selection and the second leaves the upgrade page, so that
        // the next open() builds a new page and reads the new history.
        router().back();

        // The page asks for the history again when it opens: the days left are today's.
        m_server.answer(history, twoSubscriptions);
        router().open(QStringLiteral("/upgrade"));
        QQuickItem *total = m_root->waitFor(QStringLiteral("totalAmount"));
        QVERIFY(total);
        // Of the two subscriptions only the CLASSIQUE with 7 days left is credited: 2500 x 7 / 30
        // is about 583.33, and 5000 - 583.33 = 4416.67 is shown as 4417.
        QCOMPARE(total->property("text").toString(), QStringLiteral("4417 FCFA"));
        // The credit is rounded for display only, and the text begins with a true minus sign, not
        // a hyphen.
        QVERIFY(texts().contains(QStringLiteral("− 583 FCFA")));
        QVERIFY(texts().contains(QStringLiteral("7 jours")));
        click(m_root->waitFor(QStringLiteral("months6")));
        // The credit is taken off once, not once a month: 5000 x 6 - 583.33 = 29416.67, shown as
        // 29417.
        QTRY_COMPARE(total->property("text").toString(), QStringLiteral("29417 FCFA"));
        // Here the amount handed over is already whole, unlike the 8998.5 of a new subscription.
        // The id and the days are those of the CLASSIQUE entry in the history.
        QCOMPARE(pay(),
                 (QVariantMap {{"type", "update_subscription"},
                               {"plan", "PREMIUM"},
                               {"months", 6},
                               {"amount", 29417.0},
                               {"subId", qint64(8)},
                               {"consomme", qint64(23)},
                               {"restant", qint64(7)}}));
    }
};

// These tests create real windows, so they need the main that sets up a GUI application.
QTEST_MAIN(TestSubscriptionScreens)
#include "tst_subscription_screens.moc"
