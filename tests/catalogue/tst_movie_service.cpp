/*
 * Calls MovieService against a RecordingServer and checks which films, or which failure, each
 * shape of answer produces. getAllMovies() returns a result that can carry a failure message,
 * while the other calls return a plain list that is empty when something goes wrong. A test sets
 * the server's answer first, then waits for the coroutine with awaitTask() and compares the
 * titles. One test looks below the lists, at the text pool they share.
 */
#include "await_task.h"
#include "movie_service.h"
#include "recording_server.h"
#include "test_support.h"
#include "text_pool.h"

#include <QCoroTask>
#include <QTest>
#include <QUrlQuery>

using TestSupport::RecordingServer;

namespace {

// The price of the first film and the id of the second are sent as text, so the usual answer also
// covers numbers in that form.
const QByteArray twoFilms = R"([{"id": 1, "title": "Yeelen", "type": "Film", "prix": "1500"},
                                {"id": "2", "title": "Touki Bouki", "type": "Film"}])";
// Well-formed JSON whose first film is fine and whose second has a number for a title. It shows
// that one unreadable film costs the whole list.
const QByteArray unreadableSecond = R"([{"id": 1, "title": "Yeelen"}, {"id": 2, "title": 5}])";

// Reduces films to their titles in the order received. The tests call it as ::titles, because
// QFETCH creates a local variable of the same name that hides it.
QStringList titles(const QList<Movie> &movies)
{
    QStringList out;
    for (const Movie &movie : movies)
        out.append(movie.title());
    return out;
}

} // namespace

class TestMovieService : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests, so each sets the answers it needs and looks at the latest request,
    // not at a total.
    RecordingServer m_server;
    std::unique_ptr<TestSupport::TestContext> m_context;

    // Goes through the current context, so it may be called only after init() has built one.
    MovieService &service() { return m_context->context().movieService(); }

