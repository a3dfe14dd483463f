/*
 * Checks how subscription answers travel from raw text to the values the application uses, in
 * three stages. The first feeds answer texts through the client's JSON extraction into the static
 * readers and compares each result, rendered as one string, with the expected one. The second
 * calls the service against a local recording server and inspects the requests it made. The third
 * goes through the application's providers, which have to be watched and to settle before their
 * values are read. The server must be given its answers before the call or watch that needs them.
 */
#include "api_client.h"
#include "app_context.h"
#include "recording_server.h"
#include "subscription_service.h"
#include "test_support.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {

// Together the render overloads turn every kind of result into text, so that one table with a
// single expected column can serve prices, plans and histories. Fractions survive: 2999.5 and 0
// give "2999.5|0".
QString render(const PlanAmounts &amounts)
{
    return QStringLiteral("%1|%2").arg(amounts.classique).arg(amounts.premium);
}

// The quotes make blanks and an empty name visible, and keep a plan that is really called none
// apart from a missing one.
QString render(const std::optional<QString> &plan)
{
    return plan ? QLatin1Char('"') + *plan + QLatin1Char('"') : QStringLiteral("none");
}

// Entries keep their order and are joined by "; ". Empty fields still keep their separating
// spaces, which is why some expected texts have two spaces in a row or end in one.
QString render(const QList<SubscriptionPlan> &plans)
{
    QStringList entries;
    for (const SubscriptionPlan &plan : plans) {
        entries.append(QStringLiteral("%1 %2 %3/%4/%5 %6 %7")
                           .arg(plan.id())
                           .arg(plan.formule())
                           .arg(plan.total())
                           .arg(plan.consomme())
                           .arg(plan.restant())
                           .arg(plan.montant())
                           .arg(plan.datePaiement()));
    }
    // An empty list gets a word of its own, so a rejected answer cannot be mistaken for an entry
    // with blank fields.
    return entries.isEmpty() ? QStringLiteral("empty") : entries.join(QStringLiteral("; "));
}

} // namespace

class TestSubscriptionService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnswers_data();
    void readsAnswers();
    void asksTheRightEndpoints();
    void providersHandOverTheAnswers();
};

