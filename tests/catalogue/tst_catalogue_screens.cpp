// The catalogue screens in the real main window: the streaming screen opened above the home
// screen and back, its search and tabs down to an episode's details, the three states of each
// list, the rentals following the session, the home row of the films left part-way, and the
// keyboard.

#include "await_task.h"
#include "keyboard.h"
#include "recording_server.h"
#include "rental_download_service.h"
#include "router.h"
#include "series_controller.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using TestSupport::click;
using TestSupport::RecordingServer;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

// Gives one catalogue record as the service would send it: the id as a number, the other fields as
// text, so a season or an episode can also be empty or unreadable, such as "x". Arguments are put
// in unescaped, so a double quote or a backslash in a title would break the JSON; the apostrophe
// of "Sang d'Ébène" does no harm.
QByteArray record(int id, const QString &title, const QString &type, const QString &categorie,
                  const QString &saison = {}, const QString &episode = {})
{
    // The id fills %1 first, then the call with five strings fills %2 to %6 in a single pass, so a
    // percent sign followed by a digit in a title is not taken for a placeholder.
    return QStringLiteral(R"({"id": %1, "title": "%2", "type": "%3", "categorie": "%4", )"
                          R"("saison": "%5", "episode": "%6", "forfait": "CLASSIQUE"})")
        .arg(id)
        .arg(title, type, categorie, saison, episode)
        .toUtf8();
}

// Joins records that are already JSON, without parsing them; an empty list gives "[]".
QByteArray array(const QList<QByteArray> &elements)
{
    return '[' + elements.join(',') + ']';
}

// The result depends on the arguments alone, the playlist and poster names being made from the id:
// 21 gives film_21.m3u8 and poster_21.jpg. Two calls with the same arguments therefore give equal
// films, which the rentals test uses to compare the film a card opens with the one it kept.
Movie rentedFilm(qint64 id, const QString &title, const QString &type)
{
    return Movie(id, title, type, {}, {}, {}, {}, QStringLiteral("Drame"), 1500.0,
                 QStringLiteral("Location"), QStringLiteral("film_%1.m3u8").arg(id), {},
                 QStringLiteral("poster_%1.jpg").arg(id));
}

// An offline copy completed at `completedAt`, with its playlist, indexed as a copy keeps it for
// the account; without one, with its title alone, as an earlier version kept it.
void keepCopy(AppContext &app, const Movie &film, std::optional<qint64> accountId,
              const QDateTime &completedAt)
{
    // The checks in this helper return from the helper alone: after a failure the test is marked
    // as failed but its own body goes on, with the copy half written.
    PreferenceStore &store = app.preferences();
    QVERIFY(store.writeText(RentalDownloadService::titleKey(film.id()), film.title()).ok());
    // The film's JSON and its account are written together or not at all. Without an account, what
    // is left is the title, the completion time and the playlist.
    if (accountId) {
        QVERIFY(store
                    .writeText(RentalDownloadService::filmKey(film.id()),
                               QString::fromUtf8(film.toJson()))
                    .ok());
        QVERIFY(store.writeInt(RentalDownloadService::accountKey(film.id()), *accountId).ok());
    }
    // The time is kept in milliseconds since the epoch, so a test ages a copy by passing an
    // earlier date and has nothing to wait for.
    QVERIFY(store
                .writeInt(RentalDownloadService::completionKey(film.id()),
                          completedAt.toMSecsSinceEpoch())
                .ok());
    // Opening for writing creates an empty playlist, closed when the object goes out of scope.
    // QFile does not create directories, so the one that movieDir names has to exist by now. The
    // tests need the file's presence, not its content.
    QFile playlist(app.rentals().movieDir(film.id()) + QStringLiteral("/playlist.m3u8"));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
}

// The endpoint names are the keys by which the tests set the server's answers, hold and release
// them, and look up the requests received.
const QString allMovies = QStringLiteral("getAllMovies");
const QString subscription = QStringLiteral("getMoviesForSubscription");
const QString rental = QStringLiteral("getMoviesForRental");
const QString freeMovies = QStringLiteral("getFreeMovies");
const QString rented = QStringLiteral("getRentedMoviesByUser");

// Films and a series of three episodes over two seasons.
const QByteArray catalogue = array({
    record(1, QStringLiteral("Sang d'Ébène"), QStringLiteral("Film"), QStringLiteral("Drame")),
    record(2, QStringLiteral("Le Fleuve"), QStringLiteral("film"), QStringLiteral("Aventure")),
    record(11, QStringLiteral("Kora"), QStringLiteral("Série"), QStringLiteral("Drame"),
           QStringLiteral("2"), QStringLiteral("1")),
    record(12, QStringLiteral("Kora"), QStringLiteral("Série"), QStringLiteral("Drame"),
           QStringLiteral("1"), QStringLiteral("2")),
    record(13, QStringLiteral("Kora"), QStringLiteral("Série"), QStringLiteral("Musique"),
           QStringLiteral("1"), QStringLiteral("x")),
});

} // namespace

