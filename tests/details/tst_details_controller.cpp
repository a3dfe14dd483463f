/*
 * Checks the controller behind a film's details page: who may play, what is asked before deciding,
 * where a refusal leads, and how likes, statistics and offline copies behave. The controller gets
 * its services as functions, and Fakes supplies them from plain fields and logs the requests.
 * Without a gate those answers are ready at once, so a test can check the result right after the
 * call; with one they wait until the test opens it. Outcomes are read from the router's stack,
 * from the dialogs and notices gathered by Recorder, and from the controller's own state. Fakes
 * and gates must outlive the answers still pending.
 */
#include "movie_details_controller.h"
#include "playback_source.h"
#include "router.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// Holds a fake request back until opened.
class Gate : public QObject
{
    Q_OBJECT

public:
    // Wakes the coroutines waiting at this moment. The gate keeps no open state, so one that
    // starts waiting afterwards needs another call.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// The value is copied into the coroutine when it is called, so changing a field of Fakes later
// does not alter an answer already on its way.
template<typename T> QCoro::Task<T> answerAfter(Gate *gate, T value)
{
    // With no gate the task is complete when it returns, and the code awaiting it goes on without
    // a turn of the event loop. Many tests below depend on that when they check results
    // immediately.
    if (gate)
        co_await qCoro(gate, &Gate::opened);
    co_return value;
}

Movie film(qint64 id, const QString &forfait)
{
    return Movie(id, QStringLiteral("Film %1").arg(id), QStringLiteral("Film"), {}, {}, {}, {}, {},
                 1500, forfait, QStringLiteral("film_%1.m3u8").arg(id), {}, {});
}

// Passing nullopt gives a session that is connected but has no user id, a case the rules treat
// differently from one action to another.
AuthState signedIn(std::optional<qint64> userId = 7)
{
    AuthState state = AuthState().copyWith({.isConnected = true});
    // copyWith() changes the named field and keeps isConnected from the line above.
    return userId ? state.copyWith({.userId = *userId}) : state;
}

// The services of the details screen, answering from fields the test sets; every request is
// counted. When set, `gate` holds the service's answers back and `copyGate` the copy halfway.
struct Fakes
{
    AuthState auth = signedIn();
    QList<Movie> rented;
    // False: the rented list's request gets no answer.
    bool rentedReached = true;
    // Empty stands for a user without a plan, which is not the same as a plan whose name is blank.
    std::optional<QString> plan;
    qint64 likes = 3;
    qint64 views = 11;
    Status downloadOutcome = success();
    Gate *gate = nullptr;
    Gate *copyGate = nullptr;

    // Requests in the order they were made, written when the call arrives and not when it is
    // answered; tests can thus see a request that is still waiting.
    QStringList requests;
    QList<std::pair<qint64, qint64>> likesSent;
    // Films whose copy is running. It decides whether a download starts or joins, and whether a
    // running size is reported.
    QSet<qint64> copying;
    // Counts the copies that ran to their end, whatever their outcome; calls that joined one are
    // not counted.
    int downloadsEnded = 0;
    std::optional<qint64> copyEstimate = 246'000'000;
    qint64 freeBytes = 12'345'000'000;

    // The functions capture this object and the context by reference, so both must live longer
    // than the controller that receives them. They read the fields at the time of the call, which
    // lets a test change the session, the rented list or the gate between two actions.
    DetailsServices services(AppContext &context)
    {
        return {
            .authState = [this] { return auth; },
            .countLikes =
                [this](qint64 movieId) {
                    requests.append(QStringLiteral("likes %1").arg(movieId));
                    return answerAfter(gate, likes);
                },
            .countViews =
                [this](qint64 movieId) {
                    requests.append(QStringLiteral("views %1").arg(movieId));
                    return answerAfter(gate, views);
                },
            .addLike = [this](qint64 movieId, qint64 userId) -> QCoro::Task<> {
                // The like is recorded before the wait. Nothing after the wait reads a capture, so
                // the coroutine can resume even if the controller holding this lambda has been
                // deleted.
                likesSent.append({movieId, userId});
                co_await answerAfter(gate, true);
            },
            .rentedMovies =
                [this](qint64 userId) {
                    requests.append(QStringLiteral("rented %1").arg(userId));
                    // An unreachable service gives a Failure, not an empty list, because the rules
                    // tell "not rented" from "no answer". Both branches name the Result type so
                    // that the conditional has one common type.
                    return answerAfter(gate,
                                       rentedReached ? Result<QList<Movie>>(rented)
                                                     : Result<QList<Movie>>(Failure {
                                                         QStringLiteral("service injoignable")}));
                },
            .currentPlan =
                [this](qint64 userId) {
                    requests.append(QStringLiteral("plan %1").arg(userId));
                    return answerAfter(gate, plan);
                },
            // A member coroutine, not a coroutine lambda: the copy outlives the screen that
            // holds the lambda.
            .download =
                [this, &context](Movie movie, std::function<void(double)> onProgress) {
                    return copy(&context, std::move(movie), std::move(onProgress));
                },
            .copyRunning = [this](qint64 movieId) { return copying.contains(movieId); },
            .runningCopySize =
                [this](qint64 movieId) {
                    // A size is known only while the film's copy runs; otherwise the text is
                    // empty.
                    return copying.contains(movieId) ? QStringLiteral("246 Mo") : QString();
                },
            .estimateCopy = [this](Movie) { return answerAfter(gate, copyEstimate); },
            .freeSpace = [this](qint64) { return freeBytes; },
            .rentals = &context.rentals(),
            .router = context.router(),
        };
    }

