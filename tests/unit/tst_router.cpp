/*
 * Checks how the router matches a path to a pattern, how it judges the data handed to a route, and
 * how it moves through two stacks: the pages inside the frame and the screens above it. The
 * navigation tests each take the router from a new TestContext, which starts at /home with the
 * frame shown. They drive it with open(), go() and back(), then read the result from its paths,
 * its depth and frame stack, and the signals it emits.
 */
#include "movie.h"
#include "router.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty pattern stands for no match, because matchesPatterns() turns a null route into an
    // empty string before comparing.
    void matchesPatterns_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("frame path") << "/home"
                                    << "/home";
        QTest::newRow("parameter") << "/movie/42"
                                   << "/movie/:id";
        // The query takes no part in the match: "/event/7?from=list" is matched as "/event/7"
        // would be.
        QTest::newRow("parameter with a query") << "/event/7?from=list"
                                                << "/event/:id";
        // A parameter needs at least one character, so "/movie/" does not match "/movie/:id" with
        // an empty id.
        QTest::newRow("empty parameter") << "/movie/"
                                         << "";
        // A parameter covers a single segment: ":id" may take "1" but not "1/2".
        QTest::newRow("extra segment") << "/movie/1/2"
                                       << "";
        QTest::newRow("unknown") << "/nowhere"
                                 << "";
    }

    void matchesPatterns()
    {
        QFETCH(QString, path);
        QFETCH(QString, pattern);
        const RouteDefinition *route = Router::match(path);
        QCOMPARE(route ? route->pattern : QString(), pattern);
    }

    void checksRouteData_data()
    {
        // The kind travels through the table as an int and is cast back to RouteData in
        // checksRouteData().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("accepted");
        const Movie movie(7, QStringLiteral("A"), {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, {});
        // The parameter's type tells the compiler to read the nested braces in the rows as a
        // QVariantMap before it is wrapped in a QVariant.
        const auto map = [](QVariantMap m) { return QVariant(m); };
        QTest::newRow("movie") << int(RouteData::Movie) << QVariant::fromValue(movie) << true;
        QTest::newRow("movie missing") << int(RouteData::Movie) << QVariant() << false;
        // A map with a film's id is still refused: the variant has to hold a Movie itself.
        QTest::newRow("movie as a map")
            << int(RouteData::Movie) << map({{QStringLiteral("id"), 7}}) << false;
        QTest::newRow("payment map")
            << int(RouteData::PaymentMap)
            << map({{QStringLiteral("type"), QStringLiteral("ticket")}}) << true;
        QTest::newRow("payment text")
            << int(RouteData::PaymentMap) << QVariant(QStringLiteral("x")) << false;
        // This row and the next show which key counts: the url is required, the title may be left
        // out.
        QTest::newRow("annonce without title")
            << int(RouteData::Annonce) << map({{QStringLiteral("url"), QStringLiteral("u")}})
            << true;
        QTest::newRow("annonce without url")
            << int(RouteData::Annonce) << map({{QStringLiteral("title"), QStringLiteral("t")}})
            << false;
        QTest::newRow("seasons") << int(RouteData::SeriesSeasons)
                                 << map({{QStringLiteral("title"), QStringLiteral("S")},
                                         {QStringLiteral("representative"),
                                          QVariant::fromValue(movie)},
                                         {QStringLiteral("episodes"), QVariantList()}})
                                 << true;
        // The same three keys are accepted for SeriesSeasons in the row above; SeriesEpisodes asks
        // for a season as well.
        QTest::newRow("episodes without season")
            << int(RouteData::SeriesEpisodes)
            << map({{QStringLiteral("title"), QStringLiteral("S")},
                    {QStringLiteral("representative"), QVariant::fromValue(movie)},
                    {QStringLiteral("episodes"), QVariantList()}})
            << false;
        // The key is present but holds a number, so the check has to look at the value's type and
        // not just at the key.
        QTest::newRow("representative not a film")
            << int(RouteData::SeriesSeasons)
            << map({{QStringLiteral("title"), QStringLiteral("S")},
                    {QStringLiteral("representative"), 3},
                    {QStringLiteral("episodes"), QVariantList()}})
            << false;
    }

    void checksRouteData()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, data);
        QFETCH(bool, accepted);
        // checkData() reports acceptance by an empty result, hence the comparison of isEmpty()
        // with the expected flag.
        QCOMPARE(Router::checkData(static_cast<RouteData>(kind), data).isEmpty(), accepted);
    }

    void opensGoesAndGoesBack()
    {
        TestSupport::TestContext test;
        Router &router = *test.context().router();
        QCOMPARE(router.framePath(), QStringLiteral("/home"));
        QVERIFY(router.frameShown());

        router.open(QStringLiteral("/about"));
        router.open(QStringLiteral("/cgu"));
        // The depth counts the screens above the frame and not the frame: /about and /cgu make 2,
        // with /home still beneath them.
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.currentPath(), QStringLiteral("/cgu"));
        QVERIFY(router.back());
        QCOMPARE(router.currentPath(), QStringLiteral("/about"));

        // Going to a frame path clears everything above the frame and changes the tab.
        router.go(QStringLiteral("/plus"));
        QCOMPARE(router.depth(), 0);
        QCOMPARE(router.framePath(), QStringLiteral("/plus"));
        // With nothing above the frame and a single page in it, back() has nowhere to go and
        // returns false.
        QVERIFY(!router.back());

        // Going elsewhere replaces the whole stack, the frame included.
        router.go(QStringLiteral("/login"));
        QVERIFY(!router.frameShown());
        // A depth of 1 does not mean that back() can move: without the frame, /login is the bottom
        // of the stack, and it takes /register on top of it to make going back possible.
        QCOMPARE(router.depth(), 1);
        QVERIFY(!router.back());
        router.open(QStringLiteral("/register"));
        QVERIFY(router.back());
        QCOMPARE(router.currentPath(), QStringLiteral("/login"));

        // Opening a tab path from a screen above the frame brings the frame back with it.
        router.open(QStringLiteral("/streaming"));
        QVERIFY(router.frameShown());
        QCOMPARE(router.depth(), 0);
        // The frame returns with the opened tab alone; the /home and /plus shown in it earlier are
        // not restored.
        QCOMPARE(router.frameStack(), QStringList {"/streaming"});
    }

    void theFrameHasItsOwnStack()
    {
        TestSupport::TestContext test;
        Router &router = *test.context().router();
        QSignalSpy pushed(&router, &Router::framePushed);
        QSignalSpy popped(&router, &Router::framePopped);
        QSignalSpy reset(&router, &Router::frameReset);

        router.open(QStringLiteral("/streaming"));
        // From inside the frame, open() adds a tab path to the frame's stack and leaves the depth
        // at 0, whereas go() replaces that stack, as the /rental step below shows.
        QCOMPARE(router.frameStack(), (QStringList {"/home", "/streaming"}));
        QCOMPARE(router.currentPath(), QStringLiteral("/streaming"));
        QCOMPARE(router.depth(), 0);
        QCOMPARE(pushed.size(), 1);

        // A screen above the frame goes back first, then the frame's own page.
        router.open(QStringLiteral("/about"));
        QVERIFY(router.back());
        QCOMPARE(router.framePath(), QStringLiteral("/streaming"));
        QVERIFY(router.back());
        QCOMPARE(popped.size(), 1);
        QCOMPARE(router.frameStack(), QStringList {"/home"});
        QVERIFY(!router.back());

        // A tab replaces the frame's stack; the tab already shown changes nothing.
        router.open(QStringLiteral("/streaming"));
        router.go(QStringLiteral("/rental"));
        QCOMPARE(router.frameStack(), QStringList {"/rental"});
        router.go(QStringLiteral("/rental"));
        // Counts both calls: going from /streaming to /rental resets the frame once, and the
        // second go() to /rental emits nothing.
        QCOMPARE(reset.size(), 1);
    }

    void unknownPathShowsOurOwnPage()
    {
        TestSupport::TestContext test;
        Router &router = *test.context().router();
        QSignalSpy pushed(&router, &Router::pushed);
        router.open(QStringLiteral("/nowhere"));
        QCOMPARE(pushed.size(), 1);
        // The first constFirst() picks the emission and the second its first argument, a QVariant
        // holding the RouteEntry.
        const auto entry = pushed.constFirst().constFirst().value<RouteEntry>();
        QVERIFY(entry.source.toString().endsWith(QStringLiteral("NotFoundScreen.qml")));
        // An unknown path counts as an ordinary screen; a build error here would mean the failure
        // handling tested in twoBuildFailuresReturnHomeOnce().
        QVERIFY(entry.buildError.isEmpty());
    }

    void detailsShowTheFilmPassed()
    {
        TestSupport::TestContext test;
        Router &router = *test.context().router();
        QSignalSpy pushed(&router, &Router::pushed);
        const Movie movie(5, QStringLiteral("Passé"), {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, {});
        // The path's id and the film's id differ on purpose: the entry must carry the film passed,
        // 5, whatever the path says.
        router.open(QStringLiteral("/movie/99"), QVariant::fromValue(movie));
        const auto entry = pushed.constFirst().constFirst().value<RouteEntry>();
        QVERIFY(entry.buildError.isEmpty());
        QCOMPARE(entry.data.value<Movie>().id(), 5);
    }

    void twoBuildFailuresReturnHomeOnce()
    {
        TestSupport::TestContext test;
        Router &router = *test.context().router();
        // Starting away from /home makes the final check of framePath() meaningful, and the spy is
        // created after this call so that it counts just what the failures cause.
        router.go(QStringLiteral("/streaming"));
        QSignalSpy resets(&router, &Router::reset);
        // Each ignoreMessage() call covers one message and fails the test if that message does not
        // come, so two failures need two calls, both made before the paths are opened.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^ZELVANO build error: ")));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^ZELVANO build error: ")));
        router.open(QStringLiteral("/player")); // no film
        router.open(QStringLiteral("/payment"), QStringLiteral("x")); // not a map
        // The return home is put off until the event loop runs. Both failures happen before that,
        // so the second has to join the pending return; one reset instead of two is what the last
        // checks prove.
        QVERIFY(router.returnHomePending());
        QCOMPARE(resets.size(), 0);
        QTRY_VERIFY(!router.returnHomePending());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(router.framePath(), QStringLiteral("/home"));
        QCOMPARE(router.depth(), 0);
    }
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
