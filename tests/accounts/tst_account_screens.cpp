// The account screens in the real main window: the checks under the fields, what is sent,
// the session's error and loading flag on screen, the "Plus" menu and the profile in both forms,
// and their two sign-out confirmations.

#include "auth_notifier.h"
#include "await_task.h"
#include "keyboard.h"
#include "recording_server.h"
#include "router.h"
#include "snackbar.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::awaitTask;
using TestSupport::click;
using TestSupport::RecordingServer;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

// An array holding one account. The name, e-mail, contact and initial expected on the profile page
// all come from this record.
const QByteArray accountAnswer
    = R"([{"username":"awa","contact":"77 000 00 00","email":"awa@zelvano.sn"}])";

// Waits until no screen is moving in or out.
void settle(const RootWindow &root)
{
    // QVERIFY and QTRY_VERIFY leave a function with a bare return, so helpers using them must
    // return void. By default, a failure here is recorded but ends only the helper, not the test
    // that called it.
    QQuickItem *stack = root.find(QStringLiteral("rootStack"));
    QVERIFY(stack);
    QTRY_VERIFY(!stack->property("busy").toBool());
}

// Types into a field as a user would: a click in it, then the keys. `replace` selects the text
// already there first.
void type(const RootWindow &root, const QString &field, const QString &text, bool replace = false)
{
    // The element that takes the keys is named after its field: `usernameField` holds
    // `usernameFieldInput`.
    QQuickItem *input = root.waitFor(field + QStringLiteral("Input"));
    QVERIFY2(input, qPrintable(field));
    click(input);
    // Key events go to the window's focused item, so typing before the focus has moved would fill
    // another field.
    QTRY_VERIFY(input->hasActiveFocus());
    if (replace)
        QTest::keyClick(root.window(), Qt::Key_A, Qt::ControlModifier);
    TestSupport::typeText(root.window(), text);
}

// Waits until every dialog has finished closing: a modal one takes the clicks until then.
void waitDialogsClosed(const RootWindow &root)
{
    // Open popups live in the window's QQuickOverlay, which stays visible through a closing
    // animation. Waiting on it covers every dialog without knowing their names.
    const auto children = root.window()->contentItem()->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickOverlay"))
            QTRY_VERIFY(!child->isVisible());
    }
}

// Opens a screen above the frame and waits for the end of its entrance: the stack takes no
// clicks while a screen moves in.
void openScreen(const RootWindow &root, AppContext &context, const QString &path)
{
    // open() starts the entrance, so the wait has to come after it.
    context.router()->open(path);
    settle(root);
}

// Reads the `text` of the field itself, not of its inner input. The field must already exist, as
// the result of find() is used directly.
QString fieldText(const RootWindow &root, const QString &field)
{
    return root.find(field)->property("text").toString();
}

// A snapshot of the texts visible at this moment. Where a text appears later, callers repeat the
// call inside a QTRY macro.
QStringList shownTexts(const RootWindow &root)
{
    return TestSupport::visibleTexts(root.window()->contentItem());
}

} // namespace

// Each test builds its own context and window. The server, where there is one, is declared first
// and the window last: destruction runs in reverse, so the window goes while the context and
// server it depends on still exist.
class TestAccountScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInChecksSendsTrimmedNameAndShowsError();
    void registrationChecksThenWaitsWithButtonDisabled();
    void passwordResetShowsItsOwnOutcome();
    void plusMenuAndProfileFollowSessionWithTheirOwnSignOutTexts();
    void signedOutProfileLeadsToSignIn();
};