    QCoro::Task<Status> copy(AppContext *context, Movie movie,
                             std::function<void(double)> onProgress)
    {
        // A second call while the film's copy runs joins it, as the download manager does.
        const bool joins = copying.contains(movie.id());
        // `joins` was read before the film is added to `copying` below; read after that, a first
        // call would also look like a second one.
        requests.append(
            (joins ? QStringLiteral("join %1") : QStringLiteral("download %1")).arg(movie.id()));
        copying.insert(movie.id());
        // Reported before the first wait, so a test sees 0.5 as soon as the call returns.
        onProgress(0.5);
        co_await answerAfter(copyGate, true);
        onProgress(1.0);
        // The call that started the copy writes it, clears the running mark and counts the end. A
        // call that joined reports progress and the outcome but changes nothing.
        if (!joins) {
            if (downloadOutcome.ok())
                writeCopy(*context, movie.id(), context->rentals().now());
            // The mark is removed before the outcome is returned, so the code that receives it no
            // longer finds the copy running.
            copying.remove(movie.id());
            ++downloadsEnded;
        }
        co_return downloadOutcome;
    }

    // An offline copy completed at `completedAt`, with its playlist file.
    static void writeCopy(AppContext &context, qint64 movieId, const QDateTime &completedAt)
    {
        // A copy has two parts, the stored completion time and the playlist file, and the tests
        // below remove one or let the other expire. QVERIFY leaves the function on failure, which
        // works here because it returns nothing.
        QVERIFY(context.preferences()
                    .writeInt(RentalDownloadService::completionKey(movieId),
                              completedAt.toMSecsSinceEpoch())
                    .ok());
        QFile playlist(context.rentals().movieDir(movieId) + QStringLiteral("/playlist.m3u8"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n");
    }
};

struct Dialog
{
    QString title;
    QString message;
    QString actionLabel;
    MovieDetailsController::DialogAction action;
};

// Gathers what the controller asks the page to show. It has no signals or slots of its own, so it
// does without Q_OBJECT; tests create it after the controller, so it is destroyed first and its
// connections end with it.
class Recorder : public QObject
{
public:
    explicit Recorder(MovieDetailsController &controller)
    {
        connect(&controller, &MovieDetailsController::dialogRequested, this,
                [this](const QString &title, const QString &message, const QString &label,
                       MovieDetailsController::DialogAction action) {
                    dialogs.append({title, message, label, action});
                });
        connect(&controller, &MovieDetailsController::noticeRequested, this,
                [this](const QString &text, bool ok) {
                    notices.append({text, ok});
                });
    }

    QList<Dialog> dialogs;
    QList<std::pair<QString, bool>> notices;
};

// A fixed moment used as the clock, so that expiry times can be compared exactly.
const QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(10, 0));

using Refusal = MovieDetailsController::Refusal;

} // namespace

// Test columns are stored in QVariant, which needs these types declared; the macro must stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MovieDetailsController::Refusal)
Q_DECLARE_METATYPE(MovieDetailsController::PlayDecision::Outcome)

class TestDetailsController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playFollowsTheAccessRules_data();
    void playFollowsTheAccessRules();
    void playAsksWhatTheRuleNeedsAndOpensIt_data();
    void playAsksWhatTheRuleNeedsAndOpensIt();
    void refusalsLeadToTheirRemedy_data();
    void refusalsLeadToTheirRemedy();
    void statsAreAskedTogetherAndCounted();
    void likeNeedsASessionAndAddsOne();
    void downloadNeedsARentalAndFollowsTheCopy();
    void downloadFailureIsReported();
    void deleteForgetsTheCopy();
    void closedScreenIgnoresLateAnswers();
    void downloadControlState_data();
    void downloadControlState();
    void copySizeIsToldBeforeTheCopy_data();
    void copySizeIsToldBeforeTheCopy();
};

