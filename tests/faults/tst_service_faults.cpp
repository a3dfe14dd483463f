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

// Generous: it holds with the machine at a quarter of its speed; a state reached early ends the
// wait.
constexpr int timeout = 60000;

// What a screen shows once a fault has played out.
enum class Shown { Loading, Error, Empty, List };

// How a failed comparison names a state.
char *toString(Shown shown)
{
    static const char *const names[] = {"loading", "error panel", "empty list", "list"};
    return qstrdup(names[int(shown)]);
}

struct Screen
{
    QString route;
    // The call its list comes from.
    QString endpoint;
    // What it shows when that call breaks: the catalogue's failure is the home screen's error
    // panel; every other list reads a failed request as an empty one. (The rentals list shows the
    // account's offline copies in its place, and there are none here: tst_catalogue_screens
    // shows them.)
    Shown broken = Shown::Empty;
    bool signedIn = false;
};

const QList<Screen> screens = {
    {"/home", "getAllMovies", Shown::Error},
    {"/events", "getAllEvenement"},
    {"/notifications", "getAllNotification"},
    {"/free", "getFreeMovies"},
    {"/rental-catalog", "getMoviesForRental"},
    {"/rental", "getRentedMoviesByUser", Shown::Empty, true},
    {"/streaming", "getMoviesForSubscription"},
    {"/my-tickets", "getTicketByCompte", Shown::Empty, true},
    {"/subscription", "getSubscriptionsWithPaymentsByUser", Shown::Empty, true},
};

const QList<std::pair<QString, Fault::Kind>> faults = {
    {"drop", Fault::Kind::Drop},       {"stall", Fault::Kind::Stall},
    {"html502", Fault::Kind::Html502}, {"json500", Fault::Kind::Json500},
    {"slow", Fault::Kind::Slow},
};

// What the screen shows while a stall lasts, and after the other faults: a broken answer shows
// what the screen shows for one, never the list; a slow answer is the list in the end.
Shown shownUnder(Fault::Kind fault, const Screen &screen)
{
    switch (fault) {
    case Fault::Kind::Stall:
        return Shown::Loading;
    case Fault::Kind::Slow:
        return Shown::List;
    case Fault::Kind::Drop:
    case Fault::Kind::Html502:
    case Fault::Kind::Json500:
        break;
    }
    return screen.broken;
}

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
Q_DECLARE_METATYPE(Shown)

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
    [[nodiscard]] Shown state() const
    {
        if (loading())
            return Shown::Loading;
        if (failed())
            return Shown::Error;
        return empty() ? Shown::Empty : Shown::List;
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
    QTest::addColumn<Shown>("shows");
    for (const Screen &screen : screens) {
        for (const auto &[name, kind] : faults) {
            QTest::addRow("%s %s", qPrintable(screen.route), qPrintable(name))
                << screen << kind << shownUnder(kind, screen);
        }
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
    QFETCH(Shown, shows);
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
        QTRY_COMPARE_WITH_TIMEOUT(state(), shows, timeout);
        break;
    case Fault::Kind::Stall:
        // Still loading while nothing comes; when the fault is lifted the held connection
        // closes, and the screen settles (the network layer may ask once more and get the list).
        QTRY_VERIFY(loading());
        QTest::qWait(1500);
        QCOMPARE(state(), shows);
        service.setFaults({});
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), timeout);
        break;
    default:
        // Between the loading panel and the next one a frame may show neither.
        QTRY_COMPARE_WITH_TIMEOUT(state(), shows, timeout);
        break;
    }

    service.setFaults({});
    if (fault != Fault::Kind::Slow)
        recover(screen.route);
    QTRY_COMPARE_WITH_TIMEOUT(state(), Shown::List, timeout);
    // Nothing stored is lost to a fault.
    QCOMPARE(app.auth()->state().isConnected(), screen.signedIn);
    QCOMPARE(app.prefs().getPlaybackPosition(3).value(), 61000);
}

QTEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