void TestSubscriptionService::readsAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // Both placeholders stand for raw JSON: %1 is the id and %2 the reference. Callers bring their
    // own quotes, which lets the same entry carry a number, a text or null.
    const QString entry = QStringLiteral(
        R"({"id":%1,"formule":"CLASSIQUE","total":30,"consomme":10,"restant":20,"montant":2500,)"
        R"("date_paiement":"2024-05-01 10:00:00","mode_paiement":"Wave","reference":%2})");

    QTest::newRow("prices from digits and number")
        << "amounts"
        << R"({"data":{"classique":"2500","premium":5000}})"
        << "2500|5000";
    // The HTML ahead of the first brace has to be cut away before parsing. The price missing from
    // the object becomes 0 without spoiling the other one.
    QTest::newRow("prices behind a PHP warning")
        << "amounts"
        << "<br />\n<b>Warning</b>: x<br />\n{\"data\":{\"classique\":2999.5}}"
        << "2999.5|0";
    QTest::newRow("prices missing and not a number") << "amounts"
                                                     << R"({"data":{"premium":"abc"}})"
                                                     << "0|0";
    QTest::newRow("prices data is an array") << "amounts"
                                             << R"({"data":[2500,5000]})"
                                             << "0|0";
    QTest::newRow("prices answer is an array") << "amounts"
                                               << R"([{"data":{"classique":2500}}])"
                                               << "0|0";
    // An empty text stands for a request that brought nothing back; the prices then fall to 0
    // instead of raising an error.
    QTest::newRow("prices failed request") << "amounts"
                                           << ""
                                           << "0|0";

    QTest::newRow("plan in small letters") << "plan"
                                           << R"({"message":"premium"})"
                                           << "\"premium\"";
    // The name is neither trimmed nor changed in case, so code that compares plan names has to
    // allow for both.
    QTest::newRow("plan kept with its blanks") << "plan"
                                               << R"({"message":" PREMIUM "})"
                                               << "\" PREMIUM \"";
    // A number is accepted and turned into its text, whereas null or a missing message means no
    // plan.
    QTest::newRow("plan as a number") << "plan"
                                      << R"({"message":3})"
                                      << "\"3\"";
    QTest::newRow("plan null") << "plan"
                               << R"({"message":null})"
                               << "none";
    QTest::newRow("plan absent, error instead") << "plan"
                                                << R"({"error":"Aucun abonnement actif"})"
                                                << "none";
    QTest::newRow("plan answer is an array") << "plan"
                                             << R"(["PREMIUM"])"
                                             << "none";

    // The id may come as a number or as digits in quotes; 4 and "9" are both read as numbers.
    QTest::newRow("history in order, id kept")
        << "history"
        << "[" + entry.arg(QStringLiteral("4"), QStringLiteral("\"R-1\"")) + ","
            + entry.arg(QStringLiteral("\"9\""), QStringLiteral("\"R-2\"")) + "]"
        << "4 CLASSIQUE 30/10/20 2500 2024-05-01 10:00:00; "
           "9 CLASSIQUE 30/10/20 2500 2024-05-01 10:00:00";
    // Only an array at the top level is a history. One wrapped in an object is not unwrapped, even
    // though its entry is valid.
    QTest::newRow("history wrapped in an object")
        << "history"
        << "{\"message\":[" + entry.arg(QStringLiteral("1"), QStringLiteral("null")) + "]}"
        << "empty";
    // The way a number is written counts: 12.0 gives 0 although its value is whole, while the text
    // "30" gives 30. The missing id and amount become 0, and the missing name and date stay empty.
    QTest::newRow("history whole numbers from text, fraction gives 0")
        << "history"
        << R"([{"total":"30","consomme":12.0,"restant":18}])"
        << "0  30/0/18 0 ";
    QTest::newRow("history reference null is read")
        << "history"
        << "[" + entry.arg(QStringLiteral("1"), QStringLiteral("null")) + "]"
        << "1 CLASSIQUE 30/10/20 2500 2024-05-01 10:00:00";
    // One entry of the wrong type empties the whole list, including the valid entry before it. The
    // reference is checked even though the rendered text never shows it.
    QTest::newRow("history reference a number empties the list")
        << "history"
        << "[" + entry.arg(QStringLiteral("1"), QStringLiteral("\"R\"")) + ","
            + entry.arg(QStringLiteral("2"), QStringLiteral("55")) + "]"
        << "empty";
    QTest::newRow("history payment mode not text")
        << "history"
        << R"([{"formule":"PREMIUM","mode_paiement":["Wave"]}])"
        << "empty";
    QTest::newRow("history formule not text") << "history"
                                              << R"([{"formule":5}])"
                                              << "empty";
    QTest::newRow("history element not an object") << "history"
                                                   << R"([{"formule":"X"},7])"
                                                   << "empty";
    // The amount is more lenient than the text fields: missing gives 0, digits in quotes are read,
    // and a fraction is kept.
    QTest::newRow("history amounts: missing, digits, decimal")
        << "history"
        << R"([{"formule":"A"},{"formule":"B","montant":"7500"},{"formule":"C","montant":2999.5}])"
        << "0 A 0/0/0 0 ; 0 B 0/0/0 7500 ; 0 C 0/0/0 2999.5 ";
}

void TestSubscriptionService::readsAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    // The answers go through the client's own JSON cut-out, as in a real request.
    const QJsonValue json = ApiClient::extractJson(answer);
    // Any operation other than amounts or plan is read as a history. That reader takes the output
    // of cutJson() on the raw bytes, while the other two take the value parsed by extractJson().
    QString actual;
    if (operation == QLatin1String("amounts"))
        actual = render(SubscriptionService::readAmounts(json));
    else if (operation == QLatin1String("plan"))
        actual = render(SubscriptionService::readPlan(json));
    else
        actual = render(SubscriptionService::readHistory(ApiClient::cutJson(answer.toUtf8())));
    QCOMPARE(actual, expected);
}