void TestDetailsController::playFollowsTheAccessRules_data()
{
    using Rented = MovieDetailsController::Rented;
    using Outcome = MovieDetailsController::PlayDecision::Outcome;
    using Action = MovieDetailsController::DialogAction;
    QTest::addColumn<AuthState>("session");
    QTest::addColumn<QString>("forfait");
    QTest::addColumn<Rented>("rented");
    QTest::addColumn<bool>("copyAvailable");
    QTest::addColumn<std::optional<QString>>("plan");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Refusal>("refusal");

    // Typed constants, since a bare std::nullopt or {} in the rows would not tell at a glance
    // which column it fills.
    const std::optional<QString> none;
    const Refusal noRefusal;
    // The refusals are compared whole: title, message, button label and the action behind the
    // button. Changing a single word of the French text in the controller therefore fails these
    // rows.
    const Refusal signIn {"Connexion requise", "Connectez-vous pour accéder à ce contenu.",
                          "Se connecter", Action::SignIn};
    const Refusal notRented {"Location requise",
                             "Vous n'avez pas loué ce film.\nVeuillez procéder à la location "
                             "pour y accéder.",
                             "Louer", Action::Rent};
    // The message quotes the user's present plan, CLASSIQUE in the rows that use it, unlike the
    // two messages for users with no plan.
    const Refusal insufficient {"Formule insuffisante",
                                "Ce contenu nécessite un abonnement PREMIUM.\nVotre formule "
                                "actuelle est CLASSIQUE.",
                                "Passer au PREMIUM", Action::Subscribe};
    const Refusal classicNeeded {"Abonnement requis",
                                 "Ce contenu nécessite un abonnement CLASSIQUE ou PREMIUM.",
                                 "S'abonner", Action::Subscribe};
    const Refusal premiumNeeded {"Abonnement requis", "Ce contenu nécessite un abonnement PREMIUM.",
                                 "S'abonner", Action::Subscribe};

    // Fixes the type and order of the columns for the rows below. The names are converted from
    // UTF-8, and a plan given as a literal becomes an optional that holds a value.
    const auto row = [](const char *name, const AuthState &session, const char *forfait,
                        Rented rented, bool copy, const std::optional<QString> &plan,
                        Outcome outcome, const Refusal &refusal) {
        QTest::newRow(name) << session << QString::fromUtf8(forfait) << rented << copy << plan
                            << outcome << refusal;
    };
    // The session comes before the other rules: even a free film, rented and with a valid copy, is
    // refused to a user who is signed out.
    row("signed out", AuthState(), "Gratuit", Rented::Holds, true, "PREMIUM", Outcome::Refused,
        signIn);
    // Being connected is not enough to play; without a user id neither the rented list nor the
    // plan could be looked up.
    row("signed in without a user id", signedIn(std::nullopt), "Location", Rented::Holds, true,
        none, Outcome::Refused, signIn);
    row("free", signedIn(), "Gratuit", Rented::Lacks, false, none, Outcome::Stream, noRefusal);
    // A film marked both free and for rent counts as free, and the case of the words does not
    // matter.
    row("free and for rent", signedIn(), "GRATUIT location", Rented::Lacks, false, none,
        Outcome::Stream, noRefusal);
    row("rented, valid copy", signedIn(), "Location 48h", Rented::Holds, true, none,
        Outcome::OfflineCopy, noRefusal);
    row("rented, no valid copy", signedIn(), "LOCATION", Rented::Holds, false, none,
        Outcome::Stream, noRefusal);
    // Without the service, a valid copy plays; without a copy the film cannot be checked.
    row("service unreachable, valid copy", signedIn(), "Location", Rented::NoAnswer, true, none,
        Outcome::OfflineCopy, noRefusal);
    row("service unreachable, no valid copy", signedIn(), "Location", Rented::NoAnswer, false, none,
        Outcome::Refused, notRented);
    // The service's answer outweighs a copy left behind.
    row("not rented, valid copy", signedIn(), "Location", Rented::Lacks, true, "PREMIUM",
        Outcome::Refused, notRented);
    // A PREMIUM plan does not open a film that is for rent; renting and subscribing are separate
    // rights.
    row("not rented", signedIn(), "Location", Rented::Lacks, false, "PREMIUM", Outcome::Refused,
        notRented);
    row("PREMIUM film, CLASSIQUE plan", signedIn(), "PREMIUM", Rented::Lacks, false, "CLASSIQUE",
        Outcome::Refused, insufficient);
    // When both tiers are named the stricter one applies, so a CLASSIQUE plan is not enough.
    row("PREMIUM and CLASSIQUE film, CLASSIQUE plan", signedIn(), "CLASSIQUE PREMIUM",
        Rented::Lacks, false, "CLASSIQUE", Outcome::Refused, insufficient);
    row("PREMIUM film, premium in small letters", signedIn(), "PREMIUM", Rented::Lacks, false,
        "premium", Outcome::Stream, noRefusal);
    // The plan needs to contain the word, in any case: "Formule Premium+" passes as well as
    // "premium".
    row("PREMIUM film, a plan naming PREMIUM", signedIn(), "PREMIUM", Rented::Lacks, false,
        "Formule Premium+", Outcome::Stream, noRefusal);
    // For a CLASSIQUE film the plan's name is not compared, it just has to be there. The next row
    // shows that three spaces count as no plan.
    row("CLASSIQUE film, any plan name", signedIn(), "CLASSIQUE", Rented::Lacks, false,
        "Découverte", Outcome::Stream, noRefusal);
    row("CLASSIQUE film, blank plan", signedIn(), "CLASSIQUE", Rented::Lacks, false, "   ",
        Outcome::Refused, classicNeeded);
    // The film is on the rented list and has a valid copy, but neither matters for a film that
    // belongs to a plan.
    row("PREMIUM film, no plan", signedIn(), "PREMIUM", Rented::Holds, true, none, Outcome::Refused,
        premiumNeeded);
    // A label with none of the known words falls back to the strictest demand, PREMIUM, rather
    // than letting the film play.
    row("no tier word, no plan", signedIn(), "Abonnement", Rented::Lacks, false, none,
        Outcome::Refused, premiumNeeded);
}

