// A viewer rents a film against the local service: the "Location" tab, the film's page, "Louer",
// "Payer" on the service's payment page inside the application, back, and "Mes locations" shows
// the film after a pull.

#include "auth_provider.h"
#include "await_task.h"
#include "router.h"
#include "test_support.h"

#include <QTest>

#include <memory>

using TestSupport::click;
using TestSupport::RootWindow;

// Drives one complete rental through the real window, moving by router paths and clicks and
// reading the outcome from what the screen shows. initTestCase starts the service and window once,
// and the test slot then registers an account and walks the whole path in order, each step relying
// on the screen the previous one left. Pages, films and payment arrive asynchronously, so nearly
// every step polls with a timeout before it reads or clicks.
class TestRentalJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rentOnThePaymentPageThenFindItInMyRentals();

private:
    // Waits until neither navigation stack reports busy, so that the next lookup or click does not
    // land in the middle of a transition. A stack that is not found is skipped.
    void settle();
    [[nodiscard]] QStringList titles(const QString &view) const
    {
        return TestSupport::filmTitles(m_root->find(view));
    }

    std::unique_ptr<TestSupport::LocalServiceWindow> m_app;
    // Points into the object m_app owns; null until initTestCase has run.
    RootWindow *m_root = nullptr;
};

void TestRentalJourney::initTestCase()
{
    m_app = std::make_unique<TestSupport::LocalServiceWindow>();
    QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    m_root = &m_app->root();
}

void TestRentalJourney::settle()
{
    for (const QString &name : {QStringLiteral("rootStack"), QStringLiteral("frameContent")}) {
        QQuickItem *stack = m_root->find(name);
        if (stack)
            QTRY_VERIFY(!stack->property("busy").toBool());
    }
}

void TestRentalJourney::rentOnThePaymentPageThenFindItInMyRentals()
{
    AppContext &context = m_app->context();
    Router &router = *context.router();
    QVERIFY(TestSupport::awaitTask(context.auth()->registerAccount(
        QStringLiteral("+221 77 000 11 22"), QStringLiteral("fatou@zelvano.sn"),
        QStringLiteral("mangrove2026"), QStringLiteral("fatou"))));

    // Nothing rented yet.
    router.go(QStringLiteral("/rental"));
    settle();
    // Seeing the empty state first means a film listed at the end can only come from this run's
    // payment.
    QQuickItem *empty = m_root->waitFor(QStringLiteral("rentalsEmpty"));
    QVERIFY(empty);
    QTRY_VERIFY(empty->isVisible());

    // The rental catalogue's first film, its page, "Louer".
    router.go(QStringLiteral("/rental-catalog"));
    settle();
    // constFirst needs a non-empty list, so the titles must have arrived before the next line.
    QTRY_VERIFY_WITH_TIMEOUT(!titles(QStringLiteral("filmsGrid")).isEmpty(), 10000);
    const QString film = titles(QStringLiteral("filmsGrid")).constFirst();
    QQuickItem *card = m_root->waitFor(QStringLiteral("posterCard"));
    QVERIFY(card);
    click(card);
    settle();
    QQuickItem *rent = m_root->waitFor(QStringLiteral("rentButton"), 10000);
    QVERIFY(rent);
    QTRY_VERIFY(rent->isVisible() && rent->isEnabled());
    click(rent);
    QTRY_COMPARE(router.currentPath(), QStringLiteral("/payment"));
    settle();

    // "Payer" on the service's own page.
    QQuickItem *page = m_root->waitFor(QStringLiteral("paymentPage"));
    QVERIFY(page);
    QObject *web = page->property("view").value<QObject *>();
    QVERIFY(web);
    // A view that has not begun loading is not loading either, so the title is checked too.
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement — ZELVANO"),
                             20000);
    // A true result only says the call was made; the click's effect shows in the title awaited
    // next.
    QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript",
                                      Q_ARG(QString, "document.getElementById('payer').click()")));
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement réussi — ZELVANO"),
                             20000);

    // Back to the film, back to the tabs, "Mes locations", a pull.
    router.back();
    router.back();
    settle();
    router.go(QStringLiteral("/rental"));
    settle();
    QObject *controller = m_root->waitFor(QStringLiteral("rentalScreen"))
                              ->property("controller")
                              .value<QObject *>();
    QVERIFY(controller);
    QMetaObject::invokeMethod(controller, "refresh");
    // The whole list is compared, so a duplicate or a second film fails as surely as a missing
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(titles(QStringLiteral("rentalsList")), QStringList {film}, 10000);
}

ZELVANO_TEST_MAIN(TestRentalJourney)
#include "tst_rental_journey.moc"
