/*
 * Drives a HomeController against a RecordingServer that plays the catalogue API, and checks its
 * states, rows, featured films, navigation and carousel timer. Before each test, init() gives the
 * four list endpoints a default answer and builds a fresh context aimed at the server. A test then
 * replaces the answers it cares about before it constructs the controller, because construction
 * starts the loading. Replies arrive through the event loop, so what depends on them is awaited
 * with the QTRY_ macros, while what follows directly from a call is compared at once. The two
 * tables at the end check static calculations that need no controller.
 */
#include "home_controller.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

using TestSupport::RecordingServer;

namespace {

// The title and forfait go in unescaped, so neither may hold a quote or a backslash. Both are
// given to one arg() call, which fills %2 and %3 in a single pass: a "%3" inside the title would
// stay as it is.
QByteArray filmJson(int id, const QString &title,
                    const QString &forfait = QStringLiteral("Gratuit"))
{
    return QStringLiteral(R"({"id": %1, "title": "%2", "type": "Film", "forfait": "%3"})")
        .arg(id)
        .arg(title, forfait)
        .toUtf8();
}

// The season is written as a JSON number and the episode as text. Each chained arg() fills the
// lowest marker still left, so the calls must stay in the order of the markers and the title must
// not hold one itself.
QByteArray episodeJson(int id, const QString &title, int season, int episode)
{
    return QStringLiteral(
               R"({"id": %1, "title": "%2", "type": "Série", "saison": %3, "episode": "%4"})")
        .arg(id)
        .arg(title)
        .arg(season)
        .arg(episode)
        .toUtf8();
}

// The elements must already be encoded JSON values; an empty list gives "[]".
QByteArray array(const QList<QByteArray> &elements)
{
    return '[' + elements.join(',') + ']';
}

// Ids run upwards from firstId and are repeated in the titles: films(2, 100) gives 100 and 101,
// named "Film 100" and "Film 101".
QList<QByteArray> films(int count, int firstId = 1)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out.append(filmJson(firstId + i, QStringLiteral("Film %1").arg(firstId + i)));
    return out;
}

// These names are the keys under which the server's answers are set and its requests counted, so
// they must match the endpoints the client really asks for.
const QString allMovies = QStringLiteral("getAllMovies");
const QString subscription = QStringLiteral("getMoviesForSubscription");
const QString rental = QStringLiteral("getMoviesForRental");
const QString freeMovies = QStringLiteral("getFreeMovies");

} // namespace

// The server lives for the whole run while the context is rebuilt for each test.
// statesAndTheRequestsEachOneMakes() compares absolute request counts, which works because it is
// declared first, before another test has asked for anything.
class TestHomeController : public QObject
{
    Q_OBJECT

private:
    RecordingServer m_server;
    // Declared after the server its requests go to, so that it would also be destroyed before it.
    std::unique_ptr<TestSupport::TestContext> m_test;

