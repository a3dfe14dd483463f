// The events, tickets and notifications screens over a test server: their states, an event's page
// and the sign-in gate of its purchase, the tickets following the events list, and the order and
// lines of the notifications.

#include "async_provider.h"
#include "auth_notifier.h"
#include "await_task.h"
#include "fake_fetch.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using TestSupport::click;
using TestSupport::RecordingServer;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

const QString events = QStringLiteral("getAllEvenement");
const QString tickets = QStringLiteral("getTicketByCompte");
const QString notifications = QStringLiteral("getAllNotification");

// One event still to come (a trailer, a price with a half, no places left) and one past.
const QByteArray eventsAnswer = R"({"message": [
    {"id": 4, "date": "2999-06-14 20:00:00", "lieu": "Salle A", "title": "Avant-première",
     "content": "Débat", "price": 4999.5, "total": 0, "image": "a.jpg", "annonce": "a.mp4"},
    {"id": 5, "date": "2001-06-14 20:00:00", "lieu": "Salle B", "title": "Ciné-club",
     "content": "", "price": "2000", "total": 40, "image": "", "annonce": ""}]})";

} // namespace

class TestEventsScreens : public QObject
{
    Q_OBJECT

private:
    RecordingServer m_server;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<RootWindow> m_root;

    Router &router() { return *m_test->context().router(); }
    [[nodiscard]] bool shows(const QString &text) const
    {
        return TestSupport::visibleTexts(m_root->window()->contentItem()).contains(text);
    }
    void signIn()
    {
        QVERIFY(TestSupport::awaitTask(
            m_test->context().auth()->login(QStringLiteral("awa"), QStringLiteral("secret"))));
    }

private Q_SLOTS:
    void init()
    {
        m_server.answer(events, eventsAnswer);
        m_server.answer(QStringLiteral("connectUser"), R"({"message": 7})");
        m_server.answer(QStringLiteral("getAccountData"), R"([{"username": "awa"}])");
        m_test = std::make_unique<TestContext>(
            AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
        m_root = std::make_unique<RootWindow>(m_test->context());
        router().go(QStringLiteral("/home"));
    }

    void cleanup()
    {
        for (const QString &endpoint : {events, tickets, notifications})
            m_server.release(endpoint);
        m_root.reset();
        m_test.reset();
    }

    void eventsListAndAnEventsPage()
    {
        m_server.hold(events);
        router().open(QStringLiteral("/events"));
        QVERIFY(m_root->waitFor(QStringLiteral("listLoading")));
        m_server.release(events);
        QTRY_COMPARE(
            TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("eventCard"))
                .size(),
            2);
        QVERIFY(shows(QStringLiteral("5000 FCFA / ticket")));
        QVERIFY(shows(QStringLiteral("2000 FCFA / ticket")));
        QVERIFY(shows(QStringLiteral("0 place(s)")));

        // The page of the event with a trailer; the price whole, the places never checked.
        QSignalSpy pushed(&router(), &Router::pushed);
        click(TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("eventCard"))
                  .constFirst());
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/event/4"));
        QVERIFY(m_root->waitFor(QStringLiteral("trailerButton")));
        QVERIFY(shows(QStringLiteral("0 place(s) disponible(s)")));
        QVERIFY(shows(QStringLiteral("5000 FCFA")));

        // Signed out, buying asks to sign in; signed in, it opens the payment page with the
        // price unrounded.
        QQuickItem *buy = m_root->waitFor(QStringLiteral("buyTicketButton"));
        QVERIFY(buy && buy->isEnabled());
        click(buy);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/login"));
        router().back();
        signIn();
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/event/4"));
        pushed.clear();
        click(m_root->waitFor(QStringLiteral("buyTicketButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/payment"));
        QCOMPARE(pushed.size(), 1);
        const QVariantMap payment
            = pushed.constFirst().constFirst().value<RouteEntry>().data.toMap();
        QCOMPARE(payment,
                 (QVariantMap {{"type", "ticket"},
                               {"eventId", 4},
                               {"amount", 4999.5},
                               {"title", QStringLiteral("Avant-première")}}));

        // The event without a trailer shows no trailer button.
        router().back();
        router().back();
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/events"));
        QMetaObject::invokeMethod(m_root->find(QStringLiteral("eventsList")), "opened",
                                  Q_ARG(int, 1));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/event/5"));
        QVERIFY(m_root->waitFor(QStringLiteral("buyTicketButton")));
        QVERIFY(!m_root->find(QStringLiteral("trailerButton")));
    }

