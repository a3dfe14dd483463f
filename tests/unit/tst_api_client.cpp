/*
 * Exercises ApiClient against loopback servers, and its text, form and address helpers with tables
 * of inputs. One fixture server notes the Authorization header, body and query of each request and
 * picks its answer by endpoint name; the other accepts connections and stays mute, for the timeout
 * and teardown cases. The network tests put a PrefsService over a preference file in a temporary
 * directory, build a client on it with a base address, and block on the returned coroutine with
 * waitFor. The session stored in those preferences decides whether a request carries a token.
 */
#include "api_client.h"
#include "api_constants.h"
#include "event_waits.h"
#include "preference_store.h"
#include "prefs_service.h"
#include "recording_server.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

// A service on a free loopback port that records what it receives and answers with a fixed body.
struct RecordingServer
{
    QHttpServer server;
    quint16 port = 0;
    // One entry per request in order of arrival, empty when the header was absent, so the list
    // also tells how many requests came.
    QList<QByteArray> authorizations;
    // The body and the query are overwritten by each request: a test reads them before it sends
    // the next one.
    QByteArray lastBody;
    QByteArray lastQuery;
    // Where "moved" sends the client.
    QUrl redirectTo;

    RecordingServer()
    {
        // The placeholder matches one path segment, handed over as endpoint. The handler captures
        // this, so the struct must stay where it was built.
        server.route(
            QStringLiteral("/api/<arg>"),
            [this](const QString &endpoint, const QHttpServerRequest &request) {
                // Noted before any branch, so that requests answered with an error or a redirect
                // are recorded too.
                authorizations.append(request.value("Authorization"));
                lastBody = request.body();
                // Kept percent-encoded, so a test compares the query in its encoded form.
                lastQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
                if (endpoint == QStringLiteral("broken"))
                    return QHttpServerResponse("text/html",
                                               "<html><body><h1>502 Bad Gateway</h1></body></html>",
                                               QHttpServerResponse::StatusCode::BadGateway);
                if (endpoint == QStringLiteral("styled"))
                    return QHttpServerResponse(
                        "text/html",
                        "<html><head><style>body { color: red; }</style></head>"
                        "<body><h1>503 Service Unavailable</h1></body></html>",
                        QHttpServerResponse::StatusCode::ServiceUnavailable);
                if (endpoint == QStringLiteral("missing"))
                    return QHttpServerResponse("text/html",
                                               "<html><body><h1>404 Not Found</h1></body></html>",
                                               QHttpServerResponse::StatusCode::NotFound);
                if (endpoint == QStringLiteral("refused"))
                    return QHttpServerResponse(
                        "application/json", R"({"error": "Erreur interne"})",
                        QHttpServerResponse::StatusCode::InternalServerError);
                // Both held names answer 429 with a JSON body; they differ in the Retry-After
                // header alone.
                if (endpoint.startsWith(QStringLiteral("held"))) {
                    QHttpServerResponse held("application/json", R"({"error": "Patientez"})",
                                             QHttpServerResponse::StatusCode::TooManyRequests);
                    // The header counts seconds: 125 is 2 minutes and 5 seconds, which the
                    // expected message rounds up to 3 minutes.
                    if (endpoint == QStringLiteral("held-125"))
                        held.setHeader("Retry-After", "125");
                    return held;
                }
                // The target is read when the request arrives, so a test can set redirectTo after
                // the server has started.
                if (endpoint == QStringLiteral("moved")) {
                    QHttpServerResponse moved(QHttpServerResponse::StatusCode::Found);
                    moved.setHeader("Location", redirectTo.toEncoded());
                    return moved;
                }
                // Other endpoints get a 200 with a warning line ahead of the JSON. A test that
                // reads 12 from it also shows that the client found the object behind the noise.
                return QHttpServerResponse("text/html", "Warning: x\n{\"message\": 12}");
            });
        // Port 0 lets the system choose a free port, and listen returns the one taken. base()
        // depends on it.
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    [[nodiscard]] QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port));
    }
};

// A server on a free loopback port that accepts connections and never answers.
struct SilentServer
{
    QTcpServer server;
    QList<QTcpSocket *> held;