    // Usable only between init() and cleanup(), since the pointer is null outside them.
    AppContext &context() { return m_test->context(); }
    int requests(const QString &endpoint) const { return m_server.requestCount(endpoint); }

private Q_SLOTS:
    void init()
    {
        // Seven films are more than the five the carousel features. The other lists start at 100,
        // 200 and 300, so an id tells which list a film came from.
        m_server.answer(allMovies, array(films(7)));
        m_server.answer(subscription, array(films(2, 100)));
        m_server.answer(rental, array(films(2, 200)));
        // The free films come wrapped in an object under "message", while the other three lists
        // are bare arrays.
        m_server.answer(freeMovies, R"({"message": )" + array(films(2, 300)) + "}");
        m_test = std::make_unique<TestSupport::TestContext>(
            AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
    }

    void cleanup()
    {
        // Requests a test left waiting are answered and ended before the context goes: a reply
        // destroyed unanswered would leave its fetch suspended for good.
        for (const QString &endpoint : {allMovies, subscription, rental, freeMovies})
            m_server.release(endpoint);
        const QList<AsyncProvider *> lists
            = {context().allMoviesProvider(), context().freeMoviesProvider(),
               context().rentalMoviesProvider(), context().subscriptionMoviesProvider()};
        // The macro runs the event loop between its checks, which is what lets the released
        // replies reach the lists.
        QTRY_VERIFY(std::none_of(lists.cbegin(), lists.cend(),
                                 [](const AsyncProvider *list) { return list->fetching(); }));
        m_test.reset();
    }

    void statesAndTheRequestsEachOneMakes()
    {
        // Replaces the default from init() before the controller exists, so that its very first
        // request fails.
        m_server.answer(allMovies, R"({"error": "Base indisponible"})");
        HomeController home(HomeServices::fromContext(context()), nullptr);
        // Nothing has returned to the event loop since construction, so the reply cannot have been
        // handled yet and Loading is certain to be seen.
        QCOMPARE(home.state(), HomeController::State::Loading);
        QTRY_COMPARE(home.state(), HomeController::State::Error);
        // The rows belong to the page that shows the list: nothing else was asked for.
        QCOMPARE(m_server.requests().size(), 1);

        // The good answer must be in place before retry() sends its request.
        m_server.answer(allMovies, array(films(7)));
        home.retry();
        QCOMPARE(home.state(), HomeController::State::Loading);
        QTRY_COMPARE(home.state(), HomeController::State::Data);
        QCOMPARE(requests(allMovies), 2);
        // The three rows start loading only once the page has data, so they are awaited
        // separately, and each must have cost a single request.
        QTRY_VERIFY(home.streamingRow()->shown() && home.rentalRow()->shown()
                    && home.freeRow()->shown());
        for (const QString &endpoint : {subscription, rental, freeMovies})
            QCOMPARE(requests(endpoint), 1);

        // Pull-to-refresh asks for the four lists again; the page keeps what it shows meanwhile.
        m_server.hold(allMovies);
        m_server.hold(rental);
        home.refresh();
        // With two replies held, the counts show the requests going out while those lists are
        // still loading. All films stands at 3: the failed load, the retry and this refresh. The
        // others stand at 2: their first load and this refresh.
        QTRY_COMPARE(requests(allMovies), 3);
        QTRY_COMPARE(requests(rental), 2);
        QTRY_COMPARE(requests(subscription), 2);
        QTRY_COMPARE(requests(freeMovies), 2);
        QCOMPARE(home.state(), HomeController::State::Data);
        // The seven films of the earlier answer still feed the carousel, cut to five, although the
        // new all-films reply is being held.
        QCOMPARE(home.featured()->count(), 5);
        QVERIFY(home.rentalRow()->shown());

        // "Réessayer" is the all-films list only.
        m_server.answer(allMovies, R"({"error": "Base indisponible"})");
        // The error is set while the refresh is still waiting, so releasing it ends that refresh
        // in Error even though films were on show.
        m_server.release(allMovies);
        QTRY_COMPARE(home.state(), HomeController::State::Error);
        home.retry();
        // One more than the three counted above. The rental request of the refresh is still held
        // at this point; cleanup() releases it.
        QTRY_COMPARE(requests(allMovies), 4);
        QCOMPARE(requests(subscription), 2);
        QCOMPARE(requests(freeMovies), 2);
    }

    void rowsShowTheirFirstFifteenEntriesOrNothing()
    {
        // Sixteen films, 100 to 115, are enough to fill the row without the series, which is
        // placed first in the answer to show that it does not take the first place.
        QList<QByteArray> streaming = films(16, 100);
        streaming.prepend(episodeJson(90, QStringLiteral("Série S"), 1, 1));
        m_server.answer(subscription, array(streaming));
        m_server.drop(rental);
        m_server.answer(freeMovies, R"({"message": []})");

        HomeController home(HomeServices::fromContext(context()), nullptr);
        QTRY_VERIFY(home.streamingRow()->shown());
        const QList<DisplayItem> &items = home.streamingRow()->items();
        QCOMPARE(items.size(), HomeRow::maxEntries);
        QVERIFY(std::none_of(items.cbegin(), items.cend(),
                             [](const DisplayItem &item) { return item.isSeries; }));
        // The series with id 90 led the answer, yet the row begins with the first film.
        QCOMPARE(items.constFirst().movie.id(), qint64(100));
        QCOMPARE(home.streamingRow()->rowCount(), HomeRow::maxEntries);

        // Both lists must have finished before the rows are checked, since a row that is still
        // loading would be hidden too. The dropped rental connection also ends with a value, so it
        // hides its row just as the empty free list does.
        QTRY_VERIFY(context().rentalMoviesProvider()->hasValue());
        QTRY_VERIFY(context().freeMoviesProvider()->hasValue());
        QVERIFY(!home.rentalRow()->shown());
        QVERIFY(!home.freeRow()->shown());
    }

    void featuredAreTheFirstFiveRecordsUngrouped()
    {
        QList<QByteArray> all = films(6);
        all.prepend(episodeJson(50, QStringLiteral("Série S"), 2, 1));
        m_server.answer(allMovies, array(all));
        HomeController home(HomeServices::fromContext(context()), nullptr);
        QTRY_COMPARE(home.featured()->count(), 5);
        // The episode comes first and is kept as a plain record, so the five are 50, 1, 2, 3 and
        // 4; films 5 and 6 are left out.
        QCOMPARE(home.featured()->movies().constFirst().id(), qint64(50));
        QCOMPARE(home.featured()->movies().constLast().id(), qint64(4));
    }

    void navigation()
    {
        // The three episodes of "S" arrive in reverse order, season 2 before season 1, so that the
        // order received and the viewing order can be told apart below.
        m_server.answer(subscription,
                        array({filmJson(7, QStringLiteral("Yeelen")),
                               episodeJson(21, QStringLiteral("S"), 2, 1),
                               episodeJson(12, QStringLiteral("S"), 1, 2),
                               episodeJson(11, QStringLiteral("S"), 1, 1)}));
        HomeController home(HomeServices::fromContext(context()), nullptr);
        Router &router = *context().router();
        QTRY_VERIFY(home.streamingRow()->shown());

        home.streamingRow()->open(0);
        QCOMPARE(router.currentPath(), QStringLiteral("/movie/7"));
        QCOMPARE(router.stack().constLast().data.value<Movie>().title(), QStringLiteral("Yeelen"));

        // The film is item 0 and the three episodes together form item 1, so opening it leads to
        // the seasons of the series.
        home.streamingRow()->open(1);
        QCOMPARE(router.currentPath(), QStringLiteral("/series-seasons"));
        const QVariantMap seasons = router.stack().constLast().data.toMap();
        QVERIFY(router.stack().constLast().buildError.isEmpty());
        QCOMPARE(seasons.value("title").toString(), QStringLiteral("S"));
        // The representative is the first episode received, 21, although it is the last in viewing
        // order.
        QCOMPARE(seasons.value("representative").value<Movie>().id(), qint64(21));
        QList<qint64> ids;
        for (const Movie &episode : seasons.value("episodes").value<QList<Movie>>())
            ids.append(episode.id());
        // The episodes are handed over by season and then by episode: 11 is 1x1, 12 is 1x2 and 21
        // is 2x1.
        QCOMPARE(ids, (QList<qint64> {11, 12, 21}));

        const QList<std::pair<HomeRow *, QString>> seeAll
            = {{home.rentalRow(), QStringLiteral("/rental-catalog")},
               {home.freeRow(), QStringLiteral("/free")}};
        for (const auto &[row, path] : seeAll) {
            row->seeAll();
            QCOMPARE(router.currentPath(), path);
        }
        home.openNotifications();
        QCOMPARE(router.currentPath(), QStringLiteral("/notifications"));

        // The streaming screen opens inside the frame, above the home screen.
        router.go(QStringLiteral("/home"));
        // Both screens are found in frameStack() while depth() stays 0, so nothing has been put
        // above the frame.
        home.openSearch();
        QCOMPARE(router.frameStack(), (QStringList {"/home", "/streaming"}));
        QCOMPARE(router.depth(), 0);
        // Going back to the home screen first lets the row's own link be tested from the same
        // starting point as the search.
        QVERIFY(router.back());
        home.streamingRow()->seeAll();
        QCOMPARE(router.frameStack(), (QStringList {"/home", "/streaming"}));
    }

    void carouselAdvance()
    {
        HomeController home(HomeServices::fromContext(context()), nullptr);
        QSignalSpy advanced(&home, &HomeController::advanceRequested);
        QTRY_COMPARE(home.featured()->count(), 5);
        const QTimer &timer = home.advanceTimer();
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 5000);

        // The tick is called by hand, so the test does not wait five seconds for each advance.
        home.tickCarousel();
        QCOMPARE(advanced.count(), 1);

        // A page above the home screen inside the frame: the timer runs on, its ticks do
        // nothing. A screen above the whole frame leaves the carousel turning.
        Router &router = *context().router();
        router.open(QStringLiteral("/streaming"));
        home.tickCarousel();
        QCOMPARE(advanced.count(), 1);
        QVERIFY(timer.isActive());
        // The streaming page still covers the home screen within the frame, so a further screen on
        // top changes nothing and the count stays at 1.
        router.open(QStringLiteral("/notifications"));
        home.tickCarousel();
        QCOMPARE(advanced.count(), 1);
        // Two steps back, one for the notifications and one for the streaming page, bring the home
        // screen to the front again.
        router.back();
        router.back();
        home.tickCarousel();
        QCOMPARE(advanced.count(), 2);
        router.open(QStringLiteral("/notifications"));
        home.tickCarousel();
        QCOMPARE(advanced.count(), 3);
        router.back();

        // Held: no advance; released: the next one a full interval later.
        home.holdCarousel();
        QVERIFY(!timer.isActive());
        // A tick that comes while the carousel is held must be ignored as well, not only the timer
        // stopped.
        home.tickCarousel();
        QCOMPARE(advanced.count(), 3);
        home.releaseCarousel();
        QVERIFY(timer.isActive());
        // Shows that the interval starts afresh and does not resume where it stopped; the 100 ms
        // of slack allow for the time that passes before this check.
        QVERIFY(timer.remainingTime() > 4900);
    }