void TestDetailsController::playFollowsTheAccessRules()
{
    QFETCH(AuthState, session);
    QFETCH(QString, forfait);
    QFETCH(MovieDetailsController::Rented, rented);
    QFETCH(bool, copyAvailable);
    QFETCH(std::optional<QString>, plan);
    QFETCH(MovieDetailsController::PlayDecision::Outcome, outcome);
    QFETCH(Refusal, refusal);

    // The decision is a static function of these five facts, so no services, router or controller
    // are needed here.
    const auto decision = MovieDetailsController::playDecisionFor({.session = session,
                                                                   .film = film(42, forfait),
                                                                   .rented = rented,
                                                                   .copyAvailable = copyAvailable,
                                                                   .plan = plan});
    QCOMPARE(decision.outcome, outcome);
    // An allowed play carries no refusal; value_or() turns that into the empty one that the rows
    // use.
    QCOMPARE(decision.refusal.value_or(Refusal()), refusal);
}

void TestDetailsController::playAsksWhatTheRuleNeedsAndOpensIt_data()
{
    QTest::addColumn<AuthState>("session");
    QTest::addColumn<QString>("forfait");
    QTest::addColumn<QString>("rented"); // the list's answer: holds, lacks, none
    QTest::addColumn<QString>("copy"); // none, valid, playlist gone, expired
    QTest::addColumn<QString>("opened"); // stream, offline, or the dialog's title
    QTest::addColumn<QString>("asked");

    // An empty last column means that no request may be made: the session is checked before the
    // service is asked.
    QTest::newRow("signed out") << AuthState() << "Location"
                                << "holds"
                                << "valid"
                                << "Connexion requise"
                                << "";
    QTest::newRow("free") << signedIn() << "Gratuit"
                          << "lacks"
                          << "none"
                          << "stream"
                          << "";
    QTest::newRow("rented, valid copy") << signedIn() << "Location"
                                        << "holds"
                                        << "valid"
                                        << "offline"
                                        << "rented 7";
    // The stored entry alone does not make a copy playable. Without its playlist the film is
    // streamed, which the rented list permits.
    QTest::newRow("rented, playlist file gone") << signedIn() << "Location"
                                                << "holds"
                                                << "playlist gone"
                                                << "stream"
                                                << "rented 7";
    QTest::newRow("rented, expired copy") << signedIn() << "Location"
                                          << "holds"
                                          << "expired"
                                          << "stream"
                                          << "rented 7";
    QTest::newRow("service unreachable, valid copy") << signedIn() << "Location"
                                                     << "none"
                                                     << "valid"
                                                     << "offline"
                                                     << "rented 7";
    // With no answer from the service and no usable copy, nothing shows that the film was rented,
    // so the refusal is the one for a film not rented.
    QTest::newRow("service unreachable, expired copy") << signedIn() << "Location"
                                                       << "none"
                                                       << "expired"
                                                       << "Location requise"
                                                       << "rented 7";
    QTest::newRow("not rented, valid copy") << signedIn() << "Location"
                                            << "lacks"
                                            << "valid"
                                            << "Location requise"
                                            << "rented 7";
    // The plan is asked for and the rented list is not. The copy is valid, yet the film is
    // streamed: offline copies serve rentals only.
    QTest::newRow("film of a plan") << signedIn() << "PREMIUM"
                                    << "holds"
                                    << "valid"
                                    << "stream"
                                    << "plan 7";
}

