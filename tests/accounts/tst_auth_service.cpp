// How the account service reads the service's answers, and what it sends.

#include "auth_service.h"
#include "await_task.h"
#include "recording_server.h"
#include "test_support.h"

#include <QCoroTask>
#include <QTest>

using TestSupport::awaitTask;
using TestSupport::RecordingServer;
using TestSupport::TestContext;

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, whose rows it repeats over. The tests keep no members: each builds its own server and
// context, so recorded requests never leak from one row or test into the next. The usual path is
// to set an answer on the local server, await one call of the account service, then check both the
// result and what the server recorded.
class TestAuthService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsUserId_data();
    void readsUserId();
    void sendsFormFieldsInOrder();
    void forgotPassword_data();
    void forgotPassword();
    void getAccountData_data();
    void getAccountData();
    void transportFailureCarriesClientDescription();
    void deleteAccountUsesPathWithId_data();
    void deleteAccountUsesPathWithId();
};

namespace {
// Expected when a sign-in is refused and the body holds no usable error. The transport test also
// uses it, to prove that a connection failure is told differently from a refusal.
const QString loginFallback = QStringLiteral("Identifiants invalides");
const QString registerFallback = QStringLiteral("Erreur lors de la création du compte");
} // namespace

// One table for sign-in and registration: they read answers alike and differ only in the
// message of their last resort. An empty `error` column means that fallback.
void TestAuthService::readsUserId_data()
{
    // Column names and types must match the QFETCH lines of readsUserId exactly, as Qt Test looks
    // them up by name at run time.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // 0 marks a row where both calls must fail; a positive value is the id that both must return.
    // The test branches on this column, not on the status.
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("error");
    // The bearer token of the session opened: the answer's own, or else the id.
    QTest::addColumn<QString>("token");

    // The answer carries no token, so the id 42 is expected again as the text "42".
    QTest::newRow("number 42") << QByteArray(R"({"message":42})") << 200 << qint64(42) << QString()
                               << QString("42");
    // The id may come as a number or as digits in a text; both must give 42.
    QTest::newRow("text 42") << QByteArray(R"({"message":"42"})") << 200 << qint64(42) << QString()
                             << QString("42");
    // The text before the first brace must be skipped, not make the whole body unreadable: the id
    // here is still 7.
    QTest::newRow("warning line before the JSON")
        << QByteArray("Warning: Undefined index in Api.php on line 3\n{\"message\":7}") << 200
        << qint64(7) << QString() << QString("7");
    QTest::newRow("id wins over an error") << QByteArray(R"({"message":5,"error":"x"})") << 200
                                           << qint64(5) << QString() << QString("5");
    // "0" does read as a number, but an id must be above zero, so this is a refusal. With no error
    // in the body, each call falls back to its own message.
    QTest::newRow("text 0") << QByteArray(R"({"message":"0"})") << 200 << qint64(0) << QString()
                            << QString("");
    QTest::newRow("negative") << QByteArray(R"({"message":-1})") << 200 << qint64(0) << QString()
                              << QString("");
    QTest::newRow("word") << QByteArray(R"({"message":"ok"})") << 200 << qint64(0) << QString()
                          << QString("");
    // When the message is not an id, the error text is what the user gets instead of the fallback.
    QTest::newRow("word with error")
        << QByteArray(R"({"message":"ok","error":"Mot de passe incorrect"})") << 200 << qint64(0)
        << QStringLiteral("Mot de passe incorrect") << QString("");
    // A 500 whose body is readable JSON keeps the service's own text. Compare the 502 row below,
    // where the body is HTML and a general message takes its place.
    QTest::newRow("0 with error on a 500")
        << QByteArray(R"({"message":0,"error":"Compte bloqué"})") << 500 << qint64(0)
        << QStringLiteral("Compte bloqué") << QString("");
    // The service's refusals come with 4xx statuses; the body still decides.
    QTest::newRow("error on a 400")
        << QByteArray(R"({"error":"Nom d'utilisateur ou mot de passe incorrect"})") << 400
        << qint64(0) << QStringLiteral("Nom d'utilisateur ou mot de passe incorrect")
        << QString("");
    QTest::newRow("error on a 403") << QByteArray(R"({"error":"Accès refusé"})") << 403 << qint64(0)
                                    << QStringLiteral("Accès refusé") << QString("");
    // Even a 4xx status does not undo a valid id: 8 opens the session.
    QTest::newRow("id on a 422") << QByteArray(R"({"message":8})") << 422 << qint64(8) << QString()
                                 << QString("8");
    // An error that is not a text is turned into one, so 12 is shown as "12" and not dropped for
    // the fallback.
    QTest::newRow("error is a number")
        << QByteArray(R"({"error":12})") << 200 << qint64(0) << QStringLiteral("12") << QString("");
    // Valid JSON, but a list and not an object: the 42 inside must not be taken for an id.
    QTest::newRow("list") << QByteArray("[42]") << 200 << qint64(0) << QString() << QString("");
    QTest::newRow("null message") << QByteArray(R"({"message":null})") << 200 << qint64(0)
                                  << QString() << QString("");
    // A server error without JSON is the service failing, not a refusal of the password.
    QTest::newRow("HTML error page on a 502")
        << QByteArray("<html><body>502 Bad Gateway</body></html>") << 502 << qint64(0)
        << QStringLiteral("Service indisponible, réessayez plus tard.") << QString("");
    // Same kind of body as the 502 row, but a 404 is not a server error, so the plain fallback
    // applies.
    QTest::newRow("HTML error page on a 404") << QByteArray("<html><body>Introuvable</body></html>")
                                              << 404 << qint64(0) << QString() << QString("");
    QTest::newRow("a token of its own") << QByteArray(R"({"message":42,"token":"9f2c4e"})") << 200
                                        << qint64(42) << QString() << QString("9f2c4e");
    // A token of the wrong type is ignored, not converted: the result is the id's "42", not
    // "12345".
    QTest::newRow("a token that is not a text") << QByteArray(R"({"message":42,"token":12345})")
                                                << 200 << qint64(42) << QString() << QString("42");
    // An empty token would leave the session without a bearer, so it counts as missing and the id
    // is used.
    QTest::newRow("an empty token") << QByteArray(R"({"message":42,"token":""})") << 200
                                    << qint64(42) << QString() << QString("42");
    QTest::newRow("empty") << QByteArray() << 200 << qint64(0) << QString() << QString("");
}

// Gives both endpoints the same body and status, then checks sign-in and registration side by
// side, so that a change to one reader alone shows up here.
void TestAuthService::readsUserId()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(qint64, userId);
    QFETCH(QString, error);
    QFETCH(QString, token);

    // Declared before the context, so it is destroyed after it and still exists while the context
    // shuts down.
    RecordingServer server;
    server.answer(QStringLiteral("connectUser"), body, status);
    server.answer(QStringLiteral("newAccount"), body, status);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AuthService &service = test.context().authService();

    const auto login = awaitTask(service.login(QStringLiteral("awa"), QStringLiteral("pw")));
    const auto registered = awaitTask(service.registerAccount(
        QStringLiteral("77"), QStringLiteral("a@b"), QStringLiteral("pw"), QStringLiteral("awa")));

    // Success row: the id and the token must match in both results. The early return keeps the
    // refusal checks below from running on successful results.
    if (userId > 0) {
        QVERIFY(login.ok());
        QCOMPARE(login.value().userId, userId);
        QCOMPARE(login.value().token, token);
        QVERIFY(registered.ok());
        QCOMPARE(registered.value().userId, userId);
        QCOMPARE(registered.value().token, token);
        return;
    }
    QVERIFY(!login.ok());
    QVERIFY(!registered.ok());
    // textForm() puts "Exception: " before the message. For the row "word" the sign-in text is
    // thus "Exception: Identifiants invalides", while registration ends in its own fallback.
    QCOMPARE(login.failure().textForm(),
             QStringLiteral("Exception: ") + (error.isEmpty() ? loginFallback : error));
    QCOMPARE(registered.failure().textForm(),
             QStringLiteral("Exception: ") + (error.isEmpty() ? registerFallback : error));
}

