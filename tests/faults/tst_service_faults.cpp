// Every list screen against the local service playing the faults a real network plays: a dropped
// connection, an answer that never comes, a proxy's HTML 502 page, a JSON 500, a 10 s delay. Each
// screen shows its loading, error or empty state, nothing is lost (the session, a saved position),
// and once the fault is lifted the screen comes back by its own retry, its pull, or by opening it
// again.

#include "app_context.h"
#include "auth_notifier.h"
#include "await_task.h"
#include "prefs_service.h"
#include "router.h"
#include "test_support.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

using TestSupport::LocalServiceWindow;
using zelvano::Fault;

namespace {

struct Screen
{
    QString route;
    // The call its list comes from.
    QString endpoint;
    bool signedIn = false;
};

const QList<Screen> screens = {
    {"/home", "getAllMovies"},
    {"/events", "getAllEvenement"},
    {"/notifications", "getAllNotification"},
    {"/free", "getFreeMovies"},
    {"/rental-catalog", "getMoviesForRental"},
    {"/rental", "getRentedMoviesByUser", true},
    {"/streaming", "getMoviesForSubscription"},
    {"/my-tickets", "getTicketByCompte", true},
    {"/subscription", "getSubscriptionsWithPaymentsByUser", true},
};

const QList<std::pair<QString, Fault::Kind>> faults = {
    {"drop", Fault::Kind::Drop},       {"stall", Fault::Kind::Stall},
    {"html502", Fault::Kind::Html502}, {"json500", Fault::Kind::Json500},
    {"slow", Fault::Kind::Slow},
};

// Every visible item under `item` made from a QML type of that name.
void collectOfType(QQuickItem *item, const char *type, QList<QQuickItem *> &found)
{
    if (!item || !item->isVisible())
        return;
    if (QByteArray(item->metaObject()->className()).startsWith(type))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectOfType(child, type, found);
}

} // namespace

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(zelvano::Fault::Kind)

class TestServiceFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { m_window.reset(); }
    void screensBearFaultsAndRecover_data();
    void screensBearFaultsAndRecover();

private:
    [[nodiscard]] bool shown(const QString &name) const
    {
        return !TestSupport::findAll(m_window->root().window()->contentItem(), name).isEmpty();
    }
    // The lists' panels, and those of the screens that name theirs (home, subscription history,
    // rented films).
    [[nodiscard]] bool shownAny(const QStringList &names) const
    {
        return std::any_of(names.cbegin(), names.cend(),
                           [this](const QString &n) { return shown(n); });
    }
    [[nodiscard]] bool loading() const
    {
        return shownAny({"listLoading", "homeLoading", "historyLoading"});
    }
    [[nodiscard]] bool failed() const
    {
        return shownAny({"listError", "homeError", "historyError"});
    }
    [[nodiscard]] bool empty() const
    {
        return shownAny({"emptyText", "rentalsEmpty", "historyEmpty"});
    }
    // Fetches again the way the screen offers: its retry button, its pull, or the home screen's
    // pull and the screen opened anew.
    void recover(const QString &route);
    // Pulls every list on screen; false when none can be pulled.
    bool pullEverything();

    std::unique_ptr<LocalServiceWindow> m_window;
};

void TestServiceFaults::screensBearFaultsAndRecover_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<Fault::Kind>("fault");
    for (const Screen &screen : screens) {
        for (const auto &[name, kind] : faults)
            QTest::addRow("%s %s", qPrintable(screen.route), qPrintable(name)) << screen << kind;
    }
}

bool TestServiceFaults::pullEverything()
{
    QList<QQuickItem *> pulls;
    collectOfType(m_window->root().window()->contentItem(), "PullToRefresh", pulls);
    for (QQuickItem *pull : pulls)
        QMetaObject::invokeMethod(pull, "refresh");
    return !pulls.isEmpty();
}

void TestServiceFaults::recover(const QString &route)
{
    if (QQuickItem *retry = m_window->root().find("retryButton")) {
        TestSupport::click(retry);
        return;
    }
    if (pullEverything())
        return;
    Router &router = *m_window->context().router();
    router.go("/home");
    QVERIFY(m_window->root().waitFor("homeScreen"));
    pullEverything();
    router.open(route);
}

void TestServiceFaults::screensBearFaultsAndRecover()
{
    QFETCH(Screen, screen);
    QFETCH(Fault::Kind, fault);
    m_window = std::make_unique<LocalServiceWindow>(
        QList {Fault {screen.endpoint, fault, fault == Fault::Kind::Slow ? 10000 : 0}});
    QVERIFY2(m_window->startError().isEmpty(), qPrintable(m_window->startError()));
    AppContext &app = m_window->context();
    zelvano::LocalService &service = m_window->service();
    QVERIFY(app.prefs().savePlaybackPosition(3, 61000).ok());
    if (screen.signedIn)
        QVERIFY(TestSupport::awaitTask(app.auth()->login("demo", "demo123")));
    if (screen.route != "/home")
        app.router()->open(screen.route);

    switch (fault) {
    case Fault::Kind::Slow:
        // Loading while the answer is on its way, then the list.
        QTRY_VERIFY(loading());
        QTest::qWait(1000);
        QVERIFY(loading() && !failed());
        QTRY_VERIFY_WITH_TIMEOUT(!loading() && !failed() && !empty(), 15000);
        break;
    case Fault::Kind::Stall:
        // Still loading while nothing comes; when the fault is lifted the held connection
        // closes, and the screen settles (the network layer may ask once more and get the list).
        QTRY_VERIFY(loading());
        QTest::qWait(1500);
        QVERIFY(loading() && !failed());
        service.setFaults({});
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), 10000);
        break;
    default:
        QTRY_VERIFY_WITH_TIMEOUT(!loading() && (failed() || empty()), 10000);
        break;
    }

    service.setFaults({});
    if (fault != Fault::Kind::Slow)
        recover(screen.route);
    QTRY_VERIFY_WITH_TIMEOUT(!loading() && !failed() && !empty(), 10000);
    // Nothing stored is lost to a fault.
    QCOMPARE(app.auth()->state().isConnected(), screen.signedIn);
    QCOMPARE(app.prefs().getPlaybackPosition(3).value(), 61000);
}

QTEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
