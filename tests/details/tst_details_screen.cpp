// The film details screen in the real main window: the controls and hints each tier shows
// signed out and signed in, the counts, the like, and a refusal dialog leading to its remedy.

#include "auth_notifier.h"
#include "await_task.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"

#include <QTest>

using TestSupport::awaitTask;
using TestSupport::click;
using TestSupport::RecordingServer;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

// The defaults drive the expected texts below: 1500 becomes the amount in "Louer — 1500 FCFA", and
// the empty annonce leaves the film without a trailer button. Tests vary the tier through forfait
// and pass an annonce when they want the trailer.
Movie film(qint64 id, const QString &forfait, const QString &annonce = {})
{
    return Movie(id, QStringLiteral("Sang d'Ébène"), QStringLiteral("Film"), QStringLiteral("0"),
                 {}, QStringLiteral("Mariama Ndiaye"), QStringLiteral("Une nuit à Dakar."),
                 QStringLiteral("Drame"), 1500, forfait, QStringLiteral("sang.m3u8"), annonce,
                 QStringLiteral("sang.jpg"));
}

// Navigation leaves rootStack busy for a while. Callers wait here before reading or clicking
// controls, so they don't meet a screen still in transition.
void settle(const RootWindow &root)
{
    QQuickItem *stack = root.find(QStringLiteral("rootStack"));
    QVERIFY(stack);
    QTRY_VERIFY(!stack->property("busy").toBool());
}

// The text of a control, or "-" when it is not shown.
QString shown(const RootWindow &root, const QString &name)
{
    // Returning "-" for a null item lets one expected string cover both the wording of a control
    // and its absence.
    QQuickItem *item = root.find(name);
    return item ? item->property("text").toString() : QStringLiteral("-");
}

} // namespace

// QtTest calls init() and cleanup() around every test function and every data row, so a login or a
// recorded request in one row can't reach the next.
class TestDetailsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlsByTier_data();
    void controlsByTier();
    void countsLikeAndSignInHint();

private:
    // Declared in dependency order: the context needs the server's address and the window needs
    // the context.
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<RootWindow> m_root;
};

void TestDetailsScreen::init()
{
    m_server = std::make_unique<RecordingServer>();
    // Two of the three likes belong to film 42, one of them with its id as text, so the screen
    // must show 2. The entry for film 8 must be left out.
    m_server->answer(u"getLikesData"_qs,
                     R"([{"id":1,"rate":5,"id_movie":42,"id_compte":3},{"id":2,"id_movie":"42"},)"
                     R"({"id":3,"id_movie":8}])");
    m_server->answer(u"getViewsData"_qs,
                     R"([{"id":1,"id_movie":42},{"id":2,"id_movie":42},)"
                     R"({"id":3,"id_movie":42}])");
    m_server->answer(u"newLike"_qs, R"({"message":"Like enregistré"})");
    // The 7 is the account id of the session; it comes back as id_compte when a like is sent.
    m_server->answer(u"connectUser"_qs, R"({"message":7})");
    m_server->answer(u"getAccountData"_qs, R"([{"username":"awa"}])");
    // The server must already exist here, since its address goes into the options.
    m_test
        = std::make_unique<TestContext>(AppContext::Options {.apiBaseUrl = m_server->apiBaseUrl()});
    m_root = std::make_unique<RootWindow>(m_test->context());
}

void TestDetailsScreen::cleanup()
{
    // Released in the reverse of the order in init(), so the window goes before its context and
    // the context before the server it talks to.
    m_root.reset();
    m_test.reset();
    m_server.reset();
}

void TestDetailsScreen::controlsByTier_data()
{
    // The plain literals below fit the QString columns because QtTest stores a const char * as a
    // QString. A "-" means that the control must be absent.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("forfait");
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("download");

    const QString copy = QStringLiteral("Télécharger (3 jours)");
    QTest::newRow("free, signed out") << false << "Gratuit"
                                      << "Regarder gratuitement"
                                      << "-"
                                      << "-"
                                      << "-";
    // A film both free and for rent plays free and has no rent button, yet keeps the download that
    // a purely free film lacks.
    QTest::newRow("free and for rent") << false << "Gratuit - location"
                                       << "Regarder gratuitement"
                                       << "-"
                                       << "-" << copy;
    QTest::newRow("rental, signed out") << false << "Location"
                                        << "Regarder"
                                        << "Louer — 1500 FCFA"
                                        << "-" << copy;
    // Same expectations as the signed-out row: a session changes nothing for a rental.
    QTest::newRow("rental, signed in") << true << "Location"
                                       << "Regarder"
                                       << "Louer — 1500 FCFA"
                                       << "-" << copy;
    QTest::newRow("PREMIUM, signed out") << false << "PREMIUM"
                                         << "Regarder maintenant"
                                         << "-"
                                         << "S'abonner (PREMIUM requis)"
                                         << "-";
    QTest::newRow("CLASSIQUE, signed out") << false << "CLASSIQUE"
                                           << "Regarder maintenant"
                                           << "-"
                                           << "S'abonner (CLASSIQUE ou PREMIUM)"
                                           << "-";
    // Signing in is enough to remove the hint: the served account holds only a username and no
    // plan.
    QTest::newRow("PREMIUM, signed in") << true << "PREMIUM"
                                        << "Regarder maintenant"
                                        << "-"
                                        << "-"
                                        << "-";
}