// Only the requests matter here. No answers are set, and the results of the three calls are
// dropped on purpose.
void TestAuthService::sendsFormFieldsInOrder()
{
    RecordingServer server;
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AuthService &service = test.context().authService();

    // Reserved characters must travel as data, not as form syntax.
    awaitTask(service.login(QStringLiteral("a&b=c"), QStringLiteral("p+q r%")));
    // The arguments go contact, email, password, username, but the body expected below goes
    // username, password, contact, email. All four are strings, so the compiler would not notice
    // two of them swapped; this test does.
    awaitTask(service.registerAccount(QStringLiteral("+221 77"), QStringLiteral("é@x.sn"),
                                      QStringLiteral("pw"), QStringLiteral("awa")));
    awaitTask(service.logout(9));

    const auto login = server.requestsTo(QStringLiteral("connectUser"));
    // The size is checked before indexing: QCOMPARE leaves the test on a mismatch, so login[0] is
    // never read from an empty list.
    QCOMPARE(login.size(), 1);
    QCOMPARE(login[0].method, QByteArray("POST"));
    QCOMPARE(login[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The & and = inside the name become %26 and %3D, so they cannot start a new field. In the
    // password + becomes %2B, the space %20 and % itself %25; a bare + would be read back as a
    // space.
    QCOMPARE(login[0].body, QByteArray("username=a%26b%3Dc&password=p%2Bq%20r%25"));

    const auto registered = server.requestsTo(QStringLiteral("newAccount"));
    QCOMPARE(registered.size(), 1);
    // Text is encoded as UTF-8 before escaping: é is the two bytes C3 A9, hence %C3%A9.
    QCOMPARE(registered[0].body,
             QByteArray("username=awa&password=pw&contact=%2B221%2077&email=%C3%A9%40x.sn"));

    const auto logout = server.requestsTo(QStringLiteral("disconnectUser"));
    QCOMPARE(logout.size(), 1);
    QCOMPARE(logout[0].body, QByteArray("id=9"));
}

void TestAuthService::forgotPassword_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // empty: success

    QTest::newRow("message") << QByteArray(R"({"message":"Envoyé"})") << QString();
    // A body that is not JSON still counts as sent: here only an error key makes the request fail,
    // the reverse of sign-in, which needs a positive id.
    QTest::newRow("nothing readable") << QByteArray("OK") << QString();
    QTest::newRow("list") << QByteArray("[]") << QString();
    QTest::newRow("error") << QByteArray(R"({"error":"Compte inconnu"})")
                           << QStringLiteral("Exception: Compte inconnu");
    // The presence of the key decides, not its value: even false is a failure, takes precedence
    // over the message and is shown as "false".
    QTest::newRow("error beside message")
        << QByteArray(R"({"message":"x","error":false})") << QStringLiteral("Exception: false");
}

void TestAuthService::forgotPassword()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);

    RecordingServer server;
    server.answer(QStringLiteral("getForgotPassword"), body);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});

    const Status sent = awaitTask(
        test.context().authService().forgotPassword(QStringLiteral("awa"), QStringLiteral("a@b")));
    // An empty failure column means success, so this one line covers both outcomes; the text is
    // read only when there is a failure to read.
    QCOMPARE(sent.ok(), failure.isEmpty());
    if (!sent.ok())
        QCOMPARE(sent.failure().textForm(), failure);
    // value(0) gives an empty request when none was recorded, so a missing call fails the
    // comparison instead of reading past the end.
    QCOMPARE(server.requestsTo(QStringLiteral("getForgotPassword")).value(0).body,
             QByteArray("username=awa&email=a%40b"));
}