void TestDetailsController::playAsksWhatTheRuleNeedsAndOpensIt()
{
    QFETCH(AuthState, session);
    QFETCH(QString, forfait);
    QFETCH(QString, rented);
    QFETCH(QString, copy);
    QFETCH(QString, opened);
    QFETCH(QString, asked);

    QDateTime now = start;
    // The clock returns the local `now`, so the context sees a time that stands still unless the
    // test moves it.
    TestSupport::TestContext test({.clock = [&now] { return now; }});
    AppContext &context = test.context();
    const Movie movie = film(42, forfait);
    Fakes fakes;
    fakes.auth = session;
    fakes.plan = u"PREMIUM"_qs;
    // Another film comes first in the list, so finding the right one takes a comparison and not
    // just a list that has something in it.
    if (rented == QLatin1String("holds"))
        fakes.rented = {film(5, QStringLiteral("Location")), movie};
    fakes.rentedReached = rented != QLatin1String("none");
    const QString playlist = context.rentals().movieDir(42) + QStringLiteral("/playlist.m3u8");
    // 72 hours are 259 200 seconds; 60 more make 259 260, one minute past the life of a copy.
    if (copy != QLatin1String("none")) {
        // Completed just now, or 72 hours and a minute ago.
        Fakes::writeCopy(context, 42,
                         copy == QLatin1String("expired") ? start.addSecs(-259'260) : start);
    }
    // Removes the file but leaves the stored completion time, so that the copy exists by its entry
    // alone.
    if (copy == QLatin1String("playlist gone"))
        QVERIFY(QFile::remove(playlist));

    MovieDetailsController controller(fakes.services(context));
    controller.setMovie(movie);
    Recorder recorder(controller);
    // The context may already have pages on its stack, so the test compares with the depth before
    // the call.
    const qsizetype depth = context.router()->stack().size();
    controller.handlePlay();

    // No gate is set, so handlePlay() has finished by the time it returns and the whole log can be
    // compared at once.
    QCOMPARE(fakes.requests.join(QLatin1Char(',')), asked);
    QVERIFY(!controller.isLoading());
    if (opened == QLatin1String("stream") || opened == QLatin1String("offline")) {
        QVERIFY(recorder.dialogs.isEmpty());
        QCOMPARE(context.router()->stack().size(), depth + 1);
        const RouteEntry &entry = context.router()->stack().constLast();
        QCOMPARE(entry.path, u"/player"_qs);
        // The player's route carries different data in the two cases: the film itself for a
        // stream, a PlaybackSource with the playlist's path for a copy.
        if (opened == QLatin1String("stream")) {
            QCOMPARE(entry.data.value<Movie>(), movie);
        } else {
            const auto source = entry.data.value<PlaybackSource>();
            QCOMPARE(source.kind(), PlaybackSource::Kind::OfflineCopy);
            QCOMPARE(source.movie(), movie);
            QCOMPARE(source.address(), playlist);
        }
    } else {
        // A refusal shows one dialog and leaves the user on the same page.
        QCOMPARE(context.router()->stack().size(), depth);
        QCOMPARE(recorder.dialogs.size(), 1);
        QCOMPARE(recorder.dialogs.constFirst().title, opened);
    }
    // An expired copy is gone after the check; a copy without its playlist file is kept, and so
    // is one the check never looked at.
    const bool entryKept = context.rentals().getRental(42).has_value();
    QCOMPARE(entryKept, copy != QLatin1String("none") && copy != QLatin1String("expired"));
}

void TestDetailsController::refusalsLeadToTheirRemedy_data()
{
    QTest::addColumn<AuthState>("auth");
    QTest::addColumn<MovieDetailsController::DialogAction>("action");
    QTest::addColumn<QString>("path");

    QTest::newRow("rent") << signedIn() << MovieDetailsController::DialogAction::Rent << "/payment";
    // Paying asks for a session but not for a user id, unlike playing, which is refused in this
    // state.
    QTest::newRow("rent with a session but no user id")
        << signedIn(std::nullopt) << MovieDetailsController::DialogAction::Rent << "/payment";
    // An empty path means that no page opens and a sign-in dialog appears instead.
    QTest::newRow("rent signed out")
        << AuthState() << MovieDetailsController::DialogAction::Rent << "";
    QTest::newRow("subscribe") << signedIn() << MovieDetailsController::DialogAction::Subscribe
                               << "/subscription";
    QTest::newRow("sign in") << AuthState() << MovieDetailsController::DialogAction::SignIn
                             << "/login";
}

void TestDetailsController::refusalsLeadToTheirRemedy()
{
    QFETCH(AuthState, auth);
    QFETCH(MovieDetailsController::DialogAction, action);
    QFETCH(QString, path);

    TestSupport::TestContext test;
    Fakes fakes;
    fakes.auth = auth;
    MovieDetailsController controller(fakes.services(test.context()));
    const Movie movie = film(42, QStringLiteral("Location"));
    controller.setMovie(movie);
    Recorder recorder(controller);
    const Router &router = *test.context().router();
    const qsizetype depth = router.stack().size();

    controller.runDialogAction(action);

    // Signed out, the Rent button leads to a second dialog, about signing in, so the route checks
    // below do not apply.
    if (path.isEmpty()) {
        QCOMPARE(router.stack().size(), depth);
        QCOMPARE(recorder.dialogs.size(), 1);
        QCOMPARE(recorder.dialogs.constFirst().title, u"Connexion requise"_qs);
        return;
    }
    QCOMPARE(router.currentPath(), path);
    if (path == QLatin1String("/payment")) {
        // The payment page finds out what is being bought from this map, so its keys and the value
        // "location" are part of what the two pages agree on.
        const QVariantMap data = router.stack().constLast().data.toMap();
        QCOMPARE(data.value(u"type"_qs).toString(), u"location"_qs);
        QCOMPARE(data.value(u"movie"_qs).value<Movie>(), movie);
    }
}

void TestDetailsController::statsAreAskedTogetherAndCounted()
{
    TestSupport::TestContext test;
    Fakes fakes;
    Gate gate;
    fakes.gate = &gate;
    MovieDetailsController controller(fakes.services(test.context()));
    controller.setMovie(film(42, QStringLiteral("Gratuit")));
    controller.open();

    // Both are under way while neither has answered.
    QCOMPARE(fakes.requests, (QStringList {u"likes 42"_qs, u"views 42"_qs}));
    QCOMPARE(controller.likesCount(), 0);
    // Both requests wait on the same gate, so opening it once releases them together.
    gate.open();
    // Until the answers arrive the counters read 0, so the test waits for the likes to become 3
    // before it reads the views.
    QTRY_COMPARE(controller.likesCount(), 3);
    QCOMPARE(controller.viewsCount(), 11);
}

void TestDetailsController::likeNeedsASessionAndAddsOne()
{
    TestSupport::TestContext test;
    Fakes fakes;
    fakes.auth = AuthState();
    MovieDetailsController controller(fakes.services(test.context()));
    controller.setMovie(film(42, QStringLiteral("Gratuit")));
    Recorder recorder(controller);

    controller.addLike();
    // Signed out, nothing is sent and the user gets a dialog with the sign-in action.
    QVERIFY(fakes.likesSent.isEmpty());
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs.constFirst().action, MovieDetailsController::DialogAction::SignIn);

    // The same controller reads the session again at the next call, so signing in takes effect
    // without reopening the page.
    fakes.auth = signedIn(9);
    controller.addLike();
    controller.addLike();
    QCOMPARE(fakes.likesSent, (QList<std::pair<qint64, qint64>> {{42, 9}, {42, 9}}));
    // The page was not opened, so the count started at 0 and not at the service's 3. Liking twice
    // sends twice and adds two; the controller does not filter out repeats.
    QCOMPARE(controller.likesCount(), 2);
}

void TestDetailsController::downloadNeedsARentalAndFollowsTheCopy()
{
    QDateTime now = start;
    TestSupport::TestContext test({.clock = [&now] { return now; }});
    Fakes fakes;
    Gate gate;
    // Only the copy waits; the rented list answers at once, so each handleDownload() gets past its
    // check before it returns.
    fakes.copyGate = &gate;
    const Movie movie = film(42, QStringLiteral("Location"));
    MovieDetailsController controller(fakes.services(test.context()));
    controller.setMovie(movie);
    Recorder recorder(controller);

    controller.handleDownload();
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs.constFirst().title, u"Location requise"_qs);
    QCOMPARE(recorder.dialogs.constFirst().message,
             u"Vous devez louer ce film avant de pouvoir le télécharger."_qs);
    QCOMPARE(recorder.dialogs.constFirst().action, MovieDetailsController::DialogAction::Rent);
    // The list was asked and no download followed: the check comes before the copy.
    QCOMPARE(fakes.requests, QStringList {u"rented 7"_qs});

    fakes.rented = {movie};
    // Emptied so that the next comparison covers the second attempt alone.
    fakes.requests.clear();
    controller.handleDownload();
    // The rented list is asked again, so a film rented since the first attempt is accepted without
    // reopening the page.
    QCOMPARE(fakes.requests, (QStringList {u"rented 7"_qs, u"download 42"_qs}));
    QVERIFY(controller.isDownloading());
    QCOMPARE(controller.downloadState(), MovieDetailsController::DownloadState::Downloading);
    // The fake reported 0.5 and then stopped at the gate, which keeps the copy halfway while these
    // values are read.
    QCOMPARE(controller.downloadProgress(), 0.5);
    QCOMPARE(controller.runningCopySize(), u"246 Mo"_qs);
    gate.open();
    QTRY_VERIFY(!controller.isDownloading());
    QCOMPARE(controller.downloadProgress(), 1.0);
    QCOMPARE(controller.runningCopySize(), QString());
    QCOMPARE(controller.downloadState(), MovieDetailsController::DownloadState::Available);
    // The copy was stamped with the test's clock, which has not moved, so exactly 72 hours remain:
    // 3 days and 0 hours.
    QCOMPARE(controller.availableText(), u"Disponible hors-ligne — expire dans 3 j 0 h"_qs);
    QCOMPARE(recorder.notices,
             (QList<std::pair<QString, bool>> {
                 {u"Téléchargement terminé — disponible 3 jours"_qs, true}}));
}