    // The events and notifications lists offer "Réessayer" on their error panel: the panel stays
    // while the new answer is awaited, then gives way to the list or stays on a new failure.
    void afterRetryTheErrorPanelStaysUntilTheAnswer()
    {
        TestSupport::FakeFetch fake;
        AsyncProvider provider(fake.fetch());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Zelvano
            Window {
                required property AsyncProvider provider
                width: 1280
                height: 800
                visible: true
                color: AppTheme.background
                ListStates {
                    anchors.fill: parent
                    loading: provider.loading
                    failed: provider.hasError
                    retry: () => provider.invalidate()
                    Text { objectName: "list"; text: provider.value ?? ""; color: "white" }
                }
            })",
                          QUrl());
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("provider"), QVariant::fromValue(&provider)}}));
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *content = window->contentItem();
        const auto shown = [content](const char *name) {
            return !TestSupport::findAll(content, QString::fromLatin1(name)).isEmpty();
        };

        provider.watch();
        QVERIFY(shown("listLoading") && !shown("listError"));
        fake.answer(0, Failure {QStringLiteral("hors ligne")});
        QVERIFY(shown("listError") && !shown("listLoading"));

        // Held: the panel stays, no spinner takes its place; a new failure keeps it.
        TestSupport::click(TestSupport::findAll(content, QStringLiteral("retryButton")).value(0));
        QCOMPARE(fake.count(), 2);
        QVERIFY(provider.loading());
        TestSupport::saveShot(window, QStringLiteral("retry-held.png"));
        QVERIFY(shown("listError") && !shown("listLoading") && !shown("list"));
        fake.answer(1, Failure {QStringLiteral("hors ligne")});
        QVERIFY(shown("listError") && !shown("listLoading"));

        // Then the list replaces it as soon as it arrives.
        TestSupport::click(TestSupport::findAll(content, QStringLiteral("retryButton")).value(0));
        QCOMPARE(fake.count(), 3);
        QVERIFY(shown("listError"));
        fake.answer(2, QVariant(QStringLiteral("Avant-première")));
        QVERIFY(shown("list") && !shown("listError") && !shown("listLoading"));

        // The panel was held for that retry only: a fetch asked for elsewhere shows the spinner.
        provider.invalidate();
        fake.answer(3, Failure {QStringLiteral("hors ligne")});
        provider.invalidate();
        QVERIFY(shown("listLoading") && !shown("listError"));
    }

    void anEmptyOrUnreadableEventsAnswerShowsTheEmptyText()
    {
        m_server.answer(events, R"([{"id": 4}])");
        router().open(QStringLiteral("/events"));
        QTRY_VERIFY(shows(QStringLiteral("Aucun événement disponible")));
    }

    void ticketsFollowTheSessionAndTheEventsList()
    {
        router().open(QStringLiteral("/my-tickets"));
        QTRY_VERIFY(shows(QStringLiteral("Connectez-vous pour voir vos tickets")));

        // The tickets arrive before the events: cards name the event's number until then.
        m_server.answer(tickets, R"({"message": [{"id": 31, "id_event": 4, "numero": 1204},
                                                       {"id": 32, "id_event": 9, "numero": 1205},
                                                       {"id": 33, "id_event": 5, "numero": 1206}]})");
        m_server.hold(events);
        signIn();
        QTRY_COMPARE(
            TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("ticketCard"))
                .size(),
            3);
        QVERIFY(shows(QStringLiteral("Événement #4")));
        QVERIFY(std::any_of(
            m_server.requests().cbegin(), m_server.requests().cend(),
            [](const auto &request) { return request.query.toString() == u"id_compte=7"_qs; }));
        m_server.release(events);
        QTRY_VERIFY(shows(QStringLiteral("Événement: Avant-première")));
        QVERIFY(shows(QStringLiteral("Événement #9")));
        QVERIFY(shows(QStringLiteral("Numéro : 1204")));

        // Each sheet tells its status, over the page dimmed by the theme's dark scrim: the corner
        // above the sheet never turns lighter, as it did under the style's light overlay (the
        // software renderer of these tests may draw the scrim without darkening that pixel).
        QQuickWindow *window = m_root->window();
        const QPoint corner(window->width() - 4, 4);
        const int pageGrey = qGray(window->grabWindow().pixel(corner));
        const QList<std::pair<int, QString>> statuses
            = {{0, "Statut : Valide"}, {1, "Statut : Inconnu"}, {2, "Statut : Expiré"}};
        QQuickItem *list = m_root->find(QStringLiteral("ticketsList"));
        for (const auto &[index, status] : statuses) {
            QMetaObject::invokeMethod(list, "opened", Q_ARG(int, index));
            QQuickItem *text = m_root->waitFor(QStringLiteral("statusText"));
            QVERIFY(text);
            QCOMPARE(text->property("text").toString(), status);
            auto *sheet = window->findChild<QObject *>(QStringLiteral("ticketSheet"));
            QVERIFY(sheet);
            QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
            const int dimmed = qGray(window->grabWindow().pixel(corner));
            QVERIFY2(dimmed <= pageGrey,
                     qPrintable(QStringLiteral("%1 then %2").arg(pageGrey).arg(dimmed)));
            if (index == 0)
                TestSupport::saveShot(window, QStringLiteral("ticket-sheet.png"));
            QTest::keyClick(m_root->window(), Qt::Key_Escape);
            QTRY_VERIFY(!m_root->find(QStringLiteral("statusText")));
        }

        // A pull fetches the tickets again, not the events.
        const int ticketRequests = m_server.requestCount(tickets);
        const int eventRequests = m_server.requestCount(events);
        QMetaObject::invokeMethod(m_root->find(QStringLiteral("ticketsPull")), "refresh");
        QTRY_COMPARE(m_server.requestCount(tickets), ticketRequests + 1);
        QCOMPARE(m_server.requestCount(events), eventRequests);

        // Signed out, the page says so at once.
        QVERIFY(TestSupport::awaitTask(m_test->context().auth()->logout()).ok());
        QTRY_VERIFY(shows(QStringLiteral("Connectez-vous pour voir vos tickets")));
        QVERIFY(TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("ticketCard"))
                    .isEmpty());
    }

    void noTicketsShowsTheIconAndText()
    {
        m_server.answer(tickets, R"({"message": "Aucun ticket pour ce compte"})");
        signIn();
        router().open(QStringLiteral("/my-tickets"));
        QTRY_VERIFY(shows(QStringLiteral("Aucun ticket acheté")));
        QVERIFY(m_root->find(QStringLiteral("emptyIcon")));
    }

    void notificationsInTheServicesOrder()
    {
        m_server.answer(notifications, R"({"message": [
            {"id": 2, "title": "Offre", "date": "2025-01-02", "content": "PREMIUM"},
            {"id": 9, "title": "Maintenance", "date": null, "content": "Dimanche"},
            {"id": 1, "title": "Bienvenue", "date": "2025-03-01", "content": "Bonjour"}]})");
        router().open(QStringLiteral("/notifications"));
        QTRY_COMPARE(TestSupport::findAll(m_root->window()->contentItem(),
                                          QStringLiteral("notificationTile"))
                         .size(),
                     3);
        QStringList titles;
        QStringList dates;
        for (QQuickItem *tile : TestSupport::findAll(m_root->window()->contentItem(),
                                                     QStringLiteral("notificationTile"))) {
            titles.append(tile->property("modelData").value<NotificationItem>().title);
            const auto date = TestSupport::findAll(tile, QStringLiteral("notificationDate"));
            dates.append(date.isEmpty() ? QStringLiteral("-")
                                        : date.constFirst()->property("text").toString());
        }
        QCOMPARE(titles, (QStringList {"Offre", "Maintenance", "Bienvenue"}));
        QCOMPARE(dates, (QStringList {"2025-01-02", "-", "2025-03-01"}));
        QCOMPARE(m_server.requests().constLast().query.toString(), QString());

        // The same list signed in, from the cache; a retry after an empty answer fetches again.
        signIn();
        QCOMPARE(m_server.requestCount(notifications), 1);
        m_server.answer(notifications, R"({"message": []})");
        QMetaObject::invokeMethod(m_root->find(QStringLiteral("notificationsPull")), "refresh");
        QTRY_VERIFY(shows(QStringLiteral("Aucune notification")));
    }
};

ZELVANO_TEST_MAIN(TestEventsScreens)
#include "tst_events_screens.moc"