    void noCarouselWithoutFilms()
    {
        // An empty list is a successful answer, so the state is Data and not Error, but there is
        // nothing to turn.
        m_server.answer(allMovies, "[]");
        HomeController home(HomeServices::fromContext(context()), nullptr);
        QTRY_COMPARE(home.state(), HomeController::State::Data);
        QCOMPARE(home.featured()->count(), 0);
        QVERIFY(!home.advanceTimer().isActive());
    }

    void floatingBar_data()
    {
        // The offset runs from 0, fully in place, down to minus the bar's height. A positive
        // "scrolled" moves the bar out and a negative one brings it back.
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("scrolled");
        QTest::addColumn<qreal>("contentY");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("leaves with the page") << qreal(0) << qreal(20) << qreal(20) << qreal(-20);
        // -50 - 30 would be -80, which is stopped at the height of 56.
        QTest::newRow("no further than its height")
            << qreal(-50) << qreal(30) << qreal(400) << qreal(-56);
        QTest::newRow("comes back on scroll-up")
            << qreal(-56) << qreal(-10) << qreal(390) << qreal(-46);
        // -5 + 40 would be 35, which is stopped at 0 so the bar never moves below its place.
        QTest::newRow("fully back") << qreal(-5) << qreal(-40) << qreal(300) << qreal(0);
        QTest::newRow("in place at the top") << qreal(-56) << qreal(-300) << qreal(0) << qreal(0);
        // A negative contentY is a page pulled beyond its top.
        QTest::newRow("in place while pulled")
            << qreal(-20) << qreal(-40) << qreal(-30) << qreal(0);
    }