void TestSubscriptionService::asksTheRightEndpoints()
{
    TestSupport::RecordingServer server;
    TestSupport::TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    SubscriptionService &service = test.context().subscriptionService();
    server.answer(u"getSubscriptionPlansByUser"_qs, R"({"message":"CLASSIQUE"})");
    server.answer(u"getAmounts"_qs, R"({"data":{"classique":2500,"premium":5000}})");
    server.answer(u"getSubscriptionsWithPaymentsByUser"_qs, R"([{"formule":"PREMIUM"}])");

    // waitFor() runs the event loop until the task is finished, so each request is complete before
    // the next begins. The checks by position below rely on that order.
    QCOMPARE(QCoro::waitFor(service.getPlanByUser(7)), std::optional<QString>(u"CLASSIQUE"_qs));
    QCOMPARE(QCoro::waitFor(service.getAmounts()), (PlanAmounts {2500, 5000}));
    QCOMPARE(QCoro::waitFor(service.getSubscriptionsWithPayments(7)).size(), 1);

    const auto requests = server.requests();
    // An exact count also rules out extra requests, such as a repeated call or a sign-in.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0).endpoint, u"getSubscriptionPlansByUser"_qs);
    QCOMPARE(requests.at(0).query.toString(), u"id=7"_qs);
    QCOMPARE(requests.at(1).endpoint, u"getAmounts"_qs);
    QVERIFY(requests.at(1).query.isEmpty());
    QCOMPARE(requests.at(2).endpoint, u"getSubscriptionsWithPaymentsByUser"_qs);
    // The same user id 7 is sent as id_compte here but as id for the current plan. The two
    // endpoints differ in the parameter name, so the names cannot be swapped.
    QCOMPARE(requests.at(2).query.toString(), u"id_compte=7"_qs);
    for (const auto &request : requests)
        QCOMPARE(request.method, QByteArray("GET"));
}

void TestSubscriptionService::providersHandOverTheAnswers()
{
    TestSupport::RecordingServer server;
    TestSupport::TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    // The spy is set up before watch() so that a signal sent at once is not missed. wait() returns
    // false if the provider does not settle in time, which the surrounding QVERIFY reports.
    const auto settle = [](AsyncProvider *provider) {
        QSignalSpy settled(provider, &AsyncProvider::settled);
        provider->watch();
        return settled.wait();
    };

    server.answer(u"getSubscriptionPlansByUser"_qs, R"({"message":"PREMIUM"})");
    AsyncProvider *plan = context.currentPlanProvider()->get(7);
    // Asking twice for the same user must give the same object, so that everyone who looks at user
    // 7 shares one provider and its value.
    QCOMPARE(context.currentPlanProvider()->get(7), plan);
    QVERIFY(settle(plan));
    QCOMPARE(plan->value(), QVariant(u"PREMIUM"_qs));

    // No plan is an empty value, not an error.
    server.answer(u"getSubscriptionPlansByUser"_qs,
                  R"({"error":"Aucun abonnement actif pour ce compte"})");
    // Another user id gives a provider that has not loaded yet, so it fetches the answer just set
    // instead of showing the PREMIUM already held for user 7.
    AsyncProvider *noPlan = context.currentPlanProvider()->get(8);
    QVERIFY(settle(noPlan));
    QVERIFY(noPlan->hasValue());
    // A value that is present but invalid is how "no plan" is told apart from "still loading",
    // where hasValue() would be false.
    QVERIFY(!noPlan->value().isValid());

    server.answer(u"getSubscriptionsWithPaymentsByUser"_qs,
                  R"([{"id":3,"formule":"PREMIUM","total":90}])");
    AsyncProvider *history = context.subscriptionHistoryProvider()->get(7);
    QVERIFY(settle(history));
    const QVariantList plans = history->value().toList();
    QCOMPARE(plans.size(), 1);
    // The list arrives as a QVariantList, so each element has to be converted back to
    // SubscriptionPlan. The fields the answer left out do not stop the entry from being read.
    const auto first = plans.constFirst().value<SubscriptionPlan>();
    QCOMPARE(first.id(), 3);
    QCOMPARE(first.total(), 90);

    server.answer(u"getAmounts"_qs, R"({"data":{"classique":2500,"premium":5000}})");
    // Prices are the same for everybody, so this provider is used directly, without a user id.
    QVERIFY(settle(context.amountsProvider()));
    QCOMPARE(context.amountsProvider()->value().value<PlanAmounts>(), (PlanAmounts {2500, 5000}));
}

// No window is involved, but the application object this main creates is still needed for the
// event loop that the requests run on.
QTEST_GUILESS_MAIN(TestSubscriptionService)
#include "tst_subscription_service.moc"