// One object runs all the tests, so the server is shared by them, while the context is made anew
// by init() before each test and each data row. A test prepares its answers, holds or stored data
// first, then opens the window with show(), as the first lists may be asked for as soon as the
// window is there. Helpers that contain checks return from themselves alone when one fails, and
// the test that called them goes on.
class TestCatalogueScreens : public QObject
{
    Q_OBJECT

private:
    // The order of these three members matters: they are destroyed in reverse, the window before
    // the context it was built on, and the context before the server it sends its requests to.
    RecordingServer m_server;
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<RootWindow> m_root;

    // Valid between init() and cleanup(). The reference belongs to the current context, so it must
    // not be kept across a reset of m_test.
    Router &router() { return *m_test->context().router(); }
    // Waits until neither page stack is busy, looking both up again at each call and passing over
    // one that is not there. The tests call it after a change of route, because the router's path
    // can change before the pages have finished moving, and a click or a key sent meanwhile could
    // reach the wrong page.
    void settle()
    {
        for (const QString &name : {QStringLiteral("rootStack"), QStringLiteral("frameContent")}) {
            QQuickItem *stack = m_root->find(name);
            if (stack)
                QTRY_VERIFY(!stack->property("busy").toBool());
        }
    }
    // Opens the main window on the current context. Tests that hold an answer or store data do so
    // before this call, and wait for the pages themselves afterwards.
    void show()
    {
        m_root = std::make_unique<RootWindow>(m_test->context());
        // Keys go to the window that has the keyboard (on a display, one window among others).
        m_root->window()->requestActivate();
        // Focus and key checks depend on the window being active. A failure here leaves show() but
        // not the test that called it.
        QVERIFY(QTest::qWaitForWindowActive(m_root->window()));
    }
    // Waits for the search field, then writes its text directly, without key events or focus. The
    // text goes in exactly as given, a leading space included; typing by keyboard has its own
    // test.
    void setQuery(const QString &query)
    {
        QQuickItem *input = m_root->waitFor(QStringLiteral("searchInput"));
        QVERIFY(input);
        input->setProperty("text", query);
    }

private Q_SLOTS:
    // Runs before each test and each data row. The answers are set again each time because a test
    // may have replaced one, as the empty lists do, and they are set before the context exists so
    // that an early request already finds them.
    void init()
    {
        m_server.answer(allMovies, catalogue);
        m_server.answer(subscription, catalogue);
        m_server.answer(rental, catalogue);
        // This endpoint wraps its list in an object under "message", where the three above give a
        // bare array. The empty answer of the free films has to keep the same wrapping.
        m_server.answer(freeMovies, R"({"message": )" + catalogue + "}");
        // The number is the account's id: after signing in, the rentals are asked for with id=7.
        m_server.answer(QStringLiteral("connectUser"), R"({"message": 7})");
        m_server.answer(QStringLiteral("getAccountData"), R"([{"username": "awa"}])");
        m_test = std::make_unique<TestContext>(
            AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
    }

    // Runs after a failed test as well. A failed check returns from a test at once, possibly
    // between hold() and release(), so the releasing has to be done here too.
    void cleanup()
    {
        for (const QString &endpoint : {allMovies, subscription, rental, freeMovies, rented})
            m_server.release(endpoint);
        // The window goes first, since it was built on a reference to the context that the next
        // line destroys.
        m_root.reset();
        m_test.reset();
    }

    // Goes down five levels, from home to an episode, then back up the same way. The scroll
    // position and the home page's pointer, both taken at the start, are compared at the end to
    // show that the page was kept and not built again.
    void fromTheHomeSearchDownToAnEpisodeAndBack()
    {
        show();
        QQuickItem *homePage = m_root->waitFor(QStringLiteral("homePage"));
        QVERIFY(homePage);
        // The rows come one by one as their lists arrive, and a page scrolled past its end is put
        // back within its bounds when its height changes: scroll the page at its full height.
        for (const QString &row : {QStringLiteral("streamingSection"),
                                   QStringLiteral("rentalSection"), QStringLiteral("freeSection")})
            QTRY_VERIFY(m_root->find(row));
        // The furthest a page can scroll is its content height less its own height, so this waits
        // until 180 lies within the bounds.
        QTRY_VERIFY(homePage->property("contentHeight").toReal() >= homePage->height() + 180);
        // Down, then a little up: the top bar comes back with its search button.
        homePage->setProperty("contentY", 180);
        // From 180 to 120 is a move up by 60. The page is left at 120, the value expected again
        // after the whole way back.
        homePage->setProperty("contentY", 120);

        click(m_root->waitFor(QStringLiteral("searchButton")));
        // Both paths are expected, so the streaming screen must lie above home and not replace it;
        // the return at the end depends on that.
        QTRY_COMPARE(router().frameStack(), (QStringList {"/home", "/streaming"}));
        settle();
        QQuickItem *grid = m_root->waitFor(QStringLiteral("filmsGrid"));
        QVERIFY(grid);
        // Five records give two cards here: the three of "Kora" are episodes and belong to the
        // other tab. "Film" and "film" both count as films.
        QTRY_COMPARE(TestSupport::filmTitles(grid), (QStringList {"Sang d'Ébène", "Le Fleuve"}));
        QVERIFY(m_root->find(QStringLiteral("tab_streaming"))->property("selected").toBool());
        // The tabs read as written, where the style would write them in capitals.
        for (const QString &tab : {QStringLiteral("filmsTab"), QStringLiteral("seriesTab")})
            QCOMPARE(m_root->find(tab)->property("font").value<QFont>().capitalization(),
                     QFont::MixedCase);

        // Part of a category finds the film; the query is taken untrimmed.
        setQuery(QStringLiteral("aventu"));
        // "aventu" is in no title; it is found in the category "Aventure" of "Le Fleuve", whatever
        // the case.
        QTRY_COMPARE(TestSupport::filmTitles(grid), QStringList {"Le Fleuve"});
        setQuery(QStringLiteral(" aventure"));
        QTRY_VERIFY(m_root->find(QStringLiteral("emptyText")));
        QCOMPARE(m_root->find(QStringLiteral("emptyText"))->property("text").toString(),
                 QStringLiteral("Aucun film disponible"));
        click(m_root->find(QStringLiteral("clearSearchButton")));
        QTRY_COMPARE(TestSupport::filmTitles(grid).size(), 2);

        // The series tab: one card for the series, its seasons, an episode, its details.
        click(m_root->find(QStringLiteral("seriesTab")));
        QQuickItem *series = m_root->waitFor(QStringLiteral("seriesList"));
        QVERIFY(series);
        // The three "Kora" records share one title and fold into one card. Their season texts are
        // 2, 1 and 1, hence the two seasons checked next.
        QTRY_COMPARE(TestSupport::filmTitles(series), QStringList {"Kora"});
        QVERIFY(TestSupport::visibleTexts(series).contains(QStringLiteral("2 saisons")));
        click(m_root->find(QStringLiteral("wideCard")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/series-seasons"));
        settle();
        QTRY_COMPARE(m_root->find(QStringLiteral("seasonsHeading"))->property("text").toString(),
                     QStringLiteral("2 saisons disponibles"));
        TestSupport::saveShot(m_root->window(), QStringLiteral("series-seasons.png"));
        const QList<QQuickItem *> seasons
            = TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("seasonCard"));
        QCOMPARE(seasons.size(), 2);
        // The first card is season 1, although the first "Kora" record received is of season 2:
        // the seasons are sorted. It holds records 12 and 13.
        click(seasons.constFirst());
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/series-episodes"));
        settle();
        QCOMPARE(m_root->find(QStringLiteral("episodesHeading"))->property("text").toString(),
                 QStringLiteral("2 épisodes"));
        const QList<QQuickItem *> episodes
            = TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("episodeCard"));
        QCOMPARE(episodes.size(), 2);
        // Season 1 in episode order: "x" reads as 0 and comes first, shown as its place.
        QCOMPARE(episodes[0]->property("tag").toString(), QStringLiteral("Épisode 1"));
        QCOMPARE(episodes[1]->property("tag").toString(), QStringLiteral("Épisode 2"));
        // Record 13 has the episode text "x" and comes first, so the second card is record 12,
        // whose own text is "2". That is the id expected in the path.
        click(episodes[1]);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/movie/12"));
        settle();

        // Back up to the home screen, which is as it was left.
        for (const QString &path :
             {QStringLiteral("/series-episodes"), QStringLiteral("/series-seasons"),
              QStringLiteral("/streaming"), QStringLiteral("/home")}) {
            // Each press goes back one level. The path and the end of the transition are awaited
            // before the next press, so that four quick presses do not run into one another.
            QTest::keyClick(m_root->window(), Qt::Key_Left, Qt::AltModifier);
            QTRY_COMPARE(router().currentPath(), path);
            settle();
        }
        // Compares pointers: a page built anew would be another item, even if it looked the same.
        QCOMPARE(m_root->find(QStringLiteral("homePage")), homePage);
        QCOMPARE(homePage->property("contentY").toReal(), 120.0);
        QVERIFY(m_root->find(QStringLiteral("tab_home"))->property("selected").toBool());
    }

    // A row needs an endpoint whose provider the test can find, an empty answer in that endpoint's
    // own wrapping, and the cards expected from the common catalogue, in order.
    void eachListInItsThreeStates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("empty");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QStringList>("cards");

        QTest::newRow("streaming")
            << "/streaming" << subscription << "filmsGrid" << QByteArray("[]")
            << "Aucun film disponible" << QStringList {"Sang d'Ébène", "Le Fleuve"};
        QTest::newRow("rental catalogue")
            << "/rental-catalog" << rental << "filmsGrid" << QByteArray("[]")
            << "Aucun film disponible" << QStringList {"Sang d'Ébène", "Le Fleuve"};
        // Every free record is its own card, the episodes included.
        QTest::newRow("free films")
            << "/free" << freeMovies << "freeGrid" << QByteArray(R"({"message": []})")
            << "Aucun film gratuit disponible"
            << QStringList {"Sang d'Ébène", "Le Fleuve", "Kora", "Kora", "Kora"};
    }