private Q_SLOTS:
    void init()
    {
        m_context = std::make_unique<TestSupport::TestContext>(
            AppContext::Options {.apiBaseUrl = m_server.apiBaseUrl()});
    }

    void cleanup() { m_context.reset(); }

    void allMoviesAnswerShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("failure"); // empty: the call succeeds

        const QStringList none;
        QTest::newRow("array") << twoFilms << false << QStringList {"Yeelen", "Touki Bouki"}
                               << QString();
        // Text printed before the JSON is passed over and the array after it is still read.
        QTest::newRow("after a PHP warning")
            << QByteArray("<br />\n<b>Warning</b>: Undefined variable $x<br />\n") + twoFilms
            << false << QStringList {"Yeelen", "Touki Bouki"} << QString();
        QTest::newRow("error text") << QByteArray(R"({"error": "Base indisponible"})") << false
                                    << none << QStringLiteral("Base indisponible");
        // An error that is not text is still reported, in its JSON form.
        QTest::newRow("error of another type")
            << QByteArray(R"({"error": 503})") << false << none << QStringLiteral("503");
        // A null error counts as no error, so the call succeeds without films.
        QTest::newRow("null error")
            << QByteArray(R"({"error": null, "message": []})") << false << none << QString();
        QTest::newRow("object without error")
            << QByteArray(R"({"message": "ok"})") << false << none << QString();
        QTest::newRow("one unreadable film") << unreadableSecond << false << none
                                             << QStringLiteral("Réponse illisible du catalogue");
        QTest::newRow("an element that is not an object")
            << QByteArray(R"([{"id": 1}, 2])") << false << none
            << QStringLiteral("Réponse illisible du catalogue");
        // The film is unreadable here too, but the trailing comma means that the text is not JSON
        // at all. That counts as a success without films, and only well-formed JSON gives the
        // unreadable-answer failure.
        QTest::newRow("unreadable film in text that is not JSON")
            << QByteArray(R"([{"title": 5}, ])") << false << none << QString();
        QTest::newRow("no JSON at all")
            << QByteArray("<html>Maintenance</html>") << false << none << QString();
        // The message of a transport failure is not fixed here: "*" asks only that the call fail.
        QTest::newRow("connection dropped") << QByteArray() << true << none << QStringLiteral("*");
    }

    void allMoviesAnswerShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QStringList, titles);
        QFETCH(QString, failure);
        if (drop)
            m_server.drop(QStringLiteral("getAllMovies"));
        else
            m_server.answer(QStringLiteral("getAllMovies"), body);

        const auto result = TestSupport::awaitTask(service().getAllMovies());

        QCOMPARE(result.ok(), failure.isEmpty());
        // The message is compared only for a failed call whose row names one; titles are compared
        // in order.
        if (result.ok())
            QCOMPARE(::titles(result.value()), titles);
        else if (failure != QLatin1String("*"))
            QCOMPARE(result.failure().message, failure);
    }

    // The catching calls: each reads one answer shape and turns everything else into no films.
    void catchingCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");

        const QStringList both = {"Yeelen", "Touki Bouki"};
        const QByteArray underMessage = R"({"message": )" + twoFilms + "}";
        // These are endpoint names, which differ from some of the method names: getRentalMovies()
        // asks for getMoviesForRental.
        const QStringList calls = {"getFreeMovies", "getMoviesForRental",
                                   "getMoviesForSubscription", "getRentedMoviesByUser"};
        for (const QString &call : calls) {
            // Only the free films are read from under "message". Each call is also given the shape
            // meant for the others, which must yield no films and not be accepted by leniency.
            const bool free = call == QLatin1String("getFreeMovies");
            QTest::addRow("%s: its shape", qPrintable(call))
                << call << (free ? underMessage : twoFilms) << both;
            QTest::addRow("%s: the other shape", qPrintable(call))
                << call << (free ? twoFilms : underMessage) << QStringList();
            QTest::addRow("%s: one unreadable film", qPrintable(call))
                << call << (free ? R"({"message": )" + unreadableSecond + "}" : unreadableSecond)
                << QStringList();
            QTest::addRow("%s: error object", qPrintable(call))
                << call << QByteArray(R"({"error": "non"})") << QStringList();
        }
        // The key appears twice, first with an empty array, and the later one is used.
        QTest::newRow("getFreeMovies: last message counts")
            << QStringLiteral("getFreeMovies")
            << QByteArray(R"({"message": [], "message": )" + twoFilms + "}") << both;
        QTest::newRow("getFreeMovies: message not an array")
            << QStringLiteral("getFreeMovies") << QByteArray(R"({"message": "aucun film"})")
            << QStringList();
    }

    void catchingCalls()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        m_server.answer(call, body);

        QList<Movie> movies;
        if (call == QLatin1String("getFreeMovies"))
            movies = TestSupport::awaitTask(service().getFreeMovies());
        else if (call == QLatin1String("getMoviesForRental"))
            movies = TestSupport::awaitTask(service().getRentalMovies());
        else if (call == QLatin1String("getMoviesForSubscription"))
            movies = TestSupport::awaitTask(service().getSubscriptionMovies());
        else
            movies = TestSupport::awaitTask(service().getRentedMoviesByUser(7));

        QCOMPARE(::titles(movies), titles);
        // Many rows expect an empty list, which a call to the wrong endpoint could also give, so
        // the path that was asked for is checked as well.
        QCOMPARE(m_server.requests().constLast().path, call);
    }

    void catchingCallsSwallowTransportFailures()
    {
        const QString endpoint = QStringLiteral("getMoviesForRental");
        m_server.drop(endpoint);
        // The call returns a bare list, so a dropped connection looks just like an answer without
        // films.
        QVERIFY(TestSupport::awaitTask(service().getRentalMovies()).isEmpty());
    }

    // The same film in two lists, and a field two films repeat, are held once; texts that no
    // list holds any more are let go at the next reading.
    void listsShareTheirTexts()
    {
        // The titles end in "- listes" so that no film of another test holds the same text in the
        // pool.
        const QByteArray tagged
            = R"([{"id": 31, "title": "Sarraounia - listes", "type": "Film", "auteur": "Med Hondo"},
                  {"id": 32, "title": "Camp de Thiaroye - listes", "type": "Film"}])";
        m_server.answer(QStringLiteral("getAllMovies"), tagged);
        m_server.answer(QStringLiteral("getFreeMovies"), R"({"message": )" + tagged + "}");
        m_server.answer(QStringLiteral("getMoviesForRental"), twoFilms);
        // Equal content is not enough: the same data address shows that both strings share one
        // buffer.
        const auto sameText = [](const QString &a, const QString &b) {
            return a == b && a.constData() == b.constData();
        };
        {
            // The block ends the life of both lists, after which none of them holds these texts
            // any more.
            const auto all = TestSupport::awaitTask(service().getAllMovies());
            const QList<Movie> free = TestSupport::awaitTask(service().getFreeMovies());
            QVERIFY(all.ok());
            QCOMPARE(all.value().size(), 2);
            QCOMPARE(free.size(), 2);
            QVERIFY(sameText(all.value()[0].title(), free[0].title()));
            QVERIFY(sameText(all.value()[0].auteur(), free[0].auteur()));
            QVERIFY(sameText(all.value()[0].type(), all.value()[1].type()));
            QVERIFY(sameText(all.value()[1].type(), free[1].type()));
        }
        // Whether the pool has a copy of `text`: else it takes the one it is given.
        const auto pooled = [](const QString &text) {
            // Built from the characters, this string has a buffer of its own. If intern() returns
            // another address, the pool already had the text; if it returns this one, the text was
            // new.
            const QString own(text.constData(), text.size());
            return TextPool::catalogue().intern(own).constData() != own.constData();
        };
        // Read while the list it gives is still held: what that list holds stays.
        TestSupport::awaitTask(service().getRentalMovies());
        // The rental answer does not contain this film, and the lists that did are gone, so that
        // reading has let its title go.
        QVERIFY(!pooled(QStringLiteral("Camp de Thiaroye - listes")));
        // The list just read was a temporary and is already destroyed, but its texts remain
        // because no reading has followed it.
        QVERIFY(pooled(QStringLiteral("Touki Bouki")));
    }

    void rentedMoviesAskForTheUser()
    {
        const QString path = QStringLiteral("getRentedMoviesByUser");
        m_server.answer(path, twoFilms);

        QCOMPARE(TestSupport::awaitTask(service().getRentedMoviesByUser(7)).size(), 2);

        const auto request = m_server.requests().constLast();
        QCOMPARE(request.path, path);
        // The whole query is compared, so a further parameter would fail the test; the number 7 is
        // sent as text.
        QCOMPARE(request.query.queryItems(), (QList<QPair<QString, QString>> {{"id", "7"}}));
    }
};

QTEST_GUILESS_MAIN(TestMovieService)
#include "tst_movie_service.moc"
