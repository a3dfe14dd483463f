// A viewer pays on the service's payment page inside the application, against the local service;
// each time the service's success page closes the payment page. A rental ("Location" tab, the
// film's page, "Louer", "Payer") that "Mes locations" shows after a pull; a ticket (an upcoming
// event's page, "Acheter un ticket", "Payer") that "Mes Tickets" shows, whose code scans to the
// ticket's text with the status "Valide"; a subscription taken from the refusal of a CLASSIQUE
// film, after which the film plays, then the move to PREMIUM, after which a PREMIUM film plays.

#include "api_constants.h"
#include "async_provider.h"
#include "auth_notifier.h"
#include "await_task.h"
#include "movie.h"
#include "router.h"
#include "snackbar.h"
#include "test_support.h"
#include "ticket_format.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using TestSupport::click;
using TestSupport::RootWindow;

class TestPurchaseJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rentOnThePaymentPageThenFindItInMyRentals();
    void buyATicketThenScanItsCode();
    void subscribeFromARefusedFilmThenUpgrade();

private:
    void settle();
    // "Payer" on the payment page the application shows; the application closes the page.
    void pay();
    // The first film of the catalogue that `accept` takes.
    [[nodiscard]] Movie firstFilm(const std::function<bool(const Movie &)> &accept);
    // "Lire" on the film's page: the player, or the refusal dialog.
    void play(const Movie &film);
    [[nodiscard]] bool shows(const QString &text) const
    {
        return TestSupport::visibleTexts(m_root->window()->contentItem()).contains(text);
    }
    [[nodiscard]] QStringList titles(const QString &view) const
    {
        return TestSupport::filmTitles(m_root->find(view));
    }

    std::unique_ptr<TestSupport::LocalServiceWindow> m_app;
    RootWindow *m_root = nullptr;
};

void TestPurchaseJourney::initTestCase()
{
    m_app = std::make_unique<TestSupport::LocalServiceWindow>();
    QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    m_root = &m_app->root();
    QVERIFY(TestSupport::awaitTask(m_app->context().auth()->registerAccount(
        QStringLiteral("+221 77 000 11 22"), QStringLiteral("fatou@zelvano.sn"),
        QStringLiteral("mangrove2026"), QStringLiteral("fatou"))));
}

void TestPurchaseJourney::settle()
{
    for (const QString &name : {QStringLiteral("rootStack"), QStringLiteral("frameContent")}) {
        QQuickItem *stack = m_root->find(name);
        if (stack)
            QTRY_VERIFY(!stack->property("busy").toBool());
    }
}

void TestPurchaseJourney::pay()
{
    QTRY_COMPARE(m_app->context().router()->currentPath(), QStringLiteral("/payment"));
    settle();
    QQuickItem *page = m_root->waitFor(QStringLiteral("paymentPage"));
    QVERIFY(page);
    QObject *web = page->property("view").value<QObject *>();
    QVERIFY(web);
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement — ZELVANO"),
                             60000);
    QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript",
                                      Q_ARG(QString, "document.getElementById('payer').click()")));
    QTRY_VERIFY_WITH_TIMEOUT(m_app->context().router()->currentPath() != QStringLiteral("/payment"),
                             60000);
    QCOMPARE(m_app->context().snackbar()->text(), QStringLiteral("Paiement réussi"));
    settle();
}

Movie TestPurchaseJourney::firstFilm(const std::function<bool(const Movie &)> &accept)
{
    AsyncProvider *all = m_app->context().allMoviesProvider();
    all->watch();
    if (!QTest::qWaitFor([all] { return all->hasValue(); }, TestSupport::eventTimeoutMs))
        return {};
    const QVariantList films = all->value().toList();
    for (const QVariant &value : films) {
        const auto film = value.value<Movie>();
        if (accept(film))
            return film;
    }
    return {};
}

void TestPurchaseJourney::play(const Movie &film)
{
    m_app->context().router()->openMovie(film);
    settle();
    QQuickItem *play = m_root->waitFor(QStringLiteral("playButton"), 40000);
    QVERIFY(play);
    QTRY_VERIFY(play->isEnabled());
    click(play);
}