    void eachListInItsThreeStates()
    {
        QFETCH(QString, path);
        QFETCH(QString, endpoint);
        QFETCH(QString, list);
        QFETCH(QByteArray, empty);
        QFETCH(QString, emptyText);
        QFETCH(QStringList, cards);

        // Held before the window opens, so that the request cannot be answered until the loading
        // state has been seen. Without it, a fast answer could replace that state before the test
        // looks for it.
        m_server.hold(endpoint);
        show();
        router().open(path);
        QVERIFY(m_root->waitFor(QStringLiteral("listLoading")));
        m_server.release(endpoint);
        QQuickItem *view = m_root->waitFor(list);
        QVERIFY(view);
        QTRY_COMPARE(TestSupport::filmTitles(view), cards);
        // Checked without waiting, as the cards are already there: the three states exclude one
        // another.
        QVERIFY(!m_root->find(QStringLiteral("listLoading")));
        QVERIFY(!m_root->find(QStringLiteral("emptyText")));

        // A list fetched again as empty, from the home screen's pull.
        m_server.answer(endpoint, empty);
        // The provider is picked by endpoint, and whatever is neither of the first two falls to
        // the free films. A new data row for another list needs its own branch here, or the wrong
        // list would be invalidated.
        AsyncProvider *provider = endpoint == subscription
            ? m_test->context().subscriptionMoviesProvider()
            : endpoint == rental ? m_test->context().rentalMoviesProvider()
                                 : m_test->context().freeMoviesProvider();
        // The empty answer is already in place, so the fetch that this starts brings it while the
        // screen stays open.
        provider->invalidate();
        QTRY_VERIFY(m_root->find(QStringLiteral("emptyText")));
        QCOMPARE(m_root->find(QStringLiteral("emptyText"))->property("text").toString(), emptyText);
        // The view is the one found before the second fetch, so the page has to keep its grid,
        // emptied, beside the empty text.
        QCOMPARE(TestSupport::filmTitles(view), QStringList {});
    }