    SilentServer()
    {
        // With no port a client would meet a refused connection instead of silence, so the process
        // stops here.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("the silent server could not listen");
        // The list lets a test count the connections that were accepted. The sockets are children
        // of the server, which deletes them.
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { held.append(server.nextPendingConnection()); });
    }

    [[nodiscard]] QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    }
};

} // namespace

// Qt Test runs a slot that has a twin ending in _data once per row, and QFETCH reads that row's
// columns by name.
class TestApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extractsJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("warning line then object")
            << "<b>Warning</b>: Undefined index on line 3\n{\"message\": 12}"
            << QJsonValue(QJsonObject {{QStringLiteral("message"), 12}});
        // Text after the closing bracket is dropped, just as text before the opening one is.
        QTest::newRow("array then trailing words")
            << "[1, 2] and then some words" << QJsonValue(QJsonArray {1, 2});
        // Two values side by side are not one JSON document, so null is expected rather than the
        // first object.
        QTest::newRow("two objects") << "{\"a\": 1}{\"b\": 2}" << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty") << "" << QJsonValue(QJsonValue::Null);
        QTest::newRow("plain text") << "Service indisponible" << QJsonValue(QJsonValue::Null);
        // The bracket comes before the brace, so the whole array is expected and not the object
        // inside it.
        QTest::newRow("array opened before an object")
            << "x [{\"a\": 1}] y"
            << QJsonValue(QJsonArray {QJsonObject {{QStringLiteral("a"), 1}}});
        QTest::newRow("opening brace without closing")
            << "{\"a\": 1" << QJsonValue(QJsonValue::Null);
        QTest::newRow("accents survive")
            << "{\"t\": \"Série\"}"
            << QJsonValue(QJsonObject {{QStringLiteral("t"), QStringLiteral("Série")}});
    }

    void extractsJson()
    {
        QFETCH(QString, text);
        QFETCH(QJsonValue, expected);
        QCOMPARE(ApiClient::extractJson(text), expected);
    }

    void buildsStreamAddresses_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("expected");
        const QString base = ApiConstants::streamBaseUrl();
        // A playlist's folder is its name without the ending: film.m3u8 lies in film/. Other
        // names, as the mp4 row shows, serve whole as their own folder.
        QTest::newRow("playlist") << "film.m3u8" << base + "film/film.m3u8";
        // Nothing stands before the ending, so the folder part is empty and the slash remains.
        QTest::newRow("exactly the ending") << ".m3u8" << base + "/.m3u8";
        QTest::newRow("mp4 repeats the name") << "clip.mp4" << base + "clip.mp4/clip.mp4";
        // An empty name gives an empty address, not the bare base address.
        QTest::newRow("empty") << ""
                               << "";
    }

    void buildsMediaAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // The rows call the different builders themselves, so the test body has just two strings
        // to compare.
        QTest::newRow("poster") << ApiConstants::posterUrl(QStringLiteral("a.jpg"))
                                << ApiConstants::imageBaseUrl() + "a.jpg";
        QTest::newRow("event trailer") << ApiConstants::eventTrailerUrl(QStringLiteral("b.mp4"))
                                       << ApiConstants::eventTrailerBaseUrl() + "b.mp4";
        // No file name, no request for the folder.
        QTest::newRow("no poster") << ApiConstants::posterUrl({}) << QString();
        QTest::newRow("no trailer") << ApiConstants::trailerUrl({}) << QString();
        QTest::newRow("no event image") << ApiConstants::eventImageUrl({}) << QString();
        QTest::newRow("no event trailer") << ApiConstants::eventTrailerUrl({}) << QString();
    }

    void buildsMediaAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(address, expected);
    }

    void buildsStreamAddresses()
    {
        QFETCH(QString, filename);
        QFETCH(QString, expected);
        QCOMPARE(ApiConstants::getMovieStreamUrl(filename), expected);
    }

    void encodesFormsReservedCharactersIntact()
    {
        const QByteArray body
            = ApiClient::encodeForm({{QStringLiteral("username"), QStringLiteral("Awa Diop")},
                                     {QStringLiteral("password"), QStringLiteral("a&b=c+d é")}});
        // A space becomes %20 and not a plus sign, a real plus becomes %2B, and é becomes its two
        // UTF-8 bytes, %C3%A9.
        QCOMPARE(body, QByteArray("username=Awa%20Diop&password=a%26b%3Dc%2Bd%20%C3%A9"));
        // Decoding gives the password back whole. With a bare & it would end after its first
        // letter.
        QCOMPARE(QUrlQuery(QString::fromLatin1(body))
                     .queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded),
                 QStringLiteral("a&b=c+d é"));
    }

    void sendsTheTokenOnlyWhileASessionIsStored()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        RecordingServer server;
        ApiClient client(prefs, server.base());

        // The first of three calls on one client: before a session is stored, while it is stored,
        // and after it is cleared. Their headers are compared together at the end.
        QVERIFY(QCoro::waitFor(client.get(QStringLiteral("getAmounts"))).ok());
        QVERIFY(QCoro::waitFor(prefs.saveSession(QStringLiteral("42"), 42)).ok());
        const auto answer = QCoro::waitFor(client.postForm(
            QStringLiteral("newLike"), {{QStringLiteral("id_movie"), QStringLiteral("7")}}));
        // The reply has the warning line in front, so this also covers extraction for a posted
        // form.
        QCOMPARE(answer.value(), QJsonValue(QJsonObject {{QStringLiteral("message"), 12}}));
        QCOMPARE(server.lastBody, QByteArray("id_movie=7"));
        QVERIFY(QCoro::waitFor(prefs.clearSession()).ok());
        QVERIFY(QCoro::waitFor(client.get(QStringLiteral("getAccountData"),
                                          {{QStringLiteral("id"), QStringLiteral("42")}}))
                    .ok());
        QCOMPARE(server.lastQuery, QByteArray("id=42"));
        // The empty entries are the calls before saveSession and after clearSession. As one client
        // made all three, the header must follow the stored session and not its state when the
        // client was built.
        QCOMPARE(server.authorizations,
                 (QList<QByteArray> {QByteArray(), QByteArray("Bearer 42"), QByteArray()}));
    }

    void serverErrorsWithoutJsonAreFailures_data()
    {
        QTest::addColumn<QString>("endpoint");
        // The failure; empty when the answer is read (into null when it holds no JSON).
        QTest::addColumn<QString>("failure");
        // A default QJsonValue is null. In the rows with a failure it is a filler, as the test
        // returns before comparing it.
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("a proxy's 502 page")
            << "broken" << ApiClient::serviceUnavailable() << QJsonValue();
        // Its inline style has braces, which are no JSON.
        QTest::newRow("a 503 page with a style")
            << "styled" << ApiClient::serviceUnavailable() << QJsonValue();
        // Unlike the 502 and 503 pages, a 404 page without JSON counts as an answer that was read,
        // with null as its value.
        QTest::newRow("a 404 page") << "missing" << QString() << QJsonValue();
        // Held back after too many sign-in attempts: the wait in whole minutes, rounded up.
        QTest::newRow("a 429 with its wait")
            << "held-125" << QStringLiteral("Trop de tentatives, réessayez dans 3 min.")
            << QJsonValue();
        // With no Retry-After there is no wait to announce, so the JSON body is handed over as a
        // normal value despite the 429.
        QTest::newRow("a 429 that says no wait")
            << "held" << QString()
            << QJsonValue(QJsonObject {{QStringLiteral("error"), QStringLiteral("Patientez")}});
        // JSON takes precedence over the status: the caller receives the error object and ok() is
        // true even on a 500.
        QTest::newRow("JSON on a 500")
            << "refused" << QString()
            << QJsonValue(
                   QJsonObject {{QStringLiteral("error"), QStringLiteral("Erreur interne")}});
    }

    void serverErrorsWithoutJsonAreFailures()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, failure);
        QFETCH(QJsonValue, value);
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        RecordingServer server;
        ApiClient client(prefs, server.base());
        const auto answer = QCoro::waitFor(client.get(endpoint));
        // The same endpoint is asked again for its text, since both calls must agree on which
        // answers are failures.
        const auto text = QCoro::waitFor(client.getJsonText(endpoint));
        QCOMPARE(answer.ok(), failure.isEmpty());
        QCOMPARE(text.ok(), failure.isEmpty());
        // A failed answer is judged by its message, and just the answers that were read go on to
        // the value check.
        if (!failure.isEmpty()) {
            QCOMPARE(answer.failure().message, failure);
            return;
        }
        QCOMPARE(answer.value(), value);
    }

    void theTokenNeverLeavesTheServicesOrigin()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        // The session is stored before the call, or no token would be sent and the empty list at
        // the end would prove nothing.
        QVERIFY(QCoro::waitFor(prefs.saveSession(QStringLiteral("secret-token"), 42)).ok());
        RecordingServer service;
        RecordingServer elsewhere;
        // The same machine under another name: another origin.
        service.redirectTo
            = QUrl(QStringLiteral("http://localhost:%1/api/getAccountData").arg(elsewhere.port));
        ApiClient client(prefs, service.base());
        // Refused, not followed: the call fails.
        const auto answer = QCoro::waitFor(client.get(QStringLiteral("moved")));
        QVERIFY(!answer.ok());
        // The service itself did get the token, once, so its absence elsewhere is not due to a
        // missing session.
        QCOMPARE(service.authorizations, QList<QByteArray> {"Bearer secret-token"});
        // This server would have noted even a request without a token, so an empty list means that
        // the redirect was not followed at all.
        QVERIFY(elsewhere.authorizations.isEmpty());
    }

    void aSilentServerTimesOut()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        SilentServer silent;
        ApiClient client(prefs, silent.base());
        // The server never sends a byte, so the call ends through this limit; 300 ms keeps the
        // test short.
        client.setTimeout(std::chrono::milliseconds(300));
        const auto answer = QCoro::waitFor(client.get(QStringLiteral("getAllMovies")));
        QVERIFY(!answer.ok());
        QVERIFY(!answer.failure().message.isEmpty());
        // One accepted connection shows that the client did reach the server and that the failure
        // is not a refused connection.
        QCOMPARE(silent.held.size(), 1);
    }

    void aRefusedConnectionIsAFailure()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        ApiClient client(prefs, TestSupport::unreachableApiBaseUrl());
        const auto answer
            = QCoro::waitFor(client.deleteResource(QStringLiteral("deleteAccount/3")));
        QVERIFY(!answer.ok());
        // Just the prefix is compared, because the rest of the text depends on the network error.
        QVERIFY(answer.failure().textForm().startsWith(QStringLiteral("Exception: ")));
    }

    void aDestroyedClientEndsItsRequestsAsFailures()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        SilentServer silent;
        // Held by pointer so that the test can destroy the client while its requests are still
        // pending.
        auto client = std::make_unique<ApiClient>(prefs, silent.base());

        std::optional<Result<QJsonValue>> answer;
        std::optional<Result<QByteArray>> text;
        // Tasks and results come in as parameters because a coroutine keeps its parameters in its
        // own frame, whereas captures would live in the lambda object. The two references point to
        // locals of the test, declared before the task.
        const auto waiting
            = [](QCoro::Task<Result<QJsonValue>> json, QCoro::Task<Result<QByteArray>> body,
                 std::optional<Result<QJsonValue>> &jsonOut,
                 std::optional<Result<QByteArray>> &bodyOut) -> QCoro::Task<> {
            // The results are awaited in turn, but both requests are already under way: a QCoro
            // task starts when its function is called.
            jsonOut.emplace(co_await std::move(json));
            bodyOut.emplace(co_await std::move(body));
        };
        QCoro::Task<> task
            = waiting(client->get(QStringLiteral("getAllMovies")),
                      client->getJsonText(QStringLiteral("getFreeMovies")), answer, text);
        // Both connections must have arrived first, or the client could be destroyed before its
        // requests were on the network.
        QTRY_COMPARE(silent.held.size(), 2);
        QVERIFY(!answer && !text);

        client.reset();
        // No event loop runs between the reset and this check, so destroying the client must
        // itself finish both requests and resume the waiting coroutine.
        QVERIFY(answer && text);
        QVERIFY(!answer->ok());
        QVERIFY(!text->ok());
        QVERIFY(!answer->failure().message.isEmpty());
    }
};

// No window is needed here, but the sockets and coroutines need the event loop of a core
// application.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
