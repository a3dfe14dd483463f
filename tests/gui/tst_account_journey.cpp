// A visitor's whole account journey in the application, against the local service: register,
// sign out, sign in, see the profile, delete the account.

#include "auth_notifier.h"
#include "keyboard.h"
#include "router.h"
#include "snackbar.h"
#include "test_support.h"

#include <QTest>

#include <memory>

using TestSupport::click;
using TestSupport::RootWindow;

namespace {

// Registration and both later sign-ins share these values. The refusal at the end proves the
// deletion only because the same name and password worked before it.
const QString username = QStringLiteral("aminata");
const QString email = QStringLiteral("aminata@zelvano.sn");
const QString password = QStringLiteral("baobab2026");

} // namespace

// The journey is a single test function because each step starts from the state the one before it
// left: the same window, service and account.
class TestAccountJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registerSignOutSignInDelete();

private:
    void settle();
    void fill(const QString &field, const QString &text);
    void clickWhenShown(const QString &name);
    [[nodiscard]] bool shows(const QString &text) const;
    // Presses Tab until the named control has the focus and lies inside the window.
    [[nodiscard]] bool tabTo(const QString &name);

    // Owns the window that m_root points into, so m_root is valid only while this object lives.
    std::unique_ptr<TestSupport::LocalServiceWindow> m_app;
    RootWindow *m_root = nullptr;
};

void TestAccountJourney::initTestCase()
{
    m_app = std::make_unique<TestSupport::LocalServiceWindow>();
    // A failed start returns here, before root() is asked for, and Qt Test then skips the journey.
    QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    m_root = &m_app->root();
}

void TestAccountJourney::settle()
{
    // Waits for the root stack to stop being busy, so that the next click or key does not arrive
    // in the middle of a page change.
    QQuickItem *stack = m_root->find(QStringLiteral("rootStack"));
    QVERIFY(stack);
    QTRY_VERIFY(!stack->property("busy").toBool());
}

void TestAccountJourney::fill(const QString &field, const QString &text)
{
    // The field's name plus "Input" gives the item to type into: "emailField" leads to
    // "emailFieldInput".
    QQuickItem *input = m_root->waitFor(field + QStringLiteral("Input"));
    QVERIFY2(input, qPrintable(field));
    click(input);
    // Keys are sent to the window, not to the item, so typing before the focus has moved would put
    // the text elsewhere.
    QTRY_VERIFY(input->hasActiveFocus());
    TestSupport::typeText(m_root->window(), text);
}

void TestAccountJourney::clickWhenShown(const QString &name)
{
    QQuickItem *item = m_root->waitFor(name);
    QVERIFY2(item, qPrintable(name));
    click(item);
    settle();
}

// Reads the window once without waiting; where the text may still be on its way, the caller wraps
// this in QTRY_VERIFY.
bool TestAccountJourney::shows(const QString &text) const
{
    return TestSupport::visibleTexts(m_root->window()->contentItem()).contains(text);
}

bool TestAccountJourney::tabTo(const QString &name)
{
    // The cap ends the search when the control cannot be reached. Focus is looked at before each
    // press, so a control that already has it needs none.
    for (int presses = 0; presses < 40; ++presses) {
        QQuickItem *focused = m_root->window()->activeFocusItem();
        if (focused && focused->objectName() == name) {
            // In scene coordinates the window starts at (0, 0). The control must fit in it whole:
            // one that has the focus but is partly cut off gives false.
            const QRectF area = focused->mapRectToScene(focused->boundingRect());
            return QRectF(QPointF(), m_root->window()->size()).contains(area);
        }
        QTest::keyClick(m_root->window(), Qt::Key_Tab);
    }
    return false;
}

void TestAccountJourney::registerSignOutSignInDelete()
{
    AppContext &context = m_app->context();
    Router &router = *context.router();

    // Registration from the "Plus" tab.
    clickWhenShown(QStringLiteral("tab_plus"));
    clickWhenShown(QStringLiteral("registerButton"));
    fill(QStringLiteral("usernameField"), username);
    fill(QStringLiteral("emailField"), email);
    fill(QStringLiteral("contactField"), QStringLiteral("+221 77 123 45 67"));
    fill(QStringLiteral("passwordField"), password);
    // The password field still has the focus from fill(), so Return submits the form from there.
    QTest::keyClick(m_root->window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(context.auth()->state().isConnected(), 60000);
    QTRY_COMPARE(router.depth(), 0);
    // Kept to compare after the next sign-in; zero would mean that no user is known.
    const qint64 userId = context.auth()->state().userIdOrZero();
    QVERIFY(userId > 0);

    // Sign-out from the menu.
    clickWhenShown(QStringLiteral("tab_plus"));
    QTRY_VERIFY(shows(QStringLiteral("Se déconnecter")));
    clickWhenShown(QStringLiteral("logoutButton"));
    clickWhenShown(QStringLiteral("dialogConfirm"));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/login"));
    QCOMPARE(context.snackbar()->text(), QStringLiteral("Déconnexion réussie"));
    QVERIFY(!context.auth()->state().isConnected());
    // The path can change before the stack has finished, and fill() does not settle by itself as
    // clickWhenShown() does.
    settle();

    // Sign-in on the screen the sign-out led to.
    fill(QStringLiteral("usernameField"), username);
    fill(QStringLiteral("passwordField"), password);
    QTest::keyClick(m_root->window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(router.frameShown(), 60000);
    // The same id shows that the sign-in found the registered account again.
    QCOMPARE(context.auth()->state().userIdOrZero(), userId);

    // The profile, loaded from the service.
    clickWhenShown(QStringLiteral("tab_plus"));
    clickWhenShown(QStringLiteral("menu/profile"));
    // The e-mail is waited for because the profile has to load; once it shows, the initial and the
    // phone number are checked without waiting.
    QTRY_VERIFY(shows(email));
    QCOMPARE(m_root->find(QStringLiteral("avatarInitial"))->property("text").toString(),
             QStringLiteral("A"));
    QVERIFY(shows(QStringLiteral("+221 77 123 45 67")));

    // Deletion, with the keyboard: the button lies below the fold until Tab reaches it.
    QVERIFY(tabTo(QStringLiteral("deleteAccountButton")));
    // Return goes to the button that tabTo() left focused, so no click is involved in opening the
    // dialog.
    QTest::keyClick(m_root->window(), Qt::Key_Return);
    QTRY_VERIFY(shows(QStringLiteral("Supprimer le compte")));
    clickWhenShown(QStringLiteral("dialogConfirm"));
    QTRY_COMPARE_WITH_TIMEOUT(router.currentPath(), QStringLiteral("/login"), 60000);
    QVERIFY(!context.auth()->state().isConnected());
    // Deleting the account must also leave no key behind in the local preferences.
    QVERIFY(context.preferences().keys().isEmpty());
    settle();

    // The account is gone from the service: the same sign-in now fails on screen.
    fill(QStringLiteral("usernameField"), username);
    fill(QStringLiteral("passwordField"), password);
    QTest::keyClick(m_root->window(), Qt::Key_Return);
    // The error is awaited first: the state is already disconnected before the service answers, so
    // the next check alone would pass too early.
    QTRY_VERIFY_WITH_TIMEOUT(context.auth()->state().hasError(), 60000);
    QVERIFY(!context.auth()->state().isConnected());
    QVERIFY(shows(context.auth()->state().errorOrEmpty()));
}

ZELVANO_TEST_MAIN(TestAccountJourney)
#include "tst_account_journey.moc"