void TestPurchaseJourney::rentOnThePaymentPageThenFindItInMyRentals()
{
    Router &router = *m_app->context().router();

    // Nothing rented yet.
    router.go(QStringLiteral("/rental"));
    settle();
    QQuickItem *empty = m_root->waitFor(QStringLiteral("rentalsEmpty"));
    QVERIFY(empty);
    QTRY_VERIFY(empty->isVisible());

    // The rental catalogue's first film, its page, "Louer".
    router.go(QStringLiteral("/rental-catalog"));
    settle();
    QTRY_VERIFY_WITH_TIMEOUT(!titles(QStringLiteral("filmsGrid")).isEmpty(), 60000);
    const QString film = titles(QStringLiteral("filmsGrid")).constFirst();
    QQuickItem *card = m_root->waitFor(QStringLiteral("posterCard"));
    QVERIFY(card);
    click(card);
    settle();
    QQuickItem *rent = m_root->waitFor(QStringLiteral("rentButton"), 40000);
    QVERIFY(rent);
    QTRY_VERIFY(rent->isVisible() && rent->isEnabled());
    click(rent);

    // The success page's address with a payment the site does not know closes nothing.
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/payment"));
    QObject *web
        = m_root->waitFor(QStringLiteral("paymentPage"))->property("view").value<QObject *>();
    QVERIFY(web);
    // The page opens once the service has answered its intent: before that the view is not
    // loading either, and the page would replace the address set below.
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement — ZELVANO"),
                             60000);
    const QUrl unknown(ApiConstants::paymentSuccessUrl()
                       + QStringLiteral("?type=newLocation&reference=INCONNUE"));
    QSignalSpy said(m_app->context().snackbar(), &Snackbar::changed);
    web->setProperty("url", unknown);
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement impossible — ZELVANO"),
                             60000);
    // The page's end of loading is when a payment would be taken as made: it says so at once and
    // leaves right after. Neither happened.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(said.size(), 0);
    QCOMPARE(router.currentPath(), QStringLiteral("/payment"));

    // Escape with the keyboard in the page goes back to the film, which rents again.
    auto *view = qobject_cast<QQuickItem *>(web);
    QVERIFY(view);
    view->forceActiveFocus();
    QTRY_VERIFY(view->isAncestorOf(m_root->window()->activeFocusItem()));
    m_root->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_root->window()));
    QTest::keyClick(m_root->window(), Qt::Key_Escape);
    QTRY_VERIFY(router.currentPath().startsWith(QStringLiteral("/movie/")));
    settle();
    click(m_root->waitFor(QStringLiteral("rentButton"), 40000));
    pay();
    if (QTest::currentTestFailed())
        return;

    // Back on the film's page; back to the tabs, "Mes locations", a pull.
    QVERIFY(router.currentPath().startsWith(QStringLiteral("/movie/")));
    router.back();
    settle();
    router.go(QStringLiteral("/rental"));
    settle();
    QObject *controller = m_root->waitFor(QStringLiteral("rentalScreen"))
                              ->property("controller")
                              .value<QObject *>();
    QVERIFY(controller);
    QMetaObject::invokeMethod(controller, "refresh");
    QTRY_COMPARE_WITH_TIMEOUT(titles(QStringLiteral("rentalsList")), QStringList {film}, 60000);
}

