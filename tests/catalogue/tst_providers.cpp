/*
 * Checks how a provider shares one fetch among its watchers, keeps the answer, and fetches again
 * when invalidated. Most tests replace the network with a fake whose requests are numbered from 0
 * in the order they were made; the test answers them by number, in the order it likes, and the
 * provider's state changes at once. The last test runs the application's real providers against a
 * local server and waits for their answers in the event loop.
 */
#include "async_provider.h"
#include "fake_fetch.h"
#include "movies_provider.h"
#include "provider_family.h"
#include "recording_server.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using TestSupport::FakeFetch;
using TestSupport::RecordingServer;

namespace {

QString valueOf(const AsyncProvider &provider)
{
    // Read as text so that it can be compared directly with the strings the fakes answer.
    return provider.value().toString();
}

} // namespace

class TestProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstWatchRunsTheFetchOnceAndKeepsTheAnswer()
    {
        FakeFetch fake;
        AsyncProvider provider(fake.fetch());
        QSignalSpy settled(&provider, &AsyncProvider::settled);

        provider.invalidate(); // nothing to discard before anyone watched
        QCOMPARE(fake.count(), 0);
        QVERIFY(!provider.loading());

        provider.watch();
        provider.watch(); // a second watcher shares the running request
        QCOMPARE(fake.count(), 1);
        QVERIFY(provider.loading());
        QVERIFY(!provider.hasValue() && !provider.hasError());

        fake.answer(0, QVariant(QStringLiteral("first")));
        // Two watchers shared the request, yet settled is emitted once, for the answer and not per
        // watcher.
        QCOMPARE(settled.count(), 1);
        QVERIFY(!provider.loading() && provider.hasValue());
        QCOMPARE(valueOf(provider), QStringLiteral("first"));

        provider.watch(); // a later watcher gets the kept answer
        QCOMPARE(fake.count(), 1);
    }

    void invalidateRefetchesWhileWatchersKeepThePreviousValue()
    {
        FakeFetch fake;
        AsyncProvider provider(fake.fetch());
        provider.watch();
        fake.answer(0, QVariant(QStringLiteral("first")));

        provider.invalidate();
        QCOMPARE(fake.count(), 2);
        // fetching() says a request is running; loading() says that one is running with no value
        // to show meanwhile. Here the first value is still there, so only fetching() is true.
        QVERIFY(provider.fetching());
        QVERIFY(!provider.loading());
        QCOMPARE(valueOf(provider), QStringLiteral("first"));

        fake.answer(1, Failure {QStringLiteral("hors ligne")});
        // A failed refetch drops the older value: value and error do not exist side by side.
        QVERIFY(provider.hasError() && !provider.hasValue());
        QCOMPARE(provider.error(), QStringLiteral("hors ligne"));

        // With no value left to show, the next refetch is a loading state again.
        provider.invalidate();
        // The error is cleared when the refetch starts, not when its answer arrives.
        QVERIFY(provider.loading() && !provider.hasError());
        fake.answer(2, QVariant(QStringLiteral("third")));
        QVERIFY(provider.hasValue() && !provider.hasError());
        QCOMPARE(valueOf(provider), QStringLiteral("third"));
    }

    void theNewestRequestWins_data()
    {
        QTest::addColumn<bool>("olderAnswersFirst");
        QTest::newRow("older answers first") << true;
        QTest::newRow("newer answers first") << false;
    }

    void theNewestRequestWins()
    {
        QFETCH(bool, olderAnswersFirst);
        FakeFetch fake;
        AsyncProvider provider(fake.fetch());
        QSignalSpy settled(&provider, &AsyncProvider::settled);
        provider.watch();
        // A request is already running, but it may carry outdated data, so invalidating starts a
        // second one instead of joining the first.
        provider.invalidate();
        QCOMPARE(fake.count(), 2);

        if (olderAnswersFirst) {
            fake.answer(0, QVariant(QStringLiteral("old")));
            // The answer of the replaced request is ignored: the provider neither settles nor
            // leaves its loading state, and goes on waiting for request 1.
            QVERIFY(provider.loading());
            QCOMPARE(settled.count(), 0);
            fake.answer(1, QVariant(QStringLiteral("new")));
        } else {
            fake.answer(1, QVariant(QStringLiteral("new")));
            // A late failure must not replace the good value either, which is why the older
            // request fails in this branch.
            fake.answer(0, Failure {QStringLiteral("old")});
        }
        // Whatever the order, one of the two answers counts, so there is one settled signal.
        QCOMPARE(settled.count(), 1);
        QVERIFY(!provider.fetching() && !provider.hasError());
        QCOMPARE(valueOf(provider), QStringLiteral("new"));
    }

    void familyKeepsOneMemberPerKey()
    {
        FakeFetch fake;
        // The family passes the key to the fetch function, and the fake notes it so that keyOf()
        // can tell which member asked.
        ProviderFamily family([&fake](qint64 key) { return fake.fetch(key); });

        AsyncProvider *seven = family.get(7);
        // The same pointer comes back for the same key; otherwise watchers of one user would not
        // share a request or an answer.
        QCOMPARE(family.get(7), seven);
        seven->watch();
        fake.answer(0, QVariant(QStringLiteral("films of 7")));

        AsyncProvider *eight = family.get(8);
        QVERIFY(eight != seven);
        eight->watch();
        QVERIFY(eight->loading()); // a new user starts from a loading state
        // Request 0 was made by member 7, so request 1 is the first of member 8.
        QCOMPARE(fake.keyOf(1), qint64(8));
        QCOMPARE(valueOf(*seven), QStringLiteral("films of 7"));

        family.invalidate(7);
        // Member 7 had been watched, so invalidating it fetches at once, as request 2 and under
        // its own key.
        QCOMPARE(fake.count(), 3);
        QCOMPARE(fake.keyOf(2), qint64(7));
        family.invalidate(9); // no member for that key: nothing made, nothing fetched
        QCOMPARE(fake.count(), 3);
    }

    // The five catalogue providers of the application context, against a server.
    void catalogueProvidersReadTheirEndpoints()
    {
        RecordingServer server;
        const QByteArray film = R"([{"id": 1, "title": "Yeelen", "type": "Film"}])";
        server.answer(QStringLiteral("getAllMovies"), R"({"error": "Base indisponible"})");
        // This list comes wrapped in a "message" field while the three below are bare arrays; the
        // same film must be read from both forms.
        server.answer(QStringLiteral("getFreeMovies"), R"({"message": )" + film + "}");
        server.answer(QStringLiteral("getMoviesForRental"), film);
        server.answer(QStringLiteral("getMoviesForSubscription"), film);
        server.answer(QStringLiteral("getRentedMoviesByUser"), film);
        TestSupport::TestContext test({.apiBaseUrl = server.apiBaseUrl()});
        AppContext &context = test.context();

        // The rented list depends on the user, so it is a family; 7 is the user id and must show
        // up in the query checked below.
        const QList<AsyncProvider *> lists
            = {context.freeMoviesProvider(), context.rentalMoviesProvider(),
               context.subscriptionMoviesProvider(), context.rentedMoviesProvider()->get(7)};
        for (AsyncProvider *provider : lists)
            provider->watch();
        context.allMoviesProvider()->watch();
        // The failing endpoint answers with a JSON object holding an "error" field, which must
        // become an error and not an empty list.
        QTRY_VERIFY(context.allMoviesProvider()->hasError());
        for (AsyncProvider *provider : lists) {
            QTRY_VERIFY(provider->hasValue());
            QCOMPARE(MoviesProvider::movies(*provider).constFirst().title(),
                     QStringLiteral("Yeelen"));
        }
        // Five providers, five requests: neither the error nor the repeated reads above caused
        // another one.
        QCOMPARE(server.requests().size(), 5);
        const auto rented = server.requestsTo(QStringLiteral("getRentedMoviesByUser"));
        QCOMPARE(rented.size(), 1);
        QCOMPARE(rented.constFirst().query.queryItemValue(QStringLiteral("id")),
                 QStringLiteral("7"));
    }
};

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