    void floatingBar()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, scrolled);
        QFETCH(qreal, contentY);
        QTEST(HomeController::floatingBarOffset(offset, scrolled, contentY, 56), "expected");
    }

    void slideDecodeSize_data()
    {
        QTest::addColumn<QSizeF>("slide");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("decoded");
        // Beyond 720 x 440 the slide's shape is kept at that bound.
        QTest::newRow("wide window") << QSizeF(1191, 220) << qreal(1) << QSize(720, 133);
        // 1191 x 220 doubled is 2382 x 440. The width is brought down to 720 and the height by the
        // same ratio, 440 x 720 / 2382, which rounds to 133: the same size as at scale 1.
        QTest::newRow("wide window, HiDPI") << QSizeF(1191, 220) << qreal(2) << QSize(720, 133);
        QTest::newRow("narrow window") << QSizeF(300, 220) << qreal(1) << QSize(300, 220);
        QTest::newRow("narrow window, 1.5") << QSizeF(300, 220) << qreal(1.5) << QSize(450, 330);
        // Exactly at the height bound and under the width bound, so nothing is reduced.
        QTest::newRow("narrow window, HiDPI") << QSizeF(300, 220) << qreal(2) << QSize(600, 440);
        // A slide without width has no shape to keep, and the expected result is an invalid QSize.
        QTest::newRow("not laid out") << QSizeF(0, 220) << qreal(1) << QSize();
    }

    void slideDecodeSize()
    {
        QFETCH(QSizeF, slide);
        QFETCH(qreal, scale);
        QTEST(HomeController::slideDecodeSize(slide.width(), slide.height(), scale), "decoded");
    }
};

// A QCoreApplication is enough, as no window is shown. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHomeController)
#include "tst_home_controller.moc"