void TestDetailsScreen::controlsByTier()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, forfait);
    QFETCH(QString, play);
    QFETCH(QString, rent);
    QFETCH(QString, hint);
    QFETCH(QString, download);

    AppContext &context = m_test->context();
    // The login comes before the screen opens, so the screen starts with a session. The other test
    // covers a login while it is already open.
    if (signedIn)
        QVERIFY(awaitTask(context.auth()->login(u"awa"_qs, u"secret"_qs)));
    // The film travels with the path as a variant, and both carry the id 42.
    context.router()->open(u"/movie/42"_qs, QVariant::fromValue(film(42, forfait)));
    QVERIFY(m_root->waitFor(u"movieDetailsScreen"_qs));
    settle(*m_root);

    QCOMPARE(shown(*m_root, u"playButton"_qs), play);
    QCOMPARE(shown(*m_root, u"rentButton"_qs), rent);
    QCOMPARE(shown(*m_root, u"subscribeHint"_qs), hint);
    QCOMPARE(shown(*m_root, u"downloadButton"_qs), download);
    // Neither trailer (no annonce) nor a season tag for saison "0".
    QVERIFY(!m_root->find(u"trailerButton"_qs));
    const QStringList texts = TestSupport::visibleTexts(m_root->window()->contentItem());
    for (const QString &text : {u"Sang d'Ébène"_qs, u"Film"_qs, u"Drame"_qs, u"Mariama Ndiaye"_qs,
                                u"Une nuit à Dakar."_qs})
        QVERIFY2(texts.contains(text), qPrintable(text));
    QVERIFY(!texts.contains(u"Saison 0"_qs));
}

void TestDetailsScreen::countsLikeAndSignInHint()
{
    AppContext &context = m_test->context();
    Router &router = *context.router();
    // The tier is wrapped in a longer text here and must still bring up the subscribe hint checked
    // further down. The annonce brings up the trailer button.
    router.open(u"/movie/42"_qs,
                QVariant::fromValue(film(42, u"Abonnement PREMIUM"_qs, u"sang.mp4"_qs)));
    QVERIFY(m_root->waitFor(u"movieDetailsScreen"_qs));
    settle(*m_root);
    // The counts come from server replies that can arrive after the transition, hence the retries.
    QTRY_COMPARE(shown(*m_root, u"likesCount"_qs), u"2"_qs);
    QTRY_COMPARE(shown(*m_root, u"viewsCount"_qs), u"3"_qs);
    QVERIFY(m_root->find(u"trailerButton"_qs));

    // Signed out, a like asks for a session and sends nothing; the dialog leads to sign-in.
    click(m_root->find(u"likeButton"_qs));
    QQuickItem *confirm = m_root->waitFor(u"dialogConfirm"_qs);
    QVERIFY(confirm);
    const QStringList texts = TestSupport::visibleTexts(m_root->window()->contentItem());
    QVERIFY(texts.contains(u"Connexion requise"_qs));
    QVERIFY(texts.contains(u"Connectez-vous pour accéder à ce contenu."_qs));
    QCOMPARE(confirm->property("text").toString(), u"Se connecter"_qs);
    // The click waits until the dialog is fully opaque, so it does not land during the opening
    // fade.
    QTRY_VERIFY(confirm->property("opacity").toReal() == 1.0);
    click(confirm);
    QTRY_COMPARE(router.currentPath(), u"/login"_qs);
    // Checked after the move to the login page, so a request sent at any point of the signed-out
    // path would show.
    QVERIFY(m_server->requestsTo(u"newLike"_qs).isEmpty());
    router.back();
    settle(*m_root);
    // The dialog's closing fade holds clicks back until it ends.
    QTRY_VERIFY(!m_root->find(u"dialogConfirm"_qs));

    // Signing in takes the subscribe hint away; a like is sent and counted.
    QVERIFY(m_root->find(u"subscribeHint"_qs));
    // The details screen stays open during this login, so the hint must react to the session
    // change without reopening.
    QVERIFY(awaitTask(context.auth()->login(u"awa"_qs, u"secret"_qs)));
    QTRY_VERIFY(!m_root->find(u"subscribeHint"_qs));
    click(m_root->find(u"likeButton"_qs));
    // The served list is never changed and still holds two likes for film 42, so the step from 2
    // to 3 comes from the new like.
    QTRY_COMPARE(shown(*m_root, u"likesCount"_qs), u"3"_qs);
    const auto likes = m_server->requestsTo(u"newLike"_qs);
    // Exactly one request also proves that the like refused earlier was not replayed after the
    // login. It guards constFirst() too, which needs a non-empty list.
    QCOMPARE(likes.size(), 1);
    QCOMPARE(likes.constFirst().field(u"rate"_qs), u"5"_qs);
    QCOMPARE(likes.constFirst().field(u"id_movie"_qs), u"42"_qs);
    QCOMPARE(likes.constFirst().field(u"id_compte"_qs), u"7"_qs);
}

// A real window needs the GUI application that this macro creates. The .moc include follows
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDetailsScreen)
#include "tst_details_screen.moc"