void TestPurchaseJourney::buyATicketThenScanItsCode()
{
    AppContext &context = m_app->context();
    Router &router = *context.router();
    const qint64 userId = context.auth()->state().userIdOrZero();

    // None bought yet.
    router.go(QStringLiteral("/home"));
    router.open(QStringLiteral("/my-tickets"));
    settle();
    QTRY_VERIFY(TestSupport::visibleTexts(m_root->window()->contentItem())
                    .contains(QStringLiteral("Aucun ticket acheté")));

    // The first event still to come with places left, its page, "Acheter un ticket".
    router.back();
    router.open(QStringLiteral("/events"));
    settle();
    QQuickItem *list = m_root->waitFor(QStringLiteral("eventsList"), 40000);
    QVERIFY(list);
    const QVariantList events = context.eventsProvider()->value().toList();
    const auto upcoming = std::find_if(events.cbegin(), events.cend(), [](const QVariant &value) {
        const auto event = value.value<EventItem>();
        return event.total > 0
            && TicketFormat::isDateValid(event.date, QDateTime::currentDateTime());
    });
    QVERIFY(upcoming != events.cend());
    const auto event = upcoming->value<EventItem>();
    QMetaObject::invokeMethod(list, "positionViewAtIndex",
                              Q_ARG(int, int(upcoming - events.cbegin())), Q_ARG(int, 1));
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = [&]() -> QQuickItem * {
        const auto cards = TestSupport::findAll(list, QStringLiteral("eventCard"));
        for (QQuickItem *item : cards) {
            if (item->property("event").value<EventItem>().id == event.id)
                return item;
        }
        return nullptr;
    }()));
    click(card);
    settle();
    QQuickItem *buy = m_root->waitFor(QStringLiteral("buyTicketButton"));
    QVERIFY(buy);
    click(buy);
    pay();
    if (QTest::currentTestFailed())
        return;

    // Back on the event's page; back to the events, then "Mes Tickets": the ticket, its event,
    // its code.
    QCOMPARE(router.currentPath(), QStringLiteral("/event/") + QString::number(event.id));
    router.back();
    router.back();
    settle();
    router.open(QStringLiteral("/my-tickets"));
    settle();
    QQuickItem *ticketCard = m_root->waitFor(QStringLiteral("ticketCard"), 40000);
    QVERIFY(ticketCard);
    const QVariantList tickets = context.myTicketsProvider()->get(userId)->value().toList();
    QCOMPARE(tickets.size(), 1);
    const auto ticket = tickets.constFirst().value<TicketItem>();
    QCOMPARE(ticket.idEvent, event.id);
    QTRY_COMPARE(m_root->find(QStringLiteral("ticketEvent"))->property("text").toString(),
                 QStringLiteral("Événement: ") + event.title);
    click(ticketCard);
    QQuickItem *code = m_root->waitFor(QStringLiteral("ticketCode"));
    QVERIFY(code);
    QTRY_COMPARE(m_root->find(QStringLiteral("statusText"))->property("text").toString(),
                 QStringLiteral("Statut : Valide"));
    // The code is read once the sheet has risen.
    QObject *sheet = m_root->window()->findChild<QObject *>(QStringLiteral("ticketSheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    const QRectF area = code->mapRectToScene(code->boundingRect());
    const QImage shown = m_root->window()->grabWindow().copy(area.toRect());
    const auto scanned = TestSupport::scanQrCode(shown.scaled(400, 400));
    QVERIFY(scanned);
    const QString payload
        = QStringLiteral("Ticket N°:%1\nDate :%2\nLieu :%3\n ID :%4\n Statut :Valide")
              .arg(ticket.numero)
              .arg(event.date, event.lieu)
              .arg(ticket.id);
    QCOMPARE(*scanned, payload.toUtf8());
}

void TestPurchaseJourney::subscribeFromARefusedFilmThenUpgrade()
{
    Router &router = *m_app->context().router();
    const auto subscriptionFilm
        = [](const Movie &film) { return !film.isFree() && !film.isRental() && film.isFilm(); };
    const Movie classic = firstFilm([&](const Movie &film) {
        return subscriptionFilm(film) && film.isClassic() && !film.isPremium();
    });
    const Movie premium
        = firstFilm([&](const Movie &film) { return subscriptionFilm(film) && film.isPremium(); });
    QVERIFY(classic.id() > 0 && premium.id() > 0);

    // Refused, the dialog's action leads to the subscription page, then to plan selection.
    router.go(QStringLiteral("/home"));
    play(classic);
    QVERIFY(m_root->waitFor(QStringLiteral("dialogConfirm"), 40000));
    QVERIFY(shows(QStringLiteral("Abonnement requis")));
    click(m_root->waitFor(QStringLiteral("dialogConfirm")));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/subscription"));
    QTRY_VERIFY(shows(QStringLiteral("Aucun abonnement actif")));
    click(m_root->waitFor(QStringLiteral("subscribeButton")));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/plan-selection"));

    // CLASSIQUE for a month, paid; back on the subscription page, which shows it.
    click(m_root->waitFor(QStringLiteral("payButton"), 40000));
    pay();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(router.currentPath(), QStringLiteral("/subscription"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("Abonnement CLASSIQUE")), 60000);

    // The film plays now.
    router.back();
    settle();
    click(m_root->waitFor(QStringLiteral("playButton")));
    QTRY_COMPARE_WITH_TIMEOUT(router.currentPath(), QStringLiteral("/player"), 60000);
    router.back();
    settle();

    // A PREMIUM film is refused with a CLASSIQUE plan; the move to PREMIUM, then it plays.
    play(premium);
    QVERIFY(m_root->waitFor(QStringLiteral("dialogConfirm"), 40000));
    QVERIFY(shows(QStringLiteral("Formule insuffisante")));
    click(m_root->waitFor(QStringLiteral("dialogConfirm")));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/subscription"));
    click(m_root->waitFor(QStringLiteral("upgradeButton"), 40000));
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/upgrade"));
    QQuickItem *payButton = m_root->waitFor(QStringLiteral("payButton"), 40000);
    QVERIFY(payButton);
    QTRY_VERIFY(payButton->isEnabled());
    click(payButton);
    pay();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(router.currentPath(), QStringLiteral("/subscription"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("Abonnement PREMIUM")), 60000);
    router.back();
    settle();
    click(m_root->waitFor(QStringLiteral("playButton")));
    QTRY_COMPARE_WITH_TIMEOUT(router.currentPath(), QStringLiteral("/player"), 60000);
}

ZELVANO_TEST_MAIN(TestPurchaseJourney)
#include "tst_purchase_journey.moc"
