/*
 * Tests the payment page's address and what happens around a payment. Table rows feed payment maps
 * to PaymentController::buildUrl() and compare the whole resulting string, then other rows check
 * which addresses count as the payment site and as its success page. Two more tests run a
 * controller against a live test context: one counts the requests that leaving the page sets off
 * on a recording server, the other follows the router and snackbar after a finished payment. No
 * window or QML engine is involved, so the tests call the page's lifecycle methods themselves.
 */
#include "api_constants.h"
#include "app_context.h"
#include "await_task.h"
#include "movie.h"
#include "payment_controller.h"
#include "recording_server.h"
#include "router.h"
#include "snackbar.h"
#include "test_support.h"
#include "web_origin.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Only the id and the price vary, the two values of a film that reach the payment query. The fixed
// title and the other texts must not show up there.
Movie film(qint64 id, double prix)
{
    return Movie(id, QStringLiteral("Sang d'Ébène"), QStringLiteral("Film"), {}, {}, {}, {}, {},
                 prix, QStringLiteral("Location"), {}, {}, {});
}

} // namespace

class TestPaymentAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheQuery_data();
    void buildsTheQuery();
    void encodesEveryValue();
    void leavingThePageRefetchesWhatAPaymentChanges();
    void knowsThePaymentSiteAndItsSuccessPage_data();
    void knowsThePaymentSiteAndItsSuccessPage();
    void aFinishedPaymentGoesBackPastItsChoices();
};

void TestPaymentAddress::buildsTheQuery_data()
{
    QTest::addColumn<QVariantMap>("payment");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("query");

    const auto movie = [](qint64 id, double prix) { return QVariant::fromValue(film(id, prix)); };
    // Every query carries the same ten fields in the same order, and those that do not apply stay
    // present but empty. A whole amount still gets one decimal, so 1500 becomes 1500.0.
    QTest::newRow("renting film 42 at 1500")
        << QVariantMap {{"type", "location"}, {"movie", movie(42, 1500)}} << qint64(7)
        << "?endpoint=newLocation&id_compte=7&montant=1500.0&total=&formule=&id=&consomme="
           "&restant=&id_event=&id_movie=42";
    // A price of zero is a real amount and is written 0.0, not left blank like a missing value.
    QTest::newRow("a film priced 0")
        << QVariantMap {{"type", "location"}, {"movie", movie(3, 0)}} << qint64(7)
        << "?endpoint=newLocation&id_compte=7&montant=0.0&total="
           "&formule=&id=&consomme=&restant=&id_event=&id_movie=3";
    // The title is part of the map but has no field in the query.
    QTest::newRow("one ticket of event 12 at 5000")
        << QVariantMap {{"type", "ticket"}, {"eventId", 12}, {"amount", 5000}, {"title", "Nuit"}}
        << qint64(7)
        << "?endpoint=buyNewTicket&id_compte=7&montant=5000.0&total=&formule=&id=&consomme="
           "&restant=&id_event=12&id_movie=";
    // Numbers from QML arrive as reals.
    QTest::newRow("a ticket at 4999.5 from QML")
        << QVariantMap {{"type", "ticket"}, {"eventId", 6.0}, {"amount", 4999.5}} << qint64(7)
        << "?endpoint=buyNewTicket&id_compte=7&montant=4999.5&total=&formule=&id=&consomme="
           "&restant=&id_event=6&id_movie=";
    // total is a number of days, 30 for each month: 3 months give 90. The amount is already the
    // full price, 3 x 5000 = 15000, and must not be multiplied again.
    QTest::newRow("PREMIUM for 3 months at 5000 a month")
        << QVariantMap {{"type", "subscription"},
                        {"plan", "PREMIUM"},
                        {"months", 3},
                        {"amount", 15000}}
        << qint64(7)
        << "?endpoint=newSubscription&id_compte=7&montant=15000.0&total=90&formule=PREMIUM&id="
           "&consomme=&restant=&id_event=&id_movie=";
    QTest::newRow("a year of CLASSIQUE") << QVariantMap {{"type", "subscription"},
                                                         {"plan", "CLASSIQUE"},
                                                         {"months", 12.0},
                                                         {"amount", 30000.0}}
                                         << qint64(7)
                                         << "?endpoint=newSubscription&id_compte=7&montant=30000.0"
                                            "&total=360&formule=CLASSIQUE&id=&consomme=&restant="
                                            "&id_event=&id_movie=";
    // Without months the payment counts as one month, hence total=30.
    QTest::newRow("months missing")
        << QVariantMap {{"type", "subscription"}, {"plan", "CLASSIQUE"}, {"amount", 2500}}
        << qint64(7)
        << "?endpoint=newSubscription&id_compte=7&montant=2500.0&total=30&formule=CLASSIQUE&id="
           "&consomme=&restant=&id_event=&id_movie=";
    // 8.98e17 fits in a qint64, but 30 times that is about 2.69e19, past the limit of about
    // 9.22e18. Wrapped to 64 bits it would come out near 8.49e18, still positive, so a test of the
    // sign would not notice. The total is left empty instead.
    QTest::newRow("months beyond any number of days")
        << QVariantMap {{"type", "subscription"},
                        {"plan", "PREMIUM"},
                        {"months", 8.98e17},
                        {"amount", 1}}
        << qint64(7)
        << "?endpoint=newSubscription&id_compte=7&montant=1.0&total=&formule=PREMIUM&id="
           "&consomme=&restant=&id_event=&id_movie=";
    // A missing plan leaves formule empty without disturbing the total, 2 x 30 = 60.
    QTest::newRow("plan missing")
        << QVariantMap {{"type", "subscription"}, {"months", 2}, {"amount", 5000}} << qint64(7)
        << "?endpoint=newSubscription&id_compte=7&montant=5000.0&total=60&formule=&id=&consomme="
           "&restant=&id_event=&id_movie=";
    // The one row where id, consomme and restant are filled, from subId, consomme and restant in
    // the map.
    QTest::newRow("upgrade") << QVariantMap {{"type", "update_subscription"},
                                             {"plan", "PREMIUM"},
                                             {"months", 1},
                                             {"amount", 2999.5},
                                             {"subId", 9},
                                             {"consomme", 10},
                                             {"restant", 20}}
                             << qint64(7)
                             << "?endpoint=updateSubscription&id_compte=7&montant=2999.5&total=30"
                                "&formule=PREMIUM&id=9&consomme=10&restant=20&id_event=&id_movie=";
    // The same type without those three values keeps their fields, empty, and falls back to one
    // month.
    QTest::newRow("upgrade without its subscription")
        << QVariantMap {{"type", "update_subscription"}, {"plan", "PREMIUM"}, {"amount", 60000}}
        << qint64(7)
        << "?endpoint=updateSubscription&id_compte=7&montant=60000.0&total=30&formule=PREMIUM"
           "&id=&consomme=&restant=&id_event=&id_movie=";
    // User id 0 is written like any other id; buildUrl() does not refuse it.
    QTest::newRow("nobody signed in")
        << QVariantMap {{"type", "location"}, {"movie", movie(42, 1500)}} << qint64(0)
        << "?endpoint=newLocation&id_compte=0&montant=1500.0&total=&formule=&id=&consomme="
           "&restant=&id_event=&id_movie=42";
    // A type that is not recognised adds no query at all, so the result is the bare page address.
    // The next two rows show that the match is case-sensitive and that a missing type is treated
    // the same way.
    QTest::newRow("unknown type") << QVariantMap {{"type", "don"}, {"amount", 1000}} << qint64(7)
                                  << "";
    QTest::newRow("type in capitals") << QVariantMap {{"type", "LOCATION"}} << qint64(7) << "";
    QTest::newRow("no type") << QVariantMap {{"amount", 1000}} << qint64(7) << "";
}

