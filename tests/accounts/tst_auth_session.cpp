// The session: what sign-in, sign-out and the start-up restore leave in the store and in the
// state, the bearer token on requests, the shared sign-out flow and account deletion.

#include "auth_notifier.h"
#include "await_task.h"
#include "login_controller.h"
#include "logout_helper.h"
#include "profile_controller.h"
#include "recording_server.h"
#include "register_controller.h"
#include "router.h"
#include "snackbar.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::awaitTask;
using TestSupport::RecordingServer;
using TestSupport::TestContext;

namespace {

// The profile is served as a list with one object, the shape getAccountData reads. Its id 42
// matches the one used in the sign-in answers and the seeded preferences.
const QByteArray accountAnswer
    = R"([{"id":42,"username":"awa","contact":"77 000 00 00","email":"awa@zelvano.sn"}])";

// Stands for "do not write this key". It is compared with both the flag and the id, so -1 cannot
// be seeded as a real value.
constexpr int absent = -1;

// A preference file written before the context starts, as an earlier run would have left it:
// `isConnected` 0 or 1 and `userId`, each left out when `absent`.
QString seedPreferences(const QTemporaryDir &dir, int isConnected, qint64 userId)
{
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // This store is local and gone when the function returns, so the context under test opens the
    // file with a store of its own and sees only what was written.
    PreferenceStore store(path);
    // Any value other than absent and 1 is written as false, which differs from leaving the key
    // out; the restore rows cover both.
    if (isConnected != absent)
        store.writeBool(QStringLiteral("isConnected"), isConnected == 1);
    if (userId != absent)
        store.writeInt(QStringLiteral("userId"), userId);
    return path;
}

// Waits until the start-up restore has finished before handing out the notifier. Without this a
// test could act or check the state while the restore was still changing it. The notifier is
// reached through the context, so the reference must not outlive it.
AuthNotifier &restoredSession(AppContext &context)
{
    AuthNotifier &auth = *context.auth();
    QCoro::waitFor(auth.restored());
    return auth;
}

} // namespace

// Most tests start a context against a local server or an unreachable address, wait for the
// restore, drive the notifier or a screen's controller, then compare four places: the state, the
// stored preferences, the requests recorded, and the router with the snackbar. A default AuthState
// is the measure of being signed out.
class TestAuthSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyWithNeverCarriesTheError();
    void signInStoresSessionAndSendsToken();
    void failedSignInKeepsErrorUntilNextChange();
    void signOutClearsSessionOnly();
    void restore_data();
    void restore();
    void unreachableServiceAtRestoreKeepsSessionWithoutProfile();
    void submissionsSendTrimmedNames();
    void performLogoutSaysSoAndGoesToLogin();
    void performLogoutReportsStoreFailureAndGoesHome();
    void deleteAccountSignsOutAndGoesToLogin();
    void deleteAccountTransportFailureKeepsSessionAndTellsUser();
    void initialOfName_data();
    void initialOfName();
    void snackbarShowsMessagesInTurn();
};

void TestAuthSession::copyWithNeverCarriesTheError()
{
    const AuthState failed = AuthState().copyWith(
        {.error = QStringLiteral("Exception: x"), .isConnected = true, .userId = 3});
    QCOMPARE(failed.error(), std::optional<QString>(QStringLiteral("Exception: x")));

    // Names only isLoading. The connection flag and the id 3 carry over from the failed state, but
    // the error does not: it has to be given again in each copy that should show it.
    const AuthState next = failed.copyWith({.isLoading = true});
    QVERIFY(!next.error());
    QVERIFY(next.isConnected());
    QCOMPARE(next.userId(), std::optional<qint64>(3));
    QVERIFY(next.isLoading());
}