void TestAuthService::getAccountData_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("contact");

    // Only the first entry is used; the second, which has just a username, must neither replace it
    // nor cause a failure.
    QTest::newRow("first of the list") << QByteArray(
        R"([{"id":3,"username":"awa","contact":"77","email":"a@b"},{"username":"x"}])")
                                       << true << QStringLiteral("awa") << QStringLiteral("77");
    // A key that is null or left out, such as email here, does not reject the account; the contact
    // is then empty.
    QTest::newRow("missing and null keys") << QByteArray(R"([{"username":"awa","contact":null}])")
                                           << true << QStringLiteral("awa") << QString();
    QTest::newRow("empty list") << QByteArray("[]") << false << QString() << QString();
    QTest::newRow("object") << QByteArray(R"({"error":"Compte introuvable"})") << false << QString()
                            << QString();
    // Unlike a null, a value of the wrong type rejects the account: 77 is not converted to "77".
    QTest::newRow("contact is a number")
        << QByteArray(R"([{"username":"awa","contact":77}])") << false << QString() << QString();
}

void TestAuthService::getAccountData()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, found);
    QFETCH(QString, username);
    QFETCH(QString, contact);

    RecordingServer server;
    server.answer(QStringLiteral("getAccountData"), body);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});

    const auto account = awaitTask(test.context().authService().getAccountData(3));
    QCOMPARE(server.requestsTo(QStringLiteral("getAccountData")).value(0).query.toString(),
             QStringLiteral("id=3"));
    QCOMPARE(account.ok(), found);
    if (!found) {
        // All the rows that are not found share this one text, whether the list was empty, the
        // answer was an object or a field had the wrong type.
        QCOMPARE(account.failure().textForm(), QStringLiteral("Exception: Compte introuvable"));
        return;
    }
    QCOMPARE(account.value().username(), username);
    QCOMPARE(account.value().contact(), contact);
}