void TestDetailsController::downloadFailureIsReported()
{
    TestSupport::TestContext test;
    Fakes fakes;
    const Movie movie = film(42, QStringLiteral("Location"));
    fakes.rented = {movie};
    // The failure's text is shown to the user after the controller's own prefix, as the expected
    // notice below spells out.
    fakes.downloadOutcome = Failure {u"segment 5 : connexion perdue"_qs};
    MovieDetailsController controller(fakes.services(test.context()));
    controller.setMovie(movie);
    Recorder recorder(controller);

    controller.handleDownload();
    QVERIFY(!controller.isDownloading());
    // The failed copy wrote neither an entry nor a playlist, so the page goes back to offering the
    // download.
    QCOMPARE(controller.downloadState(), MovieDetailsController::DownloadState::Absent);
    QCOMPARE(recorder.notices,
             (QList<std::pair<QString, bool>> {
                 {u"Échec du téléchargement : segment 5 : connexion perdue"_qs, false}}));
}

void TestDetailsController::deleteForgetsTheCopy()
{
    TestSupport::TestContext test;
    AppContext &context = test.context();
    // This context is given no clock of its own, so the copy is stamped with the present time to
    // be well within its three days.
    Fakes::writeCopy(context, 42, QDateTime::currentDateTime());
    Fakes fakes;
    MovieDetailsController controller(fakes.services(context));
    controller.setMovie(film(42, QStringLiteral("Location")));
    controller.open();
    QCOMPARE(controller.downloadState(), MovieDetailsController::DownloadState::Available);

    controller.deleteDownload();
    QVERIFY(!controller.hasRental());
    QCOMPARE(controller.downloadState(), MovieDetailsController::DownloadState::Absent);
    // The copy must be gone from the rental service itself, or it would be back when the page is
    // next opened.
    QVERIFY(!context.rentals().getRental(42));
}