void TestAccountScreens::signInChecksSendsTrimmedNameAndShowsError()
{
    RecordingServer server;
    // The refusal is set before anything is typed, so the single sign-in request of this test
    // fails and leaves an error to look at.
    server.answer(QStringLiteral("connectUser"), R"({"error":"Mot de passe incorrect"})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    RootWindow root(test.context());
    openScreen(root, test.context(), QStringLiteral("/login"));
    QVERIFY(root.waitFor(QStringLiteral("usernameField")));

    click(root.find(QStringLiteral("submitButton")));
    // One message for each of the two empty fields. The checks run before sending, which is why
    // the server has seen nothing.
    QCOMPARE(shownTexts(root).count(QStringLiteral("Champ requis")), 2);
    QVERIFY(server.requestsTo(QStringLiteral("connectUser")).isEmpty());

    // Tab goes from the name to the password; Enter there submits.
    type(root, QStringLiteral("usernameField"), QStringLiteral("  awa  "));
    QTest::keyClick(root.window(), Qt::Key_Tab);
    QVERIFY(root.find(QStringLiteral("passwordFieldInput"))->hasActiveFocus());
    // Typed straight to the window rather than through type(), whose click would give the password
    // field the focus even if Tab had not.
    TestSupport::typeText(root.window(), QStringLiteral(" secret"));
    QTest::keyClick(root.window(), Qt::Key_Return);

    QTRY_COMPARE(server.requestsTo(QStringLiteral("connectUser")).size(), 1);
    // Only the name is trimmed: "  awa  " is sent as "awa", while " secret" keeps its leading
    // space, since a space can be part of a password.
    const auto request = server.requestsTo(QStringLiteral("connectUser"))[0];
    QCOMPARE(request.field(QStringLiteral("username")), QStringLiteral("awa"));
    QCOMPARE(request.field(QStringLiteral("password")), QStringLiteral(" secret"));

    QQuickItem *error = root.waitFor(QStringLiteral("sessionError"));
    QVERIFY(error);
    // The service's `error` text is shown after the prefix "Exception: ".
    QTRY_COMPARE(error->property("text").toString(),
                 QStringLiteral("Exception: Mot de passe incorrect"));
    QVERIFY(!shownTexts(root).contains(QStringLiteral("Champ requis")));
    QVERIFY(root.find(QStringLiteral("submitButton"))->isEnabled());
    // The password is forgotten once its request is over; the name stays.
    QCOMPARE(fieldText(root, QStringLiteral("passwordField")), QString());
    // Trimming applies to the value sent, not to the field, which keeps its spaces.
    QCOMPARE(fieldText(root, QStringLiteral("usernameField")), QStringLiteral("  awa  "));

    // The show/hide button changes only the hiding.
    type(root, QStringLiteral("passwordField"), QStringLiteral("abc"));
    QQuickItem *input = root.find(QStringLiteral("passwordFieldInput"));
    QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
    click(root.find(QStringLiteral("passwordFieldToggle")));
    QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
    QCOMPARE(fieldText(root, QStringLiteral("passwordField")), QStringLiteral("abc"));

    // The same error follows the user to the registration screen.
    click(root.find(QStringLiteral("registerButton")));
    settle(root);
    QTRY_COMPARE(test.context().router()->currentPath(), QStringLiteral("/register"));
    // The message is found on a screen that has sent nothing itself: it belongs to the session,
    // which both screens show.
    QTRY_VERIFY(shownTexts(root).contains(QStringLiteral("Exception: Mot de passe incorrect")));
}

void TestAccountScreens::registrationChecksThenWaitsWithButtonDisabled()
{
    RecordingServer server;
    // The new account's id comes as a JSON string, and the session must hold it as the number 43.
    server.answer(QStringLiteral("newAccount"), R"({"message":"43"})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    RootWindow root(test.context());
    openScreen(root, test.context(), QStringLiteral("/register"));
    QVERIFY(root.waitFor(QStringLiteral("usernameField")));

    click(root.find(QStringLiteral("submitButton")));
    QCOMPARE(shownTexts(root).count(QStringLiteral("Champ requis")), 4);

    // Each value sits at the edge of a rule: three spaces count as filled in, "awa.sn" lacks the
    // "@", and "12345" is one character short. No "Champ requis" may remain, only the two other
    // messages.
    type(root, QStringLiteral("usernameField"), QStringLiteral("   "));
    type(root, QStringLiteral("emailField"), QStringLiteral("awa.sn"));
    type(root, QStringLiteral("contactField"), QStringLiteral("77"));
    type(root, QStringLiteral("passwordField"), QStringLiteral("12345"));
    click(root.find(QStringLiteral("submitButton")));
    QStringList texts = shownTexts(root);
    QCOMPARE(texts.count(QStringLiteral("Champ requis")), 0);
    QVERIFY(texts.contains(QStringLiteral("Email invalide")));
    QVERIFY(texts.contains(QStringLiteral("Minimum 6 caractères")));
    QVERIFY(server.requestsTo(QStringLiteral("newAccount")).isEmpty());

    // "@" alone is an e-mail, six characters a password.
    type(root, QStringLiteral("emailField"), QStringLiteral("@"), true);
    // Both corrections replace the old text; added to "12345", the new password would no longer
    // test the six-character minimum.
    type(root, QStringLiteral("passwordField"), QStringLiteral("123456"), true);
    // Held before the click, so that the answer cannot arrive and close the screen before its
    // waiting state has been checked.
    server.hold(QStringLiteral("newAccount"));
    click(root.find(QStringLiteral("submitButton")));

    QQuickItem *button = root.find(QStringLiteral("submitButton"));
    QTRY_VERIFY(!button->isEnabled());
    QVERIFY(root.find(QStringLiteral("submitButtonProgress")));
    QVERIFY(!shownTexts(root).contains(QStringLiteral("Créer mon compte")));
    // One held request means that it has reached the server, so its fields can be read below even
    // though no answer has gone out.
    QTRY_COMPARE(server.heldCount(), 1);
    // The three spaces passed the check for a filled field but are trimmed on sending, which
    // leaves an empty name. QCOMPARE treats a null and an empty QString as equal.
    QCOMPARE(server.requestsTo(QStringLiteral("newAccount"))[0].field(QStringLiteral("username")),
             QString());
    // Enter in a field while the request runs starts no second one: the session is not even
    // touched (a new attempt would set its loading flag again at once).
    click(root.find(QStringLiteral("passwordFieldInput")));
    // The spy is created after the click, so it counts only what Enter causes.
    QSignalSpy sessionChanges(test.context().auth(), &AuthNotifier::stateChanged);
    QTest::keyClick(root.window(), Qt::Key_Return);
    QCOMPARE(sessionChanges.count(), 0);

    server.release();
    // Success closes the registration screen: a depth of 0 means that nothing is left above the
    // frame.
    QTRY_COMPARE(test.context().router()->depth(), 0);
    QVERIFY(test.context().router()->frameShown());
    // Counted again after the release, in case Enter had queued a second request behind the held
    // one.
    QCOMPARE(server.requestsTo(QStringLiteral("newAccount")).size(), 1);
    const AuthState &state = test.context().auth()->state();
    QCOMPARE(state.userId(), std::optional<qint64>(43));

    // A new account has no profile yet: "?" and no information cards.
    openScreen(root, test.context(), QStringLiteral("/profile"));
    QQuickItem *initial = root.waitFor(QStringLiteral("avatarInitial"));
    QVERIFY(initial);
    QCOMPARE(initial->property("text").toString(), QStringLiteral("?"));
    QVERIFY(!root.find(QStringLiteral("infoCards")));
    QVERIFY(shownTexts(root).contains(QStringLiteral("Mon Profil")));
}

void TestAccountScreens::passwordResetShowsItsOwnOutcome()
{
    RecordingServer server;
    server.answer(QStringLiteral("getForgotPassword"), R"({"error":"Aucun compte"})");
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    RootWindow root(test.context());
    openScreen(root, test.context(), QStringLiteral("/forgot-password"));

    type(root, QStringLiteral("usernameField"), QStringLiteral(" awa "));
    type(root, QStringLiteral("emailField"), QStringLiteral("awa"));
    QTest::keyClick(root.window(), Qt::Key_Return);
    QVERIFY(shownTexts(root).contains(QStringLiteral("Email invalide")));

    type(root, QStringLiteral("emailField"), QStringLiteral("@x.sn"));
    QTest::keyClick(root.window(), Qt::Key_Return);
    QQuickItem *error = root.waitFor(QStringLiteral("resetError"));
    QVERIFY(error);
    QCOMPARE(error->property("text").toString(), QStringLiteral("Exception: Aucun compte"));
    // The whole body is compared, which covers field order, the trimmed name and "@" encoded as
    // %40. Being the first request recorded, it also shows that the refused address was never
    // sent.
    QCOMPARE(server.requestsTo(QStringLiteral("getForgotPassword"))[0].body,
             QByteArray("username=awa&email=awa%40x.sn"));

    // The answer changes while the screen stays open, so the same fields, sent again, now succeed.
    // The success message must then take the error's place.
    server.answer(QStringLiteral("getForgotPassword"), R"({"message":"ok"})");
    click(root.find(QStringLiteral("submitButton")));
    QQuickItem *success = root.waitFor(QStringLiteral("resetSuccess"));
    QVERIFY(success);
    QCOMPARE(success->property("text").toString(),
             QStringLiteral("Un email de réinitialisation a été envoyé."));
    QVERIFY(!root.find(QStringLiteral("resetError")));
    // The screen stays, fields filled.
    QCOMPARE(fieldText(root, QStringLiteral("emailField")), QStringLiteral("awa@x.sn"));
    QCOMPARE(test.context().router()->currentPath(), QStringLiteral("/forgot-password"));
}

void TestAccountScreens::plusMenuAndProfileFollowSessionWithTheirOwnSignOutTexts()
{
    RecordingServer server;
    // Here the id is a JSON number, whereas the registration test receives it as a string.
    server.answer(QStringLiteral("connectUser"), R"({"message":42})");
    server.answer(QStringLiteral("getAccountData"), accountAnswer);
    TestContext test({.apiBaseUrl = server.apiBaseUrl()});
    AppContext &context = test.context();
    RootWindow root(context);
    // The menu is a page of the frame, reached with go(); openScreen() is for screens placed above
    // the frame.
    context.router()->go(QStringLiteral("/plus"));
    QVERIFY(root.waitFor(QStringLiteral("signInCard")));

    QStringList texts = shownTexts(root);
    // The literals hold accented letters, hence fromUtf8(). Passing `expected` as the message
    // names the missing text when a check fails.
    for (const char *expected :
         {"Connectez-vous pour accéder à votre compte", "Se connecter", "Créer un compte",
          "Contenu", "Événements & Cinéma", "Notifications", "Information", "À propos de ZELVANO",
          "Conditions d'utilisation"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    for (const char *absent : {"Mon compte", "Mon profil", "Se déconnecter"})
        QVERIFY2(!texts.contains(QString::fromUtf8(absent)), absent);
    // The dot marks the notifications row, and that row only.
    const auto dots
        = TestSupport::findAll(root.window()->contentItem(), QStringLiteral("badgeDot"));
    QCOMPARE(dots.size(), 1);
    // Together with the count of one, the ancestor check ties the dot to its row.
    QVERIFY(root.find(QStringLiteral("menu/notifications"))->isAncestorOf(dots[0]));

    // Signing in while the menu shows turns it into its other form.
    QVERIFY(awaitTask(context.auth()->login(QStringLiteral("awa"), QStringLiteral("secret"))));
    // The card's disappearance marks the switch to the signed-in form; texts read earlier could
    // still be those of the old one.
    QTRY_VERIFY(!root.find(QStringLiteral("signInCard")));
    texts = shownTexts(root);
    for (const char *expected : {"Mon compte", "Mon profil", "Mon abonnement", "Mes tickets",
                                 "Mes téléchargements", "Contenu", "Information", "Se déconnecter"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

    click(root.find(QStringLiteral("logoutButton")));
    QVERIFY(root.waitFor(QStringLiteral("dialogCancel")));
    // The menu and the profile ask in different words: only the profile's question has "vraiment".
    // The list is searched for whole texts, so neither question can pass for the other.
    QTRY_VERIFY(shownTexts(root).contains(QStringLiteral("Voulez-vous vous déconnecter ?")));
    click(root.find(QStringLiteral("dialogCancel")));
    waitDialogsClosed(root);
    // Cancelling must keep the session, which the profile steps below also need.
    QVERIFY(context.auth()->state().isConnected());

    click(root.find(QStringLiteral("menu/profile")));
    settle(root);
    QQuickItem *initial = root.waitFor(QStringLiteral("avatarInitial"));
    QVERIFY(initial);
    // The initial is the first letter of "awa" in upper case.
    QCOMPARE(initial->property("text").toString(), QStringLiteral("A"));
    texts = shownTexts(root);
    for (const char *expected : {"Mon Profil", "awa", "awa@zelvano.sn", "Nom d'utilisateur",
                                 "Email", "Contact", "77 000 00 00", "Supprimer mon compte"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

    click(root.find(QStringLiteral("logoutAction")));
    QVERIFY(root.waitFor(QStringLiteral("dialogConfirm")));
    QTRY_VERIFY(
        shownTexts(root).contains(QStringLiteral("Voulez-vous vraiment vous déconnecter ?")));
    QVERIFY(!shownTexts(root).contains(QStringLiteral("Voulez-vous vous déconnecter ?")));
    click(root.find(QStringLiteral("dialogConfirm")));

    // Confirming leads to the sign-in screen, unlike cancelling, which left the user where they
    // were.
    QTRY_COMPARE(context.router()->currentPath(), QStringLiteral("/login"));
    QVERIFY(root.waitFor(QStringLiteral("snackbar")));
    QCOMPARE(context.snackbar()->text(), QStringLiteral("Déconnexion réussie"));
    QVERIFY(!context.auth()->state().isConnected());
    // Alone on the stack, the sign-in screen offers no way back.
    QVERIFY(root.waitFor(QStringLiteral("usernameField")));
    QVERIFY(!root.find(QStringLiteral("backButton")));
}

void TestAccountScreens::signedOutProfileLeadsToSignIn()
{
    // No server is needed: a signed-out profile has to show its invitation without any answer from
    // the service.
    TestContext test({.apiBaseUrl = TestSupport::unreachableApiBaseUrl()});
    RootWindow root(test.context());
    openScreen(root, test.context(), QStringLiteral("/profile"));

    QQuickItem *login = root.waitFor(QStringLiteral("loginButton"));
    QVERIFY(login);
    const QStringList texts = shownTexts(root);
    QVERIFY(texts.contains(QStringLiteral("Profil")));
    QVERIFY(texts.contains(QStringLiteral("Connectez-vous pour voir votre profil")));
    // Signing out and deleting the account make sense only with a session, so neither control may
    // exist here.
    QVERIFY(!root.find(QStringLiteral("logoutAction")));
    QVERIFY(!root.find(QStringLiteral("deleteAccountButton")));

    click(login);
    settle(root);
    QTRY_COMPARE(test.context().router()->currentPath(), QStringLiteral("/login"));
    // Opened above other screens, the sign-in screen can go back to them.
    QQuickItem *back = root.waitFor(QStringLiteral("backButton"));
    QVERIFY(back);
    click(back);
    // Going back uncovers the profile from which sign-in was opened, in contrast to the screen
    // reached by signing out.
    QTRY_COMPARE(test.context().router()->currentPath(), QStringLiteral("/profile"));
}

// Supplies main() and runs the private slots as tests. The class is declared in a source file, so
// its .moc has to be included after it for the meta-object code to be built.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