void TestAuthSession::signInStoresSessionAndSendsToken()
{
    RecordingServer server;
    // The id comes as the text "42" and without a token, so the bearer token becomes "42" as well.
    server.answer(QStringLiteral("connectUser"), R"({"message":"42"})");
    server.answer(QStringLiteral("getAccountData"), accountAnswer);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AuthNotifier &auth = restoredSession(test.context());

    QVERIFY(awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("secret"))));

    PreferenceStore &store = test.context().preferences();
    // Three keys make up a stored session. The id is kept as a number and the token as text,
    // although both come from the same 42.
    QCOMPARE(store.readBool(QStringLiteral("isConnected")).value(), std::optional<bool>(true));
    QCOMPARE(store.readInt(QStringLiteral("userId")).value(), std::optional<qint64>(42));
    QCOMPARE(store.readText(QStringLiteral("token")).value(),
             std::optional<QString>(QStringLiteral("42")));

    const AuthState &state = auth.state();
    QVERIFY(state.isConnected());
    QCOMPARE(state.userId(), std::optional<qint64>(42));
    QVERIFY(!state.isLoading());
    QVERIFY(!state.error());
    // The profile was fetched as part of the sign-in: this test has not asked for it yet.
    QVERIFY(state.account());
    QCOMPARE(state.account()->username(), QStringLiteral("awa"));

    // The sign-in itself went out without a token; every request after it carries it.
    awaitTask(test.context().authService().getAccountData(42));
    awaitTask(test.context().authService().deleteAccount(42));
    const auto requests = server.requests();
    // Two requests come from the sign-in, connectUser then getAccountData, and two from the calls
    // just above.
    QCOMPARE(requests.size(), 4);
    // A null byte array means the header was not there at all; an empty one would mean it was sent
    // without a value.
    QVERIFY(requests[0].header("Authorization").isNull());
    for (qsizetype i = 1; i < requests.size(); ++i)
        QCOMPARE(requests[i].header("Authorization"), QByteArray("Bearer 42"));
}

void TestAuthSession::failedSignInKeepsErrorUntilNextChange()
{
    RecordingServer server;
    // The server answers, but 0 is not a valid id, so this is a refusal and not a transport
    // failure.
    server.answer(QStringLiteral("connectUser"), R"({"message":0})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AuthNotifier &auth = restoredSession(test.context());

    QVERIFY(!awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("bad"))));
    QCOMPARE(auth.state().errorOrEmpty(), QStringLiteral("Exception: Identifiants invalides"));
    QVERIFY(!auth.state().isLoading());
    QVERIFY(!auth.state().isConnected());
    // A refused sign-in must write nothing, or the next start could restore a session that never
    // was.
    QVERIFY(test.context().preferences().keys().isEmpty());

    // The next attempt clears the error as it starts.
    server.hold(QStringLiteral("connectUser"));
    // The task is kept and not awaited yet. The checks that follow rely on login() changing the
    // state before it first suspends.
    auto attempt = auth.login(QStringLiteral("awa"), QStringLiteral("bad"));
    QVERIFY(auth.state().isLoading());
    QVERIFY(!auth.state().hasError());
    server.release();
    // A QCoro task can be moved but not copied, hence the move. The answer has been released by
    // now, so the wait can end.
    QVERIFY(!awaitTask(std::move(attempt)));
    QVERIFY(auth.state().hasError());
}

void TestAuthSession::signOutClearsSessionOnly()
{
    RecordingServer server;
    server.answer(QStringLiteral("connectUser"), R"({"message":42})");
    server.answer(QStringLiteral("getAccountData"), accountAnswer);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AuthNotifier &auth = restoredSession(test.context());
    PreferenceStore &store = test.context().preferences();
    // These keys do not belong to the session. They are written before signing in, so that a
    // sign-out clearing the whole store would lose them and fail the test.
    store.writeInt(QStringLiteral("pos_7"), 91000);
    store.writeText(QStringLiteral("rental_dl_ts_7"), QStringLiteral("2026-01-01T10:00:00"));
    store.writeText(QStringLiteral("rental_dl_title_7"), QStringLiteral("Atlantique"));
    QVERIFY(awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("secret"))));

    QVERIFY(awaitTask(auth.logout()).ok());

    QCOMPARE(auth.state(), AuthState());
    QStringList keys = store.keys();
    // Sorted so that the comparison does not depend on the order in which the store lists its
    // keys.
    keys.sort();
    QCOMPARE(keys,
             (QStringList {QStringLiteral("pos_7"), QStringLiteral("rental_dl_title_7"),
                           QStringLiteral("rental_dl_ts_7")}));
    QCOMPARE(store.readInt(QStringLiteral("pos_7")).value(), std::optional<qint64>(91000));
    // The service is told which account signed out, so the id must be read before the state is
    // cleared.
    QCOMPARE(server.requestsTo(QStringLiteral("disconnectUser")).value(0).body,
             QByteArray("id=42"));

    // Nothing sent after sign-out carries the token.
    awaitTask(test.context().authService().getAccountData(42));
    // The request just awaited is the last one recorded, after those of the sign-in and the
    // sign-out.
    QVERIFY(server.requests().constLast().header("Authorization").isNull());
}