void TestDetailsController::closedScreenIgnoresLateAnswers()
{
    TestSupport::TestContext test;
    AppContext &context = test.context();
    Fakes fakes;
    Gate gate;
    const Movie rental = film(42, QStringLiteral("Location"));
    fakes.rented = {rental};
    const qsizetype depth = context.router()->stack().size();
    // Raw pointers, because the test deletes the controllers while their requests are still
    // waiting. The fakes, the gate and the context stay alive for the answers that arrive later.
    QList<MovieDetailsController *> screens;
    const auto openScreen = [&](const Movie &movie) {
        screens.append(new MovieDetailsController(fakes.services(context)));
        screens.constLast()->setMovie(movie);
        return screens.constLast();
    };

    // A copy under way: the rented list has answered, the copy waits halfway.
    fakes.copyGate = &gate;
    // `gate` is still null here, so the rented list answers immediately and the call stops inside
    // the copy, at 0.5.
    openScreen(rental)->handleDownload();
    QVERIFY(screens.constLast()->isDownloading());
    // Screens whose requests wait: statistics, rented list, plan, like.
    fakes.gate = &gate;
    // Opened again, the film's screen shows the copy that runs on.
    openScreen(rental)->open();
    QVERIFY(screens.constLast()->isDownloading());
    // The new page attaches to the running copy through the same download call. The fake
    // recognises the film and logs a join, so no second copy is started.
    QCOMPARE(fakes.requests.constLast(), u"join 42"_qs);
    openScreen(rental)->handlePlay();
    // The rented list now waits at the gate, which leaves the controller between its question and
    // its decision.
    QVERIFY(screens.constLast()->isLoading());
    openScreen(film(43, QStringLiteral("PREMIUM")))->handlePlay();
    openScreen(film(44, QStringLiteral("Gratuit")))->addLike();

    // The controllers go first and the answers come afterwards. Each waiting coroutine then
    // resumes without its page, and touching a member of the deleted controller would be a use
    // after free.
    qDeleteAll(screens);
    gate.open();

    // The copy whose screen closed runs to its end.
    QTRY_COMPARE(fakes.downloadsEnded, 1);
    // Two of the closed pages were waiting to play; had either gone on after its answer, the
    // player would have been pushed on the stack.
    QCOMPARE(context.router()->stack().size(), depth);
    // The finished copy was recorded although no page was left to hear of it, so it can be found
    // the next time the film is opened.
    QVERIFY(context.rentals().getRental(42));
}