void TestAuthService::transportFailureCarriesClientDescription()
{
    // No server runs in this test, so each call fails before there is a body to interpret.
    TestContext test({.apiBaseUrl = TestSupport::unreachableApiBaseUrl()});
    AuthService &service = test.context().authService();

    const auto login = awaitTask(service.login(QStringLiteral("awa"), QStringLiteral("pw")));
    QVERIFY(!login.ok());
    QVERIFY(login.failure().textForm().startsWith(QStringLiteral("Exception: ")));
    // The client's own words, not one of the service's readings.
    QVERIFY(!login.failure().message.isEmpty());
    QVERIFY(login.failure().message != loginFallback);

    // The remaining calls must report the failure too, including forgotPassword, which accepts
    // nearly any body as success.
    QVERIFY(!awaitTask(service.deleteAccount(4)).ok());
    QVERIFY(!awaitTask(service.logout(4)).ok());
    QVERIFY(!awaitTask(service.forgotPassword(QStringLiteral("a"), QStringLiteral("b@c"))).ok());
}

void TestAuthService::deleteAccountUsesPathWithId_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The failure told to the user; empty when the account is gone.
    QTest::addColumn<QString>("failure");

    QTest::newRow("deleted") << QByteArray(R"({"message":"Compte supprimé"})") << 200 << QString();
    QTest::newRow("refused") << QByteArray(R"({"error":"Le compte n'a pas pu être supprimé"})")
                             << 500 << QStringLiteral("Le compte n'a pas pu être supprimé");
    // The status alone does not confirm a deletion: a 200 with an error in its body is still a
    // refusal.
    QTest::newRow("refused with a 200")
        << QByteArray(R"({"error":"Accès refusé"})") << 200 << QStringLiteral("Accès refusé");
    QTest::newRow("a proxy's error page")
        << QByteArray("<html>502 Bad Gateway</html>") << 502
        << QStringLiteral("Service indisponible, réessayez plus tard.");
}

void TestAuthService::deleteAccountUsesPathWithId()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, failure);
    RecordingServer server;
    server.answer(QStringLiteral("deleteAccount"), body, status);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});

    const Status deleted = awaitTask(test.context().authService().deleteAccount(42));
    QCOMPARE(deleted.ok(), failure.isEmpty());
    // Compares the bare message, without the "Exception: " that textForm() would add.
    if (!deleted.ok())
        QCOMPARE(deleted.failure().message, failure);
    const auto requests = server.requestsTo(QStringLiteral("deleteAccount"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("DELETE"));
    // The id travels as a path segment, not as a form field or query, so the body must stay empty.
    QCOMPARE(requests[0].path, QStringLiteral("deleteAccount/42"));
    QVERIFY(requests[0].body.isEmpty());
}

// Creates a QCoreApplication, enough for the event loop that network calls need, without a
// display. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