void TestPaymentAddress::buildsTheQuery()
{
    QFETCH(QVariantMap, payment);
    QFETCH(qint64, userId);
    QFETCH(QString, query);
    QCOMPARE(PaymentController::buildUrl(payment, userId), ApiConstants::paymentPageUrl() + query);
}

void TestPaymentAddress::encodesEveryValue()
{
    // The plan holds the characters that have a meaning in a query: & and = separate fields, #
    // starts the fragment, and + can be read as a space.
    const QVariantMap payment = {{"type", "subscription"},
                                 {"plan", "PREMIUM&id_compte=1#é +"},
                                 {"months", 1},
                                 {"amount", 5000}};
    // StrictMode makes a badly encoded address invalid. The default tolerant mode would repair
    // some mistakes and hide them.
    const QUrl url(PaymentController::buildUrl(payment, 7), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.toString(QUrl::RemoveQuery), ApiConstants::paymentPageUrl());
    const QUrlQuery query(url);
    // Left raw, the & would start a second id_compte and the # would cut off everything after it,
    // leaving 6 items instead of 10.
    QCOMPARE(query.queryItems().size(), 10);
    QCOMPARE(query.queryItemValue("formule", QUrl::FullyDecoded), u"PREMIUM&id_compte=1#é +"_qs);
    QCOMPARE(query.allQueryItemValues("id_compte"), QStringList {u"7"_qs});
}