void TestAuthSession::restore_data()
{
    QTest::addColumn<int>("isConnected");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<bool>("restored");

    // Both keys are needed, and the flag must be true; each other row breaks one of these
    // conditions.
    QTest::newRow("flag and id") << 1 << qint64(42) << true;
    // The absent marker is passed on to seedPreferences, so no userId key is written at all.
    QTest::newRow("flag without id") << 1 << qint64(absent) << false;
    QTest::newRow("id without flag") << absent << qint64(42) << false;
    QTest::newRow("flag false") << 0 << qint64(42) << false;
}

void TestAuthSession::restore()
{
    QFETCH(int, isConnected);
    QFETCH(qint64, userId);
    QFETCH(bool, restored);

    // Declared before the context, so the folder is removed only after the context that uses the
    // file in it has been destroyed.
    QTemporaryDir dir;
    RecordingServer server;
    server.answer(QStringLiteral("getAccountData"), accountAnswer);
    TestContext test({.preferencesFile = seedPreferences(dir, isConnected, userId),
                      .apiBaseUrl = server.apiBaseUrl()});
    const AuthState &state = restoredSession(test.context()).state();

    if (!restored) {
        // A partial session leaves the same state as no session, without an error to show.
        QCOMPARE(state, AuthState());
        // The service is not asked about a session that is not one.
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QVERIFY(state.isConnected());
    QCOMPARE(state.userId(), std::optional<qint64>(userId));
    QVERIFY(state.account());
    QCOMPARE(state.account()->email(), QStringLiteral("awa@zelvano.sn"));
    QCOMPARE(server.requestsTo(QStringLiteral("getAccountData")).value(0).query.toString(),
             QStringLiteral("id=42"));
}

void TestAuthSession::unreachableServiceAtRestoreKeepsSessionWithoutProfile()
{
    QTemporaryDir dir;
    TestContext test({.preferencesFile = seedPreferences(dir, 1, 42),
                      .apiBaseUrl = TestSupport::unreachableApiBaseUrl()});
    AuthNotifier &auth = restoredSession(test.context());

    QVERIFY(auth.state().isConnected());
    QCOMPARE(auth.state().userId(), std::optional<qint64>(42));
    // The missing profile is the only trace of the failed request: the session rests on the stored
    // flag and id, not on the service's answer.
    QVERIFY(!auth.state().account());
    QVERIFY(!auth.state().hasError());

    // Signing out still ends the session although the service cannot be told.
    QVERIFY(awaitTask(auth.logout()).ok());
    QCOMPARE(auth.state(), AuthState());
    // The seeded file held two keys, isConnected and userId; both must be gone even though
    // disconnectUser could not be reached.
    QVERIFY(test.context().preferences().keys().isEmpty());
}

// The screens send names trimmed of white space of any kind, and the password as typed.
void TestAuthSession::submissionsSendTrimmedNames()
{
    RecordingServer server;
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    restoredSession(test.context());
    // Puts a tab and a no-break space in front, an em space and a line feed behind. Trimming only
    // ASCII spaces would leave some of them in the request.
    const auto padded = [](const QString &text) {
        return QStringLiteral("\t\u00A0") + text + QStringLiteral("\u2003\n");
    };
    // The spaces at both ends belong to the password; trimming it would lock out a user who chose
    // them.
    const QString password = QStringLiteral(" mot de passe ");

    LoginController login;
    login.submit(padded(QStringLiteral("awa diop")), password);
    // The submission is not awaited here, so the macro keeps the event loop running until the
    // request has reached the server.
    QTRY_COMPARE(server.requestsTo(QStringLiteral("connectUser")).size(), 1);
    const auto loginRequest = server.requestsTo(QStringLiteral("connectUser"))[0];
    QCOMPARE(loginRequest.field(QStringLiteral("username")), QStringLiteral("awa diop"));
    QCOMPARE(loginRequest.field(QStringLiteral("password")), password);
    // Lets the sign-in finish first, so that it does not overlap with the registration that
    // follows.
    QTRY_VERIFY(!test.context().auth()->state().isLoading());

    // A name of spaces only passes its check and is sent empty.
    RegisterController registration;
    registration.submit(QStringLiteral("   "), padded(QStringLiteral("awa@x.sn")),
                        padded(QStringLiteral("+221 77")), password);
    QTRY_COMPARE(server.requestsTo(QStringLiteral("newAccount")).size(), 1);
    const auto request = server.requestsTo(QStringLiteral("newAccount"))[0];
    // Three spaces are trimmed to nothing, and QString() compares equal to an empty text.
    QCOMPARE(request.field(QStringLiteral("username")), QString());
    QCOMPARE(request.field(QStringLiteral("email")), QStringLiteral("awa@x.sn"));
    QCOMPARE(request.field(QStringLiteral("contact")), QStringLiteral("+221 77"));
    QCOMPARE(request.field(QStringLiteral("password")), password);
    // The answer comes back before the test ends: a request cut off unanswered stays suspended.
    QTRY_VERIFY(!test.context().auth()->state().isLoading());
}

void TestAuthSession::performLogoutSaysSoAndGoesToLogin()
{
    RecordingServer server;
    server.answer(QStringLiteral("connectUser"), R"({"message":42})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    AuthNotifier &auth = restoredSession(context);
    QVERIFY(awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("secret"))));
    // Starts from a page within the frame, so that the depth and frame checks at the end show a
    // real change.
    context.router()->open(QStringLiteral("/profile"));

    // The flow gets the notifier, the snackbar and the router as arguments; once it has been
    // awaited, the state, the message and the page are all settled.
    awaitTask(performLogout(auth, *context.snackbar(), *context.router()));

    QCOMPARE(auth.state(), AuthState());
    QVERIFY(context.snackbar()->shown());
    QCOMPARE(context.snackbar()->text(), QStringLiteral("Déconnexion réussie"));
    QCOMPARE(context.snackbar()->durationMs(), 4000);
    // "/login" replaced the whole stack: the frame is gone.
    QCOMPARE(context.router()->currentPath(), QStringLiteral("/login"));
    QCOMPARE(context.router()->depth(), 1);
    QVERIFY(!context.router()->frameShown());
}