void TestDetailsController::downloadControlState_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::addColumn<qint64>("secondsLeft"); // from now to expiresAt; a negative: expired
    QTest::addColumn<bool>("hasCopy");
    QTest::addColumn<MovieDetailsController::DownloadState>("state");
    QTest::addColumn<QString>("timeLeft");

    using State = MovieDetailsController::DownloadState;
    // (2 * 24 + 23) hours and 59 minutes are 259 140 seconds. The text cuts off the minutes
    // instead of rounding, so it reads "2 j 23 h" and not "3 j 0 h".
    QTest::newRow("2 days 23 h 59 min left") << false << qint64(((2 * 24 + 23) * 60 + 59) * 60)
                                             << true << State::Available << "2 j 23 h";
    // With less than a day left the days are omitted, and with less than an hour the text still
    // gives "0 h".
    QTest::newRow("59 min left") << false << qint64(59 * 60) << true << State::Available << "0 h";
    // The moment of expiry still belongs to the copy's life; the next row, 60 seconds later, is
    // past it.
    QTest::newRow("expires this very moment")
        << false << qint64(0) << true << State::Available << "0 h";
    QTest::newRow("expired a minute ago") << false << qint64(-60) << true << State::Absent << "";
    QTest::newRow("no copy") << false << qint64(0) << false << State::Absent << "";
    // A running download hides the copy that exists already. The time left is not compared in this
    // state, so its column is empty.
    QTest::newRow("downloading over a copy")
        << true << qint64(3600) << true << State::Downloading << "";
}

void TestDetailsController::downloadControlState()
{
    QFETCH(bool, downloading);
    QFETCH(qint64, secondsLeft);
    QFETCH(bool, hasCopy);
    QFETCH(MovieDetailsController::DownloadState, state);
    QFETCH(QString, timeLeft);

    // The path is only a label: the state is worked out from the expiry time and the downloading
    // flag, without looking at the disk.
    const std::optional<DownloadedRental> copy = hasCopy
        ? std::optional(DownloadedRental(start.addSecs(secondsLeft), u"/x/playlist.m3u8"_qs))
        : std::nullopt;
    QCOMPARE(MovieDetailsController::downloadStateFor(downloading, copy, start), state);
    // Available implies that there is a copy, which makes it right to dereference the optional
    // here and not in the other states.
    if (state == MovieDetailsController::DownloadState::Available)
        QCOMPARE(DownloadedRental::timeLeftText(copy->remaining(start)), timeLeft);
}

void TestDetailsController::copySizeIsToldBeforeTheCopy_data()
{
    QTest::addColumn<QString>("forfait");
    QTest::addColumn<std::optional<qint64>>("estimate");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");
    // Sizes use decimal units and a French comma: 246 000 000 bytes are 246 Mo, and 12 345 000 000
    // bytes are 12,3 Go.
    QTest::newRow("a rental") << QStringLiteral("Location") << std::optional<qint64>(246'000'000)
                              << qint64(12'345'000'000) << u"Environ 246 Mo · 12,3 Go libres"_qs;
    // Both figures are needed for the sentence. If either one is unknown, the whole text stays
    // empty rather than showing half of it.
    QTest::newRow("a stream that does not tell")
        << QStringLiteral("Location") << std::optional<qint64>() << qint64(12'345'000'000)
        << QString();
    // A negative number of free bytes stands for a disk that could not be read, and must not be
    // shown as a size.
    QTest::newRow("a disk that cannot be read")
        << QStringLiteral("Location") << std::optional<qint64>(246'000'000) << qint64(-1)
        << QString();
    // Only rentals are copied: nothing is asked for the others.
    QTest::newRow("a free film") << QStringLiteral("Gratuit") << std::optional<qint64>(246'000'000)
                                 << qint64(12'345'000'000) << QString();
}

void TestDetailsController::copySizeIsToldBeforeTheCopy()
{
    QFETCH(QString, forfait);
    QFETCH(std::optional<qint64>, estimate);
    QFETCH(qint64, free);
    QFETCH(QString, text);
    TestSupport::TestContext test;
    Fakes fakes;
    fakes.copyEstimate = estimate;
    fakes.freeBytes = free;
    MovieDetailsController controller(fakes.services(test.context()));
    controller.setMovie(film(42, forfait));
    controller.open();
    // Gives the event loop one turn, so that work left over from open() is done before the text is
    // read. The rows expecting an empty text need it most, since a late text would otherwise go
    // unnoticed.
    QTest::qWait(0);
    QCOMPARE(controller.copySize(), text);
}

QTEST_GUILESS_MAIN(TestDetailsController)
#include "tst_details_controller.moc"