void TestPaymentAddress::leavingThePageRefetchesWhatAPaymentChanges()
{
    TestSupport::RecordingServer server;
    TestSupport::TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    server.answer(u"connectUser"_qs, R"({"message":7})");
    server.answer(u"getAccountData"_qs, R"([{"username":"awa"}])");
    server.answer(u"getRentedMoviesByUser"_qs, "[]");
    server.answer(u"getSubscriptionPlansByUser"_qs, R"({"message":"CLASSIQUE"})");
    server.answer(u"getSubscriptionsWithPaymentsByUser"_qs, "[]");
    // The answers above have to be in place before this login, which makes user 7 the current one.
    // The controller is never given that id directly, yet its address must contain it.
    QVERIFY(TestSupport::awaitTask(context.auth()->login(u"awa"_qs, u"secret"_qs)));

    const QList<AsyncProvider *> lists
        = {context.rentedMoviesProvider()->get(7), context.currentPlanProvider()->get(7),
           context.subscriptionHistoryProvider()->get(7)};
    // The spy is connected before watch() starts the fetch, so the signal cannot be missed.
    // Waiting for each list in turn gives a quiet starting point of one request per list.
    for (AsyncProvider *list : lists) {
        QSignalSpy settled(list, &AsyncProvider::settled);
        list->watch();
        QVERIFY(settled.wait());
    }
    const auto fetches = [&server] {
        return server.requestsTo(u"getRentedMoviesByUser"_qs).size()
            + server.requestsTo(u"getSubscriptionPlansByUser"_qs).size()
            + server.requestsTo(u"getSubscriptionsWithPaymentsByUser"_qs).size();
    };
    QCOMPARE(fetches(), 3);

    PaymentController page(PaymentServices::fromContext(context));
    page.setPayment({{"type", "location"}, {"movie", QVariant::fromValue(film(42, 1500))}});
    // The QML engine normally calls this once the properties are set. Here it is called by hand,
    // after setPayment(), so that the address is built from the payment.
    page.componentComplete();
    QVERIFY(page.url().toString().contains(u"id_compte=7"_qs));
    // Opening the page must not fetch anything again; only leave() does, taking the count from 3
    // to 6.
    QCOMPARE(fetches(), 3);
    page.leave();
    // Each watched list asks again, once, and takes its answer before the test ends.
    QTRY_COMPARE(fetches(), 6);
    QTRY_VERIFY(std::none_of(lists.cbegin(), lists.cend(),
                             [](const AsyncProvider *list) { return list->fetching(); }));
}

void TestPaymentAddress::knowsThePaymentSiteAndItsSuccessPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("site");
    QTest::addColumn<bool>("success");

    const QUrl page(ApiConstants::paymentPageUrl());
    // Starts from the real payment address and changes only what a row asks for. The default port
    // and scheme leave those of the page as they are.
    const auto onSite = [&page](const char *path, int port = -1, const char *scheme = nullptr) {
        QUrl address = page;
        address.setPath(QString::fromUtf8(path));
        if (port > 0)
            address.setPort(port);
        if (scheme)
            address.setScheme(QString::fromUtf8(scheme));
        return address.toString();
    };
    // With an empty path, what remains is the scheme, host and port, ready for a row to append its
    // own path.
    const QString origin = onSite("");
    QTest::newRow("the payment page")
        << ApiConstants::paymentPageUrl() + "?endpoint=x" << true << false;
    // The query plays no part in recognising the success page.
    QTest::newRow("the success page with its query")
        << origin + "/src/merci.php?type=newLocation&reference=R1" << true << true;
    QTest::newRow("the success path on another site")
        << "https://ailleurs.example/src/merci.php" << false << false;
    // port(80) gives 80 when the address names no port, so adding 1 always yields a port other
    // than the page's own.
    QTest::newRow("another port") << onSite("/src/merci.php", page.port(80) + 1) << false << false;
    QTest::newRow("another scheme") << onSite("/src/merci.php", -1, "https") << false << false;
    // The path must match exactly: this one begins with the success path and is on the site, but
    // is not the success page.
    QTest::newRow("a page beside it") << origin + "/src/merci.php.html" << true << false;
}

void TestPaymentAddress::knowsThePaymentSiteAndItsSuccessPage()
{
    QFETCH(QString, address);
    QFETCH(bool, site);
    QFETCH(bool, success);
    QCOMPARE(WebOrigin::same(QUrl(address), QUrl(ApiConstants::paymentPageUrl())), site);
    QCOMPARE(PaymentController::isSuccessPage(QUrl(address)), success);
}

void TestPaymentAddress::aFinishedPaymentGoesBackPastItsChoices()
{
    TestSupport::TestContext test;
    Router &router = *test.context().router();
    router.go(u"/home"_qs);
    router.open(u"/movie/3"_qs, QVariant::fromValue(film(3, 0)));
    router.open(u"/subscription"_qs);
    router.open(u"/upgrade"_qs);
    router.open(u"/plan-selection"_qs);
    // /upgrade, /plan-selection and /payment now lie above /subscription. Finishing must drop all
    // three, so that going back cannot reopen a choice already paid for.
    router.open(u"/payment"_qs, QVariantMap {{"type", "subscription"}});

    PaymentController page;
    page.finish();
    // The second call stands for a success reported twice. It must neither queue another message,
    // hence pending() at 0 while the first is showing, nor go back any further.
    page.finish();
    QCOMPARE(test.context().snackbar()->text(), u"Paiement réussi"_qs);
    QCOMPARE(test.context().snackbar()->tone(), Snackbar::Tone::Success);
    QCOMPARE(test.context().snackbar()->pending(), 0);
    // The path is polled because the move back may come after finish() has returned. The depth is
    // read only once it has arrived.
    QTRY_COMPARE(router.currentPath(), u"/subscription"_qs);
    QCOMPARE(router.depth(), 2);
}

QTEST_GUILESS_MAIN(TestPaymentAddress)
#include "tst_payment_address.moc"