    // Follows one screen through signed out, signed in and signed out again, without reopening it
    // by hand: the changes of session alone have to switch its view.
    void rentalsFollowTheSession()
    {
        // The records are crossed on purpose: the first has "Aventure" as its category, the second
        // has it in its title, so a search for that word tells the two fields apart. The types
        // "Film", "FILM" and "serie" do the same for the filter.
        m_server.answer(
            rented,
            array({record(1, QStringLiteral("Sang d'Ébène"), QStringLiteral("Film"),
                          QStringLiteral("Aventure")),
                   record(2, QStringLiteral("Aventure à Dakar"), QStringLiteral("FILM"),
                          QStringLiteral("Drame")),
                   record(11, QStringLiteral("Kora"), QStringLiteral("serie"),
                          QStringLiteral("Drame"), QStringLiteral("1"), QStringLiteral("1"))}));
        show();
        router().go(QStringLiteral("/rental"));
        QVERIFY(m_root->waitFor(QStringLiteral("signedOutView")));
        click(m_root->find(QStringLiteral("signInButton")));
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/login"));
        // Leaves the sign-in screen unused. The login below goes through the service, and the
        // rentals screen, in front again, has to react to it.
        router().back();

        QVERIFY(TestSupport::awaitTask(
            m_test->context().auth()->login(QStringLiteral("awa"), QStringLiteral("secret"))));
        QQuickItem *list = m_root->waitFor(QStringLiteral("rentalsList"));
        QVERIFY(list);
        QVERIFY(!m_root->find(QStringLiteral("signedOutView")));
        QTRY_COMPARE(TestSupport::filmTitles(list),
                     (QStringList {"Sang d'Ébène", "Aventure à Dakar", "Kora"}));
        // The id in the query has to be the 7 that connectUser answered, which ties the list to
        // the account signed in.
        const auto requests = m_server.requestsTo(rented);
        QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [](const auto &request) {
            return request.query.toString() == u"id=7"_qs;
        }));

        // The title alone is searched; "Film" keeps FILM; "Série" does not keep serie.
        setQuery(QStringLiteral("aventure"));
        // "Sang d'Ébène" drops out although its category is "Aventure", unlike on the streaming
        // screen, where categories are searched too.
        QTRY_COMPARE(TestSupport::filmTitles(list), QStringList {"Aventure à Dakar"});
        setQuery({});
        // The controller is reached as a plain QObject, by property and method names. Renaming
        // "typeFilter", "emptyText", "offline" or "refresh" would not break the build, it would
        // make these checks fail.
        QObject *controller = m_root->find(QStringLiteral("rentalScreen"))
                                  ->property("controller")
                                  .value<QObject *>();
        controller->setProperty("typeFilter", QStringLiteral("Film"));
        QTRY_COMPARE(TestSupport::filmTitles(list),
                     (QStringList {"Sang d'Ébène", "Aventure à Dakar"}));
        // The case may differ but the accents may not: "serie" is not "Série", so the list becomes
        // empty.
        controller->setProperty("typeFilter", QStringLiteral("Série"));
        QTRY_COMPARE(TestSupport::filmTitles(list), QStringList {});
        QCOMPARE(controller->property("emptyText").toString(), QStringLiteral("Aucun film trouvé"));
        QVERIFY(TestSupport::visibleTexts(m_root->window()->contentItem())
                    .contains(QStringLiteral("Aucun film trouvé")));

        // A pull fetches the list again.
        QMetaObject::invokeMethod(controller, "refresh");
        // One request came with the sign-in, the refresh makes the second. Searching and filtering
        // in between work on the list already held.
        QTRY_COMPARE(m_server.requestCount(rented), 2);

        // Signing out switches the view at once.
        QVERIFY(TestSupport::awaitTask(m_test->context().auth()->logout()).ok());
        QVERIFY(m_root->waitFor(QStringLiteral("signedOutView")));
        QVERIFY(!m_root->find(QStringLiteral("rentalsList")));
    }

    // Starts with a service that refuses connections, so the rentals have to come from the copies
    // kept on the device, then lets the same address answer and expects its list instead.
    void withoutTheServiceTheRentalsAreTheAccountsCopies()
    {
        TestSupport::RefusingPort port;
        // The old context is destroyed before the new one is built. A plain assignment would build
        // the new one first, and the two would exist together for a moment.
        m_test.reset();
        m_test
            = std::make_unique<TestContext>(AppContext::Options {.apiBaseUrl = port.apiBaseUrl()});
        AppContext &app = m_test->context();
        // No login can succeed here, so the session is stored directly. Account 7 is the one the
        // copies below are measured against.
        QVERIFY(TestSupport::awaitTask(app.prefs().saveSession(QStringLiteral("t"), 7)).ok());
        // Taken from the rentals' own clock and used for all the copies, so that their ages are
        // exact relative to one another.
        const QDateTime now = app.rentals().now();
        keepCopy(app, rentedFilm(21, QStringLiteral("Tilaï"), QStringLiteral("Film")), 7,
                 now.addSecs(-3600));
        // Completed 70 h 30 min ago and shown as expiring in 1 h; the copy above, 1 h old, shows 2
        // d 22 h. Both fit a life of 72 hours rounded down: 1 h 30 min gives 1 h, and a little
        // under 71 h gives 2 d 22 h. The half hour keeps the first label stable while the test
        // runs.
        keepCopy(app, rentedFilm(22, QStringLiteral("Kora"), QStringLiteral("Série")), 7,
                 now.addSecs(-(70 * 60 + 30) * 60));
        // Complete and recent, but kept for account 8, so it must not appear for account 7.
        keepCopy(app, rentedFilm(24, QStringLiteral("Chez un autre"), QStringLiteral("Film")), 8,
                 now);
        // Four days is past the life of a copy, even though the account and the playlist are
        // right.
        keepCopy(app, rentedFilm(25, QStringLiteral("Expirée"), QStringLiteral("Film")), 7,
                 now.addDays(-4));
        // Kept without an account, this copy is still listed, by its title.
        keepCopy(app, rentedFilm(23, QStringLiteral("Yeelen"), QStringLiteral("Film")),
                 std::nullopt, now);
        // Its playlist gone, a copy could not play.
        keepCopy(app, rentedFilm(26, QStringLiteral("Sans fichier"), QStringLiteral("Film")), 7,
                 now);
        QVERIFY(QFile::remove(app.rentals().movieDir(26) + QStringLiteral("/playlist.m3u8")));

        show();
        router().go(QStringLiteral("/rental"));
        QQuickItem *list = m_root->waitFor(QStringLiteral("rentalsList"));
        QVERIFY(list);
        // Three of the six copies remain: 24 is another account's, 25 is too old and 26 has lost
        // its playlist.
        QTRY_COMPARE(TestSupport::filmTitles(list), (QStringList {"Kora", "Tilaï", "Yeelen"}));
        QVERIFY(m_root->find(QStringLiteral("offlineBar")));
        const QStringList texts = TestSupport::visibleTexts(m_root->window()->contentItem());
        for (const QString &text : {QStringLiteral("Hors ligne — vos copies"),
                                    QStringLiteral("Disponible hors-ligne — expire dans 1 h"),
                                    QStringLiteral("Disponible hors-ligne — expire dans 2 j 22 h")})
            QVERIFY2(texts.contains(text), qPrintable(text));
        TestSupport::saveShot(m_root->window(), QStringLiteral("rentals-offline.png"));

        // The filter reads the type the index keeps.
        QObject *controller = m_root->find(QStringLiteral("rentalScreen"))
                                  ->property("controller")
                                  .value<QObject *>();
        controller->setProperty("typeFilter", QStringLiteral("Série"));
        QTRY_COMPARE(TestSupport::filmTitles(list), QStringList {"Kora"});
        controller->setProperty("typeFilter", QStringLiteral("Tous"));
        QTRY_COMPARE(TestSupport::filmTitles(list).size(), 3);

        // A card opens the film's details from what the index keeps.
        const QList<QQuickItem *> cards
            = TestSupport::findAll(m_root->window()->contentItem(), QStringLiteral("wideCard"));
        QCOMPARE(cards.size(), 3);
        // The second card is "Tilaï" in the order checked above, hence film 21.
        click(cards[1]);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/movie/21"));
        // Compares the whole film, so what went through toJson() and the store has to come back
        // equal to a film built with the same arguments.
        QCOMPARE(router().stack().constLast().data.value<Movie>(),
                 rentedFilm(21, QStringLiteral("Tilaï"), QStringLiteral("Film")));
        router().back();
        settle();

        // The service answers again: a pull gives its list, without the bar.
        RecordingServer service(port.listen());
        service.answer(rented,
                       array({record(1, QStringLiteral("Sang d'Ébène"), QStringLiteral("Film"),
                                     QStringLiteral("Drame"))}));
        QMetaObject::invokeMethod(controller, "refresh");
        // The service's list replaces the copies and is not merged with them: the three kept films
        // are gone from the view.
        QTRY_COMPARE(TestSupport::filmTitles(list), QStringList {"Sang d'Ébène"});
        QVERIFY(!m_root->find(QStringLiteral("offlineBar")));
        QVERIFY(!controller->property("offline").toBool());
        // The service and its port are locals, destroyed when this function ends and before
        // cleanup() runs; the window is closed while they still exist.
        m_root.reset();
    }

    // A film left part-way heads the home page in "Reprendre", its bar at its progress; its
    // context menu, from the keyboard, takes it out, and the row leaves with its last film.
    void aFilmLeftPartWayIsResumedFromTheFirstRow()
    {
        // The position of film 2 is stored for two purposes: it must give no row now, and it must
        // still be there once film 1 has been taken out of the list.
        PrefsService &prefs = m_test->context().prefs();
        // A position kept alone, as earlier versions kept them, and one of a film no longer in
        // the catalogue: no row.
        QVERIFY(prefs.savePlaybackPosition(2, 20'000).ok());
        QVERIFY(prefs.savePlaybackPosition(99, 20'000, 40'000, QDateTime::currentDateTime()).ok());
        show();
        QQuickItem *streaming = m_root->waitFor(QStringLiteral("streamingSection"));
        QVERIFY(streaming);
        // The streaming section is awaited first: with the catalogue on the page, the missing row
        // means that no film qualifies, not that the lists are still on their way.
        QVERIFY(!m_root->find(QStringLiteral("resumeSection")));

        // The player keeps where the viewer stopped, with the film's length.
        QVERIFY(prefs.savePlaybackPosition(1, 16'000, 40'000, QDateTime::currentDateTime()).ok());
        QQuickItem *resume = m_root->waitFor(QStringLiteral("resumeSection"));
        QVERIFY(resume);
        QVERIFY(resume->y() < streaming->y());
        QQuickItem *row = TestSupport::findAll(resume, QStringLiteral("movieRow")).value(0);
        QCOMPARE(TestSupport::filmTitles(row), QStringList {"Sang d'Ébène"});
        QQuickItem *card = nullptr;
        // The view returns null until it has created the item, so the call is repeated until a
        // card is there.
        QTRY_VERIFY(QMetaObject::invokeMethod(row, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card),
                                              Q_ARG(int, 0))
                    && card);
        QQuickItem *bar = TestSupport::findAll(card, QStringLiteral("progressBar")).value(0);
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->width(), card->width() * 0.4);
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Name),
                 QStringLiteral("Reprendre — Sang d'Ébène, 40 %"));
        TestSupport::saveShot(m_root->window(), QStringLiteral("home-resume.png"));

        // The player keeps a later position of the same film: the same card's bar moves on.
        const QPointer<QQuickItem> sameCard(card);
        const QPointer<QQuickItem> sameBar(bar);
        QVERIFY(prefs.savePlaybackPosition(1, 24'000, 40'000, QDateTime::currentDateTime()).ok());
        // 24,000 out of 40,000 is 0.6 of the width.
        QTRY_VERIFY(sameCard && sameBar && sameBar->width() == sameCard->width() * 0.6);

        // The Menu key opens the card's menu; Enter takes "Retirer de la liste".
        card->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_root->window(), Qt::Key_Menu);
        QQuickItem *remove = nullptr;
        // The item is looked up again at each try, since it may not exist before the menu opens.
        QTRY_VERIFY((remove = m_root->find(QStringLiteral("removeFromList")))
                    && remove->isVisible());
        // A menu item reads its text as its name.
        QCOMPARE(remove->property("text").toString(), QStringLiteral("Retirer de la liste"));
        // Enter must wait for this focus: pressed earlier, it could go to the card behind the
        // menu.
        QTRY_VERIFY(remove->hasActiveFocus());
        TestSupport::saveShot(m_root->window(), QStringLiteral("home-resume-menu.png"));
        QTest::keyClick(m_root->window(), Qt::Key_Return);
        QTRY_VERIFY(!m_root->find(QStringLiteral("resumeSection")));
        // Taking the film out also clears its stored position, which then reads as 0; the position
        // of film 2 is left untouched.
        QCOMPARE(prefs.getPlaybackPosition(1).value(), 0);
        QCOMPARE(prefs.getPlaybackPosition(2).value(), 20'000);
    }

    void theKeyboardFindsAndOpensAFilm()
    {
        show();
        router().go(QStringLiteral("/streaming"));
        QQuickItem *grid = m_root->waitFor(QStringLiteral("filmsGrid"));
        QVERIFY(grid);
        QTRY_COMPARE(TestSupport::filmTitles(grid).size(), 2);
        QQuickWindow *window = m_root->window();

        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QQuickItem *input = m_root->find(QStringLiteral("searchInput"));
        // The letters that follow go to whatever has the focus, so typing has to wait for the
        // field.
        QTRY_VERIFY(input->hasActiveFocus());
        TestSupport::typeText(window, QStringLiteral("fleuve"));
        QTRY_COMPARE(TestSupport::filmTitles(grid), QStringList {"Le Fleuve"});
        TestSupport::saveShot(window, QStringLiteral("catalogue-search.png"));
        // Escape clears a field that is not empty, and leaves the page where it is.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(TestSupport::filmTitles(grid).size(), 2);
        QCOMPARE(input->property("text").toString(), QString());
        QCOMPARE(router().currentPath(), QStringLiteral("/streaming"));

        // Tab reaches the grid; the arrows move through it, Enter opens the card.
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(grid->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Right);
        // Index 1 is "Le Fleuve", the second of the two films, so Enter has to open /movie/2.
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(router().currentPath(), QStringLiteral("/movie/2"));
    }

    // Tab down the home page brings each control into view; Shift+Tab back up brings it out from
    // under the brand bar.
    void tabKeepsTheFocusedControlInViewUnderTheBar()
    {
        // Built here and not by show(), to choose the size: in a height of 480 the rows do not all
        // fit, and Tab has to scroll the page.
        m_root = std::make_unique<RootWindow>(m_test->context(), QSize(900, 480));
        QQuickItem *page = m_root->waitFor(QStringLiteral("homePage"));
        QVERIFY(page);
        QTRY_VERIFY(m_root->find(QStringLiteral("freeSection")));
        QQuickWindow *window = m_root->window();
        QQuickItem *content = page->property("contentItem").value<QQuickItem *>();
        const qreal barHeight = m_root->find(QStringLiteral("homeTopBar"))->height();
        // Walks from the focused item up through its visual parents, so a button deep inside a
        // section counts as in it. With no focused item the answer is false.
        const auto focusedIn = [&](const QString &name) {
            for (QQuickItem *it = window->activeFocusItem(); it; it = it->parentItem())
                if (it->objectName() == name)
                    return true;
            return false;
        };
        // Gives the top and bottom of the focused item as seen in the page: its place in the
        // content less the scroll position. An item 40 high at 700, with the page scrolled to 500,
        // gives 200 to 240. It needs a focused item, which a successful focusedIn() ensures.
        const auto focusedSpan = [&] {
            QQuickItem *item = window->activeFocusItem();
            const qreal top = item->mapToItem(content, QPointF()).y();
            return std::pair {top - page->property("contentY").toReal(),
                              top + item->height() - page->property("contentY").toReal()};
        };

        // Stops at the first focus inside the last row; the limit of 60 turns a focus that goes
        // round in circles into a failure instead of an endless loop.
        for (int presses = 0; !focusedIn(QStringLiteral("freeSection")); ++presses) {
            QVERIFY2(presses < 60, "Tab never reached the last row");
            QTest::keyClick(window, Qt::Key_Tab);
            // Tab also passes through controls outside the page, whose place means nothing against
            // its scroll position, so these are not measured.
            if (focusedIn(QStringLiteral("homePage"))) {
                const auto [top, bottom] = focusedSpan();
                QVERIFY2(top >= 0 && bottom <= page->height(),
                         qPrintable(QStringLiteral("%1 to %2").arg(top).arg(bottom)));
            }
        }
        // Without any scrolling the checks above would hold trivially, and the way back up would
        // prove nothing.
        QVERIFY(page->property("contentY").toReal() > 0);

        for (int presses = 0; !focusedIn(QStringLiteral("featuredCarousel")); ++presses) {
            QVERIFY2(presses < 60, "Shift+Tab never reached the carousel");
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        const auto [top, bottom] = focusedSpan();
        // On the way up the limit is the bar's lower edge, where 0 was enough on the way down: a
        // control between the two would be inside the page but covered by the bar.
        QVERIFY2(top >= barHeight && bottom <= page->height(),
                 qPrintable(QStringLiteral("%1 to %2").arg(top).arg(bottom)));
    }

    // Drives the controller alone, without a window, and reads what it hands to the router.
    void aSeasonOpensWithItsOwnFirstEpisode()
    {
        SeriesController series(router(), nullptr);
        const auto episode = [](qint64 id, const QString &saison, const QString &number) {
            return Movie(id, QStringLiteral("Kora"), QStringLiteral("Série"), saison, number, {},
                         {}, {}, 0, {}, {}, {}, {});
        };
        // Season texts 2, 1, 2 and 01 with episode texts 5, 1, 3 and 2; an unreadable season 0.
        const QList<Movie> episodes
            = {episode(1, "2", "5"), episode(2, "1", "1"), episode(3, "2", "3"),
               episode(4, "01", "2"), episode(5, "", "1")};
        // The film and the list are wrapped with their own types, because the receiving side can
        // read them back only as the type that was stored.
        series.setRouteData(QVariantMap {{"title", "Kora"},
                                         {"representative", QVariant::fromValue(episodes[0])},
                                         {"episodes", QVariant::fromValue(episodes)}});
        // Five episodes make three seasons: "2" twice, "1" and "01" together as 1, and the empty
        // text as 0.
        QCOMPARE(series.seasonsHeading(), QStringLiteral("3 saisons disponibles"));
        QList<std::tuple<qint64, qint64, QString>> seasons;
        for (const QVariant &season : series.seasons()) {
            const QVariantMap map = season.toMap();
            seasons.append({map["season"].toLongLong(), map["first"].value<Movie>().id(),
                            map["count"].toString()});
        }
        // Each entry is a season, the id of its first episode and its count. Season 2 has episode
        // 5 (id 1) and episode 3 (id 3), so id 3 comes first although it was received later.
        QCOMPARE(seasons,
                 (QList<std::tuple<qint64, qint64, QString>> {
                     {0, 5, "1 épisode"}, {1, 2, "2 épisodes"}, {2, 3, "2 épisodes"}}));

        series.openSeason(2);
        const QVariantMap opened = router().stack().constLast().data.toMap();
        QCOMPARE(opened["season"].toLongLong(), 2);
        // The representative is now the season's own first episode, id 3, and not id 1, which was
        // handed in for the series as a whole.
        QCOMPARE(opened["representative"].value<Movie>().id(), 3);
        QList<qint64> ids;
        for (const Movie &movie : opened["episodes"].value<QList<Movie>>())
            ids.append(movie.id());
        QCOMPARE(ids, (QList<qint64> {3, 1}));
    }
};

// Gives the tests a GUI application, which windows, focus and key events need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestCatalogueScreens)
#include "tst_catalogue_screens.moc"