void TestAuthSession::performLogoutReportsStoreFailureAndGoesHome()
{
    RecordingServer server;
    server.answer(QStringLiteral("connectUser"), R"({"message":42})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    AuthNotifier &auth = restoredSession(context);
    QVERIFY(awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("secret"))));
    context.router()->open(QStringLiteral("/profile"));

    // A folder where the preference file was: the store can no longer be written.
    const QString file = context.preferences().filePath();
    // Also proves that the sign-in had written the file: remove() returns false when there is
    // nothing to delete.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkdir(file));

    awaitTask(performLogout(auth, *context.snackbar(), *context.router()));

    // Only the start is compared, because the rest describes the write error and may vary with the
    // system.
    QVERIFY(context.snackbar()->text().startsWith(
        QStringLiteral("Erreur lors de la déconnexion : Exception: ")));
    QCOMPARE(context.snackbar()->durationMs(), 4000);
    QCOMPARE(context.router()->currentPath(), QStringLiteral("/home"));
    QVERIFY(context.router()->frameShown());
    // When the stored session cannot be cleared, the state stays connected too, so memory and
    // store do not disagree.
    QVERIFY(auth.state().isConnected());
}

void TestAuthSession::deleteAccountSignsOutAndGoesToLogin()
{
    RecordingServer server;
    server.answer(QStringLiteral("connectUser"), R"({"message":42})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    AuthNotifier &auth = restoredSession(context);
    QVERIFY(awaitTask(auth.login(QStringLiteral("awa"), QStringLiteral("secret"))));
    context.router()->open(QStringLiteral("/profile"));

    {
        // The inner block destroys the controller as soon as the deletion has been started, as
        // leaving the screen would. Work that relied on the controller's members after that point
        // would break here.
        ProfileController controller;
        controller.deleteAccount();
    }
    // The deletion goes on after the screen is gone.
    QTRY_COMPARE(context.router()->currentPath(), QStringLiteral("/login"));

    QStringList order;
    for (const auto &request : server.requests())
        order.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    // The account must be deleted before the sign-out, since the sign-out drops the token that the
    // DELETE request needs. The first two entries come from signing in.
    QCOMPARE(order,
             (QStringList {QStringLiteral("POST connectUser"), QStringLiteral("GET getAccountData"),
                           QStringLiteral("DELETE deleteAccount/42"),
                           QStringLiteral("POST disconnectUser")}));
    QCOMPARE(auth.state(), AuthState());
    QVERIFY(context.preferences().keys().isEmpty());
    // No message after a deletion.
    QVERIFY(!context.snackbar()->shown());
}

void TestAuthSession::deleteAccountTransportFailureKeepsSessionAndTellsUser()
{
    QTemporaryDir dir;
    TestContext test({.preferencesFile = seedPreferences(dir, 1, 42),
                      .apiBaseUrl = TestSupport::unreachableApiBaseUrl()});
    AppContext &context = test.context();
    AuthNotifier &auth = restoredSession(context);
    context.router()->open(QStringLiteral("/profile"));

    ProfileController controller;
    controller.deleteAccount();
    // The failure arrives later through the event loop, and the message is the sign that the
    // attempt has ended; the checks below would mean little before that.
    QTRY_VERIFY(context.snackbar()->shown());

    QVERIFY(context.snackbar()->text().startsWith(
        QStringLiteral("Erreur lors de la suppression du compte : Exception: ")));
    QVERIFY(auth.state().isConnected());
    // The stored id must survive as well, or the session would be lost at the next start although
    // the account still exists.
    QCOMPARE(context.preferences().readInt(QStringLiteral("userId")).value(),
             std::optional<qint64>(42));
    QCOMPARE(context.router()->currentPath(), QStringLiteral("/profile"));
}

void TestAuthSession::initialOfName_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("initial");

    QTest::newRow("lower case") << QStringLiteral("awa") << QStringLiteral("A");
    QTest::newRow("accented") << QStringLiteral("élodie") << QStringLiteral("É");
    // An empty name has no first character to take, so a question mark stands in.
    QTest::newRow("empty") << QString() << QStringLiteral("?");
    // This letter takes two UTF-16 units in a QString. Taking only the first QChar would give half
    // a character; the whole pair is expected, unchanged because it has no other upper case.
    QTest::newRow("outside the basic plane") << QStringLiteral("𝒜mina") << QStringLiteral("𝒜");
}

