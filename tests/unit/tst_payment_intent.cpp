/*
 * Runs the payment controller against a recording server and checks which address the page ends up
 * with for each kind of answer to its intent request. Each test signs in first, so that the
 * session has a user and a token, then sets the intent's answer before the controller is given its
 * payment, and waits for the controller to turn ready or failed. One test takes its cases from a
 * table; the other follows a single controller from a failure through retry() to a ready page.
 */
#include "api_constants.h"
#include "app_context.h"
#include "await_task.h"
#include "payment_controller.h"
#include "recording_server.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using TestSupport::RecordingServer;

namespace {

const QString kIntent = QStringLiteral("newPaymentIntent");
const QByteArray kCode = "0123456789abcdef0123456789abcdef";

// Three months of PREMIUM at 5000 a month, for user 7.
const QVariantMap kSubscription {
    {QStringLiteral("type"), QStringLiteral("subscription")},
    {QStringLiteral("plan"), QStringLiteral("PREMIUM")},
    {QStringLiteral("months"), 3},
    {QStringLiteral("amount"), 15000.0},
};

// A stand-in of the service and the application, to be signed in there as user 7.
struct SignedIn
{
    // Must stay declared before test: members are built in this order, and the context's options
    // read server.apiBaseUrl(). Destruction runs in reverse, so the server also outlives the
    // context that talks to it.
    RecordingServer server;
    TestSupport::TestContext test {AppContext::Options {.apiBaseUrl = server.apiBaseUrl()}};

    bool login()
    {
        // The 7 is the user id that buildUrl() is later given for the expected address, and the
        // token is the one the intent request must carry as its Bearer header.
        server.answer(QStringLiteral("connectUser"), R"({"message":7,"token":"jeton-de-sept"})");
        return TestSupport::awaitTask(
            test.context().auth()->login(QStringLiteral("awa"), QStringLiteral("secret")));
    }
};

} // namespace

// The payment page asks the service for a payment intent before it loads, and puts its code into
// the page's address; a service without intents (404) gets the address of old.
class TestPaymentIntent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theIntentDecidesTheAddress_data();
    void theIntentDecidesTheAddress();
    void aFailedIntentIsAskedForAgain();
};

void TestPaymentIntent::theIntentDecidesTheAddress_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    // The code the address carries; empty for none.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("failed");

    QTest::newRow("a code") << R"({"message":")" + kCode + R"("})" << 200 << false
                            << QString::fromLatin1(kCode) << false;
    // A 404 still leads to a ready page, just without a code, while the 403 and 502 rows expect a
    // failure.
    QTest::newRow("a service without intents")
        << QByteArray("<html><body>Not Found</body></html>") << 404 << false << QString() << false;
    QTest::newRow("a refusal") << QByteArray(R"({"error":"Accès refusé"})") << 403 << false
                               << QString() << true;
    // A 200 with a text message is not enough: put into the address as it stands, this one would
    // bring a parameter of its own after the "&".
    QTest::newRow("a code that is markup")
        << QByteArray(R"({"message":"<img src=x>&endpoint=autre"})") << 200 << false << QString()
        << true;
    // The body and status go unused here, because drop makes the test call server.drop() instead
    // of server.answer().
    QTest::newRow("no answer") << QByteArray() << 200 << true << QString() << true;
    QTest::newRow("a proxy's error page")
        << QByteArray("<html><body>Bad Gateway</body></html>") << 502 << false << QString() << true;
}

void TestPaymentIntent::theIntentDecidesTheAddress()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(QString, code);
    QFETCH(bool, failed);

    SignedIn signedIn;
    QVERIFY(signedIn.login());
    RecordingServer &server = signedIn.server;
    AppContext &context = signedIn.test.context();
    if (drop)
        server.drop(kIntent);
    else
        server.answer(kIntent, RecordingServer::Answer {body, status, "application/json"});

    PaymentController page(PaymentServices::fromContext(context));
    QSignalSpy settled(&page, &PaymentController::stateChanged);
    page.setPayment(kSubscription);
    page.componentComplete();
    QVERIFY(!page.ready());
    // wait() counts from its own start and returns at the next stateChanged, so the checks below
    // rely on that emission being the one that settles the page.
    QVERIFY(settled.wait(20000));
    QCOMPARE(page.ready(), !failed);
    QCOMPARE(page.failed(), failed);

    // The intent is asked for once (a connection that closes without an answer has the network
    // manager send it once more), with the session's token and the page's ten fields in order.
    const QList<RecordingServer::Request> asked = server.requestsTo(kIntent);
    QCOMPARE(asked.size(), drop ? 2 : 1);
    QCOMPARE(asked.first().method, QByteArray("POST"));
    QCOMPARE(asked.first().header("Authorization"), QByteArray("Bearer jeton-de-sept"));
    const QString plain = PaymentController::buildUrl(kSubscription, 7);
    // The body must equal the encoded query of the address without a code, which compares the
    // values, their order and their escaping in one string.
    QCOMPARE(QString::fromUtf8(asked.first().body), QUrl(plain).query(QUrl::FullyEncoded));

    if (failed)
        return;
    const QUrlQuery query(page.url());
    QCOMPARE(query.queryItems().size(), code.isEmpty() ? 10 : 11);
    QCOMPARE(query.queryItemValue(QStringLiteral("code")), code);
    QCOMPARE(page.url().toString(QUrl::RemoveQuery), ApiConstants::paymentPageUrl());
    // The whole plain address, query included, has to be a prefix, so a code can only follow the
    // ten fields.
    QVERIFY(page.url().toString().startsWith(plain));
}

void TestPaymentIntent::aFailedIntentIsAskedForAgain()
{
    SignedIn signedIn;
    QVERIFY(signedIn.login());
    RecordingServer &server = signedIn.server;
    AppContext &context = signedIn.test.context();
    server.answer(
        kIntent,
        RecordingServer::Answer {"<html><body>Bad Gateway</body></html>", 502, "text/html"});

    PaymentController page(PaymentServices::fromContext(context));
    page.setPayment(kSubscription);
    page.componentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(page.failed(), 60000);

    // Replaces the 502 answer, and has to come before retry() so that the second request finds the
    // code.
    server.answer(kIntent, R"({"message":")" + kCode + R"("})");
    page.retry();
    // No event loop runs between retry() and this check, so retry() itself must clear the failure
    // instead of leaving it to the answer.
    QVERIFY(!page.failed());
    QTRY_VERIFY_WITH_TIMEOUT(page.ready(), 60000);
    // One request met the 502 and one came from retry(); a failure resent on its own would raise
    // the count.
    QCOMPARE(server.requestCount(kIntent), 2);
    QCOMPARE(QUrlQuery(page.url()).queryItemValue(QStringLiteral("code")),
             QString::fromLatin1(kCode));
}

QTEST_GUILESS_MAIN(TestPaymentIntent)
#include "tst_payment_intent.moc"