void TestAuthSession::initialOfName()
{
    QFETCH(QString, username);
    QFETCH(QString, initial);
    // Called on the class, without a controller or a context, so these rows need neither server
    // nor session.
    QCOMPARE(ProfileController::initialOf(username), initial);
}

void TestAuthSession::snackbarShowsMessagesInTurn()
{
    Snackbar bar(nullptr);
    // A short 30 ms lets the first message end by itself within the wait below, while the 60000 ms
    // of the second keep it on screen during the checks after it.
    bar.show(QStringLiteral("un"), 30);
    bar.show(QStringLiteral("deux"), 60000);
    QCOMPARE(bar.text(), QStringLiteral("un"));
    // Counts only the messages still waiting, not the one shown: two were queued, one is visible,
    // so 1 is left.
    QCOMPARE(bar.pending(), 1);
    // The second waits for the first to end, then stays for its own duration.
    QTRY_COMPARE(bar.text(), QStringLiteral("deux"));
    QVERIFY(bar.shown());
    QCOMPARE(bar.durationMs(), 60000);
    QCOMPARE(bar.pending(), 0);
    // Ends the message ahead of its time. With nothing left waiting, the bar is hidden at once.
    bar.dismiss();
    QVERIFY(!bar.shown());
}

QTEST_MAIN(TestAuthSession)
#include "tst_auth_session.moc"
