/*
 * Drives the player screen's controller without network, video library or real time. Screen builds
 * a controller around a FakePlayer, a ManualClock and service functions that write down what they
 * are asked. A test opens a route, makes the player report something, advances the clock and then
 * reads the recorded openings, views and preferences. Since the fake player answers at once and
 * timers fire only inside advance(), results can mostly be checked on the next line. The static
 * helpers for automatic quality, hourly use and window corners are tested directly with numbers.
 */
#include "api_constants.h"
#include "await_task.h"
#include "pip_window.h"
#include "player_screen_controller.h"
#include "prefs_service.h"
#include "router.h"
#include "test_support.h"
#include "video_player.h"

#include <QCoroTask>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::TestContext;

namespace {

constexpr qint64 filmId = 7;
constexpr qint64 userId = 42;

// The file name is the part that matters for what is opened. The default has a stream's usual
// ending, and other names are passed to see how they are turned into an address.
Movie film(const QString &filename = QStringLiteral("film.m3u8"))
{
    return Movie(filmId, QStringLiteral("Le Film"), QStringLiteral("Film"), {}, {}, {}, {}, {}, 0.0,
                 QStringLiteral("Gratuit"), filename, {}, {});
}

// A player that opens whatever it is given at once, and whose position the test sets.
class FakePlayer : public VideoPlayer
{
public:
    struct Opening
    {
        // Compared as a whole string by the tests, so it must be kept exactly as the controller
        // passed it.
        QString address;
        qint64 startMs;
    };

    // Nothing is awaited inside, so the coroutine has run to its end by the time the call returns.
    // Tests rely on this when they check the result right after a step.
    QCoro::Task<Status> open(QString address, qint64 startMs) override
    {
        // Recorded before the outcome is known, so failed attempts count as openings too. The
        // reconnection tests count attempts this way.
        openings.push_back({address, startMs});
        // The media it played goes first, as the video library's does.
        updateLoaded(false);
        // The position is reported before the loaded state, so whoever reacts to the media being
        // loaded already finds the position it was opened at.
        updatePosition(startMs);
        updateLoaded(failure.isEmpty());
        if (!failure.isEmpty())
            co_return Failure {failure};
        co_return success();
    }
    // These answer a request by reporting the new state straight away, with no delay between
    // asking and taking effect.
    void seek(qint64 positionMs) override { updatePosition(positionMs); }
    void setPaused(bool paused) override { updatePaused(paused); }
    void setVolume(int volume) override { updateVolume(volume); }
    void setMuted(bool muted) override { updateMuted(muted); }

    void moveTo(qint64 positionMs) { updatePosition(positionMs); }
    // What the video library reports of a stream: its connection broken, waiting for data, an
    // end reached, a length.
    void drop() { updateLoaded(false); }
    void setBuffering(bool buffering) { updateBuffering(buffering); }
    // What the video library reads of the link and has ready ahead.
    void setDownloadRate(qint64 bytesPerSecond) { updateDownloadRate(bytesPerSecond); }
    void setBuffered(qint64 ms) { updateBuffered(ms); }
    void end() { updateEnded(true); }
    void setDuration(qint64 ms) { updateDuration(ms); }

    // In order of time, so back() is the latest. Each Screen::open() makes a new player, and the
    // list starts empty again with it.
    std::vector<Opening> openings;
    // Empty means that opening works. Otherwise it stays in force for each later attempt until a
    // test clears it.
    QString failure;
};

// Timers that only move when the test moves time, and the date that goes with it.
class ManualClock
{
public:
    // Registers itself with the clock by plain pointer for as long as it lives, so the clock must
    // outlive its timers.
    class Timer : public ScreenTimer
    {
    public:
        explicit Timer(ManualClock &clock)
            : m_clock(clock)
        {
            m_clock.m_timers.push_back(this);
        }
        // Without this the next advance() would look at a timer that no longer exists.
        ~Timer() override { std::erase(m_clock.m_timers, this); }

        // Starting a timer that already runs replaces its interval and action and counts afresh
        // from the clock's current time. The old due time is forgotten.
        void start(std::chrono::milliseconds interval, bool repeating,
                   std::function<void()> action) override
        {
            m_interval = interval;
            m_repeating = repeating;
            m_action = std::move(action);
            m_due = m_clock.m_elapsed + interval;
            m_active = true;
        }
        // Leaves the action in place and only keeps advance() from choosing this timer. A later
        // start() sets everything again.
        void stop() override { m_active = false; }

    private:
        friend class ManualClock;
        ManualClock &m_clock;
        std::chrono::milliseconds m_interval {};
        // A point on the clock's own scale, counted from its start, not a remaining time.
        std::chrono::milliseconds m_due {};
        bool m_repeating = false;
        bool m_active = false;
        std::function<void()> m_action;
    };

    // The returned function holds a pointer to this clock, so the clock may not be moved or
    // destroyed while the function is in use.
    TimerFactory factory()
    {
        return [this] { return std::make_unique<Timer>(*this); };
    }
    // Derived from the same count that fires the timers, so dates and timers cannot drift apart:
    // 900 s after 20:00:00 is 20:15:00.
    [[nodiscard]] QDateTime now() const { return m_start.addMSecs(m_elapsed.count()); }

    // Fires every timer that falls due, in time order.
    void advance(std::chrono::milliseconds by)
    {
        // Fixed before the loop, because m_elapsed itself moves while timers fire. With a
        // repeating 10 s timer and a single 15 s one, advancing 30 s fires at 10, 15, 20 and 30 s;
        // a timer due exactly at the target still fires.
        const auto target = m_elapsed + by;
        for (;;) {
            // Searched again from scratch after each action, since an action may start, stop or
            // destroy timers. Of two due at the same moment, the one registered first wins.
            Timer *next = nullptr;
            for (Timer *timer : m_timers) {
                if (timer->m_active && timer->m_due <= target
                    && (!next || timer->m_due < next->m_due))
                    next = timer;
            }
            if (!next)
                break;
            // Time moves to the due moment before the action runs, so now() and any timer started
            // by the action count from there and not from the target.
            m_elapsed = next->m_due;
            // The timer's next state is settled before its action runs. An action that stops or
            // restarts its own timer therefore has the last word.
            if (next->m_repeating)
                next->m_due += next->m_interval;
            else
                next->m_active = false;
            next->m_action();
        }
        // Covers the rest of the span after the last timer, or the whole of it when none was due.
        m_elapsed = target;
    }

private:
    // A fixed evening hour, so expected dates can be written out in the tests.
    QDateTime m_start = QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0));
    std::chrono::milliseconds m_elapsed {0};
    // Not owned: timers add and remove themselves.
    std::vector<Timer *> m_timers;
};

// One call of the controller's addView service, with its arguments in the order they were given.
struct View
{
    qint64 movieId;
    qint64 userId;
    qint64 seconds;
    QDateTime sentAt;
};

// One player screen over a temporary application context, with a fake player, fake timers and
// the views and quality requests it makes written down.
class Screen
{
public:
    // The context is kept by reference and must outlive the screen. Two screens over one context
    // share its preferences, which is how a test sees what is remembered. The qualities are the
    // answer to each request, whatever address is asked for.
    explicit Screen(TestContext &context, QList<HlsQuality> qualities = {})
        : m_context(context)
        , m_qualities(std::move(qualities))
    { }

    // `failure`: the player fails to open the media with that description.
    PlayerScreenController &open(const QVariant &routeData, const QString &failure = {})
    {
        PlayerScreenServices services {
            .prefs = &m_context.context().prefs(),
            .fetchQualities
            = [this](QString url, std::stop_token) -> QCoro::Task<QList<HlsQuality>> {
                // Written down before answering, so a test can tell that no request was made from
                // one that was answered with an empty list.
                qualityRequests.append(url);
                // A copy: QCoro moves from what it is given to return.
                co_return QList<HlsQuality>(m_qualities);
            },
            .linkRate = &linkRate,
            .addView
            = [this](qint64 movie, qint64 user, qint64 seconds, QDateTime at) -> QCoro::Task<> {
                // The arguments are stored as they come and the call succeeds at once.
                views.push_back({movie, user, seconds, at});
                co_return;
            },
            .userId = [this]() -> std::optional<qint64> {
                // Asked again at each call rather than once, so a sign-out during the film is
                // noticed. A failed read counts as nobody signed in.
                const auto id = m_context.context().prefs().getUserId();
                return id.ok() ? id.value() : std::nullopt;
            },
            .timers = clock.factory(),
            .now = [this] { return clock.now(); },
        };
        // The pointer kept here is for driving the player from the test. After close() it is not
        // used until the next open() has replaced it.
        player = new FakePlayer;
        // Must be set before start(), which opens the media and gets its answer within the same
        // call.
        player->failure = failure;
        controller = std::make_unique<PlayerScreenController>(std::move(services), player);
        // The route data says what to play, so it has to be there before start() acts on it.
        controller->setRouteData(routeData);
        controller->start();
        return *controller;
    }

    // Destroying the controller stands for leaving the screen. The tests expect the position to be
    // saved on the way.
    void close() { controller.reset(); }

    // Declared before the controller, and members are destroyed in reverse order, so the clock is
    // still there while the controller's timers remove themselves from it.
    ManualClock clock;
    FakePlayer *player = nullptr;
    std::unique_ptr<PlayerScreenController> controller;
    std::vector<View> views;
    QStringList qualityRequests;
    // The link's rate kept from one opening to the next, as the application keeps it.
    qint64 linkRate = 0;

private:
    TestContext &m_context;
    QList<HlsQuality> m_qualities;
};

// Plays the film's stream to `positionMs`, where its connection breaks for good.
PlayerScreenController &loseTheStream(Screen &screen, qint64 positionMs)
{
    // The order matters: the first opening succeeds, then the failure is set, and only then does
    // the connection drop. Set after the drop, the failure could come too late for an attempt made
    // at once.
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));
    screen.player->moveTo(positionMs);
    screen.player->failure = QStringLiteral("connexion refusée");
    screen.player->drop();
    return controller;
}

void signIn(TestContext &context)
{
    // Waits until the session is stored, because views are reported only for a user found in the
    // preferences.
    QVERIFY(TestSupport::awaitTask(
                context.context().prefs().saveSession(QStringLiteral("jeton"), userId))
                .ok());
}

} // namespace

class TestPlayerScreenController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesWhatToOpen_data();
    void decidesWhatToOpen();
    void resumesWhereItStopped_data();
    void resumesWhereItStopped();
    void savesThePosition();
    void filesOfTheDownloadsFolderKeepTheirOwnPosition();
    void reportsOneViewAfterAQuarterOfAnHour();
    void reportsNoView_data();
    void reportsNoView();
    void showsWhyTheFilmCannotPlay();
    void switchesQuality();
    void autoStartsOn_data();
    void autoStartsOn();
    void autoDecides_data();
    void autoDecides();
    void autoFollowsTheLink();
    void hourlyUse_data();
    void hourlyUse();
    void remembersTheVolume();
    void placesThePictureInPictureWindowInTheCorner();
    void takesAStreamAsLost_data();
    void takesAStreamAsLost();
    void triesALostStreamAgainUntilItComesBack();
    void givesUpOnALostStreamAfterTenMinutes();
};

void TestPlayerScreenController::decidesWhatToOpen_data()
{
    QTest::addColumn<QVariant>("routeData");
    // Empty: the route cannot be built; a stream's address is below the stream base.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("local");

    // The folder is the name without ".m3u8", followed by the name itself: "film.m3u8" gives
    // "film/film.m3u8". Another ending stays in both halves, so "x.mp4" would give "x.mp4/x.mp4".
    const auto stream = [](const QString &name) { return QVariant::fromValue(film(name)); };
    QTest::newRow("a stream name")
        << stream(QStringLiteral("film.m3u8")) << QStringLiteral("film/film.m3u8") << false;
    // A name from the service is a stream name, whatever it looks like.
    QTest::newRow("a service name like an absolute path")
        << stream(QStringLiteral("/etc/passwd")) << QStringLiteral("/etc/passwd//etc/passwd")
        << false;
    QTest::newRow("a service name like a drive path")
        << stream(QStringLiteral("C:\\films\\x.mp4"))
        << QStringLiteral("C:\\films\\x.mp4/C:\\films\\x.mp4") << false;
    QTest::newRow("a service name with a colon and a backslash inside")
        << stream(QStringLiteral("film:\\x")) << QStringLiteral("film:\\x/film:\\x") << false;
    QTest::newRow("an offline copy") << QVariant::fromValue(
        PlaybackSource::offlineCopy(film(), QStringLiteral("/data/rentals/7/playlist.m3u8")))
                                     << QStringLiteral("/data/rentals/7/playlist.m3u8") << true;
    QTest::newRow("a file of the downloads folder")
        << QVariant::fromValue(PlaybackSource::downloadedFile(
               QStringLiteral("/home/a/Documents/zelvano_downloads/mon_film.mp4"),
               QStringLiteral("mon film.mp4")))
        << QStringLiteral("/home/a/Documents/zelvano_downloads/mon_film.mp4") << true;
    // A local source has to have an absolute path. This one is refused by the route check, so no
    // screen is built for it.
    QTest::newRow("a local source with a relative path") << QVariant::fromValue(
        PlaybackSource::offlineCopy(film(), QStringLiteral("rentals/7/playlist.m3u8")))
                                                         << QString() << true;
    // Only the types the route knows are accepted. A map with a fitting key is not read as a film.
    QTest::newRow("a map") << QVariant(
        QVariantMap {{QStringLiteral("filename"), QStringLiteral("/etc/passwd")}})
                           << QString() << true;
}

void TestPlayerScreenController::decidesWhatToOpen()
{
    QFETCH(QVariant, routeData);
    QFETCH(QString, opened);
    QFETCH(bool, local);

    // Both sides are booleans: the check gives an empty message exactly for the rows that expect
    // something to be opened.
    QCOMPARE(Router::checkData(Router::match(QStringLiteral("/player"))->data, routeData).isEmpty(),
             !opened.isEmpty());
    if (opened.isEmpty())
        return;
    TestContext context;
    if (!local)
        opened.prepend(ApiConstants::streamBaseUrl());
    Screen screen(context, {HlsQuality(QStringLiteral("https://x/720.m3u8"), 720, 0)});
    PlayerScreenController &controller = screen.open(routeData);
    QCOMPARE(screen.player->openings.size(), 1u);
    QCOMPARE(screen.player->openings[0].address, opened);
    // Local files get no quality choice; streams ask for their variants.
    QCOMPARE(screen.qualityRequests, local ? QStringList() : QStringList {opened});
    QCOMPARE(controller.hasQualities(), !local);
    QCOMPARE(controller.masterUrl(), local ? QString() : opened);
}

void TestPlayerScreenController::resumesWhereItStopped_data()
{
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::addColumn<qint64>("start");
    // A row without a stored value leaves the preferences untouched, which differs from the next
    // one, where 0 is really written. Both start at the beginning.
    QTest::newRow("never played") << std::optional<qint64>() << qint64(0);
    QTest::newRow("stored 0") << std::optional<qint64>(0) << qint64(0);
    QTest::newRow("1 min 30 s") << std::optional<qint64>(90'000) << qint64(90'000);
}

void TestPlayerScreenController::resumesWhereItStopped()
{
    QFETCH(std::optional<qint64>, stored);
    QFETCH(qint64, start);
    TestContext context;
    // Written before the screen opens, because the position is read on the way to the first
    // opening.
    if (stored)
        QVERIFY(context.context().prefs().savePlaybackPosition(filmId, *stored).ok());
    Screen screen(context);
    screen.open(QVariant::fromValue(film()));
    QCOMPARE(screen.player->openings.at(0).startMs, start);
}

void TestPlayerScreenController::savesThePosition()
{
    TestContext context;
    PrefsService &prefs = context.context().prefs();
    // Reads the preferences anew at each call, so each comparison sees what is stored at that
    // moment.
    const auto stored = [&] { return prefs.getPlaybackPosition(filmId).value(); };
    QVERIFY(prefs.savePlaybackPosition(filmId, 5000).ok());
    QWindow window;
    window.show();

    Screen screen(context);
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));
    controller.setWindow(&window);

    // Every 10 s while the picture moves, with the film's length and the time, which the home
    // screen's "Reprendre" reads; not while paused.
    screen.player->setDuration(40'000);
    // The position moves first and the clock second, so the save at 10 s finds 17,000. The fake
    // player does not move on by itself as time passes.
    screen.player->moveTo(17'000);
    screen.clock.advance(10s);
    QCOMPARE(stored(), 17'000);
    QCOMPARE(prefs.playbackPositions(),
             QList<PlaybackPosition>({{filmId, 17'000, 40'000, screen.clock.now()}}));
    screen.player->setPaused(true);
    // Moved by hand although paused, so the stored value shows whether a save took place: it stays
    // at 17,000 until something other than the timer writes 18,000.
    screen.player->moveTo(18'000);
    screen.clock.advance(10s);
    QCOMPARE(stored(), 17'000);

    // When the application goes to the background: the window minimised.
    window.showMinimized();
    // The change of window state arrives through the event loop, so the value is polled for
    // instead of compared at once. The film is still paused, which shows that this save does not
    // depend on playing.
    QTRY_COMPARE(stored(), 18'000);

    // On closing; a position of 0 keeps the stored one.
    screen.player->moveTo(0);
    // Were 0 written, a film closed before it got going would lose its place. The 18,000 from the
    // minimised window must survive.
    screen.close();
    QCOMPARE(stored(), 18'000);
    screen.open(QVariant::fromValue(film()));
    screen.player->moveTo(123'456);
    screen.close();
    QCOMPARE(stored(), 123'456);
}

void TestPlayerScreenController::filesOfTheDownloadsFolderKeepTheirOwnPosition()
{
    TestContext context;
    PrefsService &prefs = context.context().prefs();
    const QString first = QStringLiteral("/home/a/Documents/zelvano_downloads/un.mp4");
    const QString second = QStringLiteral("/home/a/Documents/zelvano_downloads/deux.mp4");
    QVERIFY(prefs.savePlaybackPosition(first, 30'000).ok());
    // A marker under film id 0. A file of the downloads folder is no film of the service, and the
    // check at the end shows that its position was not filed under that number instead of its
    // path.
    QVERIFY(prefs.savePlaybackPosition(0, 99'000).ok());

    Screen screen(context);
    screen.open(
        QVariant::fromValue(PlaybackSource::downloadedFile(first, QStringLiteral("un.mp4"))));
    QCOMPARE(screen.player->openings.at(0).startMs, 30'000);
    screen.player->moveTo(45'000);
    screen.close();
    screen.open(
        QVariant::fromValue(PlaybackSource::downloadedFile(second, QStringLiteral("deux.mp4"))));
    // The second file has nothing stored under its own path, so it starts at 0 and not at the
    // 45,000 just saved for the first.
    QCOMPARE(screen.player->openings.at(0).startMs, 0);
    screen.close();

    QCOMPARE(prefs.getPlaybackPosition(first).value(), 45'000);
    QCOMPARE(prefs.getPlaybackPosition(0).value(), 99'000);
}

void TestPlayerScreenController::reportsOneViewAfterAQuarterOfAnHour()
{
    TestContext context;
    signIn(context);
    Screen screen(context);
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));

    // Paused for most of it: the view still counts, with the paused position in whole seconds.
    screen.player->moveTo(61'999);
    screen.player->setPaused(true);
    // 899 s and then 1 s make the 900 s of the limit. Checking between the two shows that the view
    // is not sent early.
    screen.clock.advance(899s);
    QVERIFY(screen.views.empty());
    screen.clock.advance(1s);
    QCOMPARE(screen.views.size(), 1u);
    QCOMPARE(screen.views[0].movieId, filmId);
    QCOMPARE(screen.views[0].userId, userId);
    QCOMPARE(screen.views[0].seconds, 61);
    QCOMPARE(screen.views[0].sentAt, QDateTime(QDate(2024, 5, 1), QTime(20, 15, 0)));
    QVERIFY(controller.viewCounted());

    // Four times the limit again, without a second view: the report is made once for each opening.
    screen.clock.advance(3600s);
    QCOMPARE(screen.views.size(), 1u);

    // An offline copy counts too, and a new opening counts afresh.
    screen.close();
    // The view count starts over with the new controller, so another 900 s give the second entry.
    screen.open(QVariant::fromValue(
        PlaybackSource::offlineCopy(film(), QStringLiteral("/r/7/playlist.m3u8"))));
    screen.clock.advance(900s);
    QCOMPARE(screen.views.size(), 2u);
}

void TestPlayerScreenController::reportsNoView_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("closed after 14 minutes") << QStringLiteral("closed");
    QTest::newRow("signed out") << QStringLiteral("signed out");
    QTest::newRow("signs out while watching") << QStringLiteral("signs out");
    QTest::newRow("a file of the downloads folder") << QStringLiteral("downloaded");
}

void TestPlayerScreenController::reportsNoView()
{
    QFETCH(QString, situation);
    TestContext context;
    if (situation != QLatin1String("signed out"))
        signIn(context);
    Screen screen(context);
    screen.open(situation == QLatin1String("downloaded")
                    ? QVariant::fromValue(PlaybackSource::downloadedFile(QStringLiteral("/d/a.mp4"),
                                                                         QStringLiteral("a.mp4")))
                    : QVariant::fromValue(film()));
    // 14 minutes lie just short of the limit, and the hour further down goes well past it. What
    // keeps the view from being sent is thus the situation and not the time.
    screen.clock.advance(14min);
    if (situation == QLatin1String("closed"))
        screen.close();
    // Signed in at the opening but not at 15 minutes: the user is looked up when the view is due.
    if (situation == QLatin1String("signs out"))
        QVERIFY(TestSupport::awaitTask(context.context().prefs().clearSession()).ok());
    screen.clock.advance(1h);
    QVERIFY(screen.views.empty());
}

void TestPlayerScreenController::showsWhyTheFilmCannotPlay()
{
    TestContext context;
    signIn(context);
    Screen screen(context, {HlsQuality(QStringLiteral("https://m/720.m3u8"), 720, 0)});
    // The very first opening fails, so there is no stream to get back to. The error is shown at
    // once, with the player's description on a second line under the general message.
    PlayerScreenController &controller
        = screen.open(QVariant::fromValue(film()), QStringLiteral("loading failed"));

    QCOMPARE(controller.errorText(),
             QStringLiteral("Impossible de lire cette vidéo.\nloading failed"));
    // The fake service does offer a quality here, but a film that did not open gets no choice.
    QVERIFY(!controller.hasQualities());
    screen.clock.advance(1h);
    QVERIFY(screen.views.empty());
}

void TestPlayerScreenController::switchesQuality()
{
    TestContext context;
    // 2,666,667 b/s is 1,200,000,150 bytes an hour, shown as 1,2 Go. The 0 of the second variant
    // stands for an undeclared bandwidth, which also keeps "Auto" on the master playlist
    // throughout this test.
    const QList<HlsQuality> qualities
        = {HlsQuality(QStringLiteral("https://m/720.m3u8"), 720, 2'666'667),
           HlsQuality(QStringLiteral("https://m/360.m3u8"), 360, 0)};
    Screen screen(context, qualities);
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));
    QCOMPARE(
        controller.qualityChoices(),
        (QStringList {QStringLiteral("Auto"), QStringLiteral("720p"), QStringLiteral("360p")}));
    // Beside each choice, what an hour of it uses; nothing for "Auto" and an unknown bandwidth.
    QCOMPARE(controller.qualityUsage(),
             (QStringList {QString(), QStringLiteral("≈ 1,2 Go/h"), QString()}));
    QCOMPARE(controller.currentQuality(), QStringLiteral("Auto"));

    screen.player->moveTo(42'000);
    // A change of quality is a new opening at the current position, so the film goes on from 42 s.
    controller.chooseQuality(QStringLiteral("360p"));
    QCOMPARE(screen.player->openings.back().address, QStringLiteral("https://m/360.m3u8"));
    QCOMPARE(screen.player->openings.back().startMs, 42'000);
    QCOMPARE(controller.currentQuality(), QStringLiteral("360p"));

    screen.player->moveTo(50'000);
    controller.chooseQuality(QStringLiteral("Auto"));
    QCOMPARE(screen.player->openings.back().address, controller.masterUrl());
    QCOMPARE(screen.player->openings.back().startMs, 50'000);
    QCOMPARE(controller.currentQuality(), QStringLiteral("Auto"));

    // Not among the choices, so nothing is opened. The three openings are the first one, 360p and
    // "Auto" again.
    controller.chooseQuality(QStringLiteral("1080p"));
    QCOMPARE(screen.player->openings.size(), 3u);
}

// The local service's three variants, as its master playlist declares them.
QList<HlsQuality> threeVariants()
{
    // Best first, as the automatic choice refers to variants by their place in this list. A
    // variant needs its bandwidth divided by 0.75 from the link: about 2,194,134, 1,314,134 and
    // 727,467 b/s for the three.
    return {HlsQuality(QStringLiteral("https://m/480p.m3u8"), 480, 1'645'600),
            HlsQuality(QStringLiteral("https://m/360p.m3u8"), 360, 985'600),
            HlsQuality(QStringLiteral("https://m/240p.m3u8"), 240, 545'600)};
}

void TestPlayerScreenController::autoStartsOn_data()
{
    QTest::addColumn<QList<HlsQuality>>("qualities");
    // The link's rate measured earlier in the run, bits a second.
    QTest::addColumn<qint64>("known");
    // Empty: the master playlist.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("autoLabel");

    // A rate of 0 means that nothing has been measured yet. The smallest variant is then the
    // start, and the quality climbs later.
    QTest::newRow("first film: the smallest")
        << threeVariants() << qint64(0) << QStringLiteral("https://m/240p.m3u8")
        << QStringLiteral("Auto · 240p");
    // 480p needs 1,645,600 / 0.75 = 2,194,134 b/s.
    QTest::newRow("a link measured before: the best it carries")
        << threeVariants() << qint64(2'194'134) << QStringLiteral("https://m/480p.m3u8")
        << QStringLiteral("Auto · 480p");
    // Three quarters of 2,194,000 is 1,645,500, which is 100 short of what 480p declares.
    QTest::newRow("just short of the best")
        << threeVariants() << qint64(2'194'000) << QStringLiteral("https://m/360p.m3u8")
        << QStringLiteral("Auto · 360p");
    QTest::newRow("a slow link: the smallest all the same")
        << threeVariants() << qint64(100'000) << QStringLiteral("https://m/240p.m3u8")
        << QStringLiteral("Auto · 240p");
    QList<HlsQuality> unsaid = threeVariants();
    unsaid[1] = HlsQuality(QStringLiteral("https://m/360p.m3u8"), 360, 0);
    // One undeclared bandwidth is enough to give up choosing for the whole list, however fast the
    // link. The master playlist is opened and the label names no variant.
    QTest::newRow("a variant without bandwidth")
        << unsaid << qint64(5'000'000) << QString() << QStringLiteral("Auto");
    QList<HlsQuality> withSound = threeVariants();
    withSound[2] = HlsQuality(
        QStringLiteral("https://m/240p.m3u8"), 240, 545'600, {},
        {{QStringLiteral("#EXT-X-MEDIA:TYPE=AUDIO"), QStringLiteral("https://m/aac.m3u8")}});
    // The sound is listed apart from the picture, and a variant's playlist opened alone would
    // leave it out. The master playlist keeps the two together.
    QTest::newRow("sound in a rendition of its own")
        << withSound << qint64(0) << QString() << QStringLiteral("Auto");
    QTest::newRow("no variants") << QList<HlsQuality>() << qint64(5'000'000) << QString()
                                 << QStringLiteral("Auto");
}

void TestPlayerScreenController::autoStartsOn()
{
    QFETCH(QList<HlsQuality>, qualities);
    QFETCH(qint64, known);
    QFETCH(QString, opened);
    QFETCH(QString, autoLabel);
    TestContext context;
    Screen screen(context, qualities);
    // Set before opening, since the start is chosen from the rate known at that moment.
    screen.linkRate = known;
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));
    QCOMPARE(screen.player->openings.size(), 1u);
    QCOMPARE(screen.player->openings[0].address,
             opened.isEmpty() ? controller.masterUrl() : opened);
    // The viewer's choice stays "Auto" whatever variant plays; the variant shows only in
    // autoLabel().
    QCOMPARE(controller.currentQuality(), QStringLiteral("Auto"));
    QCOMPARE(controller.autoLabel(), autoLabel);
}

void TestPlayerScreenController::autoDecides_data()
{
    QTest::addColumn<qsizetype>("current"); // 0 = 480p, 1 = 360p, 2 = 240p
    QTest::addColumn<qint64>("throughput");
    QTest::addColumn<qint64>("aheadMs");
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<int>("sinceStepMs");
    QTest::addColumn<bool>("cameDown");
    QTest::addColumn<qsizetype>("next");

    // Three quarters of it is 2,250,000, above the 1,645,600 of 480p.
    constexpr qint64 fast = 3'000'000; // carries 480p
    // Three quarters of it is 1,125,000: above the 985,600 of 360p and below 480p.
    constexpr qint64 middling = 1'500'000; // carries 360p
    constexpr qint64 film = 900'000;
    // Both limits are met exactly, 10,000 ms ahead and 6,000 ms since the last step. The step goes
    // from 240p straight to 480p without stopping at 360p.
    QTest::newRow("surplus: up to the best the link carries")
        << qsizetype(2) << fast << qint64(10'000) << film << false << 6000 << false << qsizetype(0);
    QTest::newRow("surplus: up only as far as the link carries")
        << qsizetype(2) << middling << qint64(20'000) << film << false << 6000 << false
        << qsizetype(1);
    QTest::newRow("surplus not held long enough")
        << qsizetype(2) << fast << qint64(20'000) << film << false << 5999 << false << qsizetype(2);
    QTest::newRow("too little ahead")
        << qsizetype(2) << fast << qint64(9999) << film << false << 60'000 << false << qsizetype(2);
    // 4 s ahead is below the usual 10 s, but only 5 s of film are left, so waiting for more could
    // never succeed.
    QTest::newRow("everything up to the end is in")
        << qsizetype(2) << fast << qint64(4000) << qint64(5000) << false << 6000 << false
        << qsizetype(0);
    // The same 4 s as in the row before. With 0 left standing for an unknown length, the end
    // cannot be taken as near, and the 10 s rule holds.
    QTest::newRow("the length unknown") << qsizetype(2) << fast << qint64(4000) << qint64(0)
                                        << false << 6000 << false << qsizetype(2);
    QTest::newRow("the link unknown") << qsizetype(2) << qint64(0) << qint64(20'000) << film
                                      << false << 60'000 << false << qsizetype(2);
    // Three quarters of 1,000,000 is 750,000, enough for the 545,600 of 240p but not for the
    // 985,600 of 360p.
    QTest::newRow("a link that carries nothing better")
        << qsizetype(2) << qint64(1'000'000) << qint64(20'000) << film << false << 60'000 << false
        << qsizetype(2);
    QTest::newRow("already the best") << qsizetype(0) << fast << qint64(20'000) << film << false
                                      << 60'000 << false << qsizetype(0);
    // The same link could not carry 480p by the numbers, yet the film plays with 20 s ahead.
    // Stepping down is left to actual waiting.
    QTest::newRow("a surplus never brings it down")
        << qsizetype(0) << qint64(1'000'000) << qint64(20'000) << film << false << 60'000 << false
        << qsizetype(0);
    // Having come down raises the wait before a step up from 6 s to 30 s. Otherwise an uneven link
    // would make the quality swing back and forth.
    QTest::newRow("after a step down, up only after 30 s")
        << qsizetype(1) << fast << qint64(20'000) << film << false << 29'999 << true
        << qsizetype(1);
    QTest::newRow("after a step down, 30 s later") << qsizetype(1) << fast << qint64(20'000) << film
                                                   << false << 30'000 << true << qsizetype(0);
    // With a known rate the step goes directly to the variant that fits, passing over 360p.
    QTest::newRow("waiting: down to what the link carries")
        << qsizetype(0) << qint64(1'000'000) << qint64(0) << film << true << 60'000 << false
        << qsizetype(2);
    // The measured rate allows 480p, but the film has stopped, so the measure is not believed and
    // the step is one place down.
    QTest::newRow("waiting while the link seems to carry it: a step down")
        << qsizetype(0) << fast << qint64(0) << film << true << 60'000 << false << qsizetype(1);
    QTest::newRow("waiting, the link unknown: the smallest")
        << qsizetype(0) << qint64(0) << qint64(0) << film << true << 60'000 << false
        << qsizetype(2);
    QTest::newRow("waiting on the smallest") << qsizetype(2) << qint64(0) << qint64(0) << film
                                             << true << 60'000 << false << qsizetype(2);
    // For the first 2 s after a change, waiting is expected while the new variant loads. Reacting
    // to it would send the quality down once more for no reason.
    QTest::newRow("waiting just after a change: the new cache fills")
        << qsizetype(0) << qint64(0) << qint64(0) << film << true << 1999 << false << qsizetype(0);
    // Exactly 2 s is enough. Having come down delays steps up, not further steps down.
    QTest::newRow("waiting just after coming down, once it settled")
        << qsizetype(1) << qint64(0) << qint64(0) << film << true << 2000 << true << qsizetype(2);
}

void TestPlayerScreenController::autoDecides()
{
    QFETCH(qsizetype, current);
    QFETCH(qint64, throughput);
    QFETCH(qint64, aheadMs);
    QFETCH(qint64, leftMs);
    QFETCH(bool, waiting);
    QFETCH(int, sinceStepMs);
    QFETCH(bool, cameDown);
    QFETCH(qsizetype, next);
    const AutoQuality::Reading reading {.throughput = throughput,
                                        .aheadMs = aheadMs,
                                        .leftMs = leftMs,
                                        .waiting = waiting,
                                        .sinceStep = std::chrono::milliseconds(sinceStepMs),
                                        .cameDown = cameDown};
    // The decision depends only on the values passed in, so no screen, player or clock is needed
    // here.
    QCOMPARE(AutoQuality::next(threeVariants(), current, reading), next);
}

void TestPlayerScreenController::autoFollowsTheLink()
{
    // The link's steady rate: the second highest of its readings, none from one alone.
    const auto steady = [](std::initializer_list<qint64> readings) {
        // The list's values stay alive for the duration of the call, so the span may point into
        // them.
        return AutoQuality::steadyRate(std::span<const qint64>(readings.begin(), readings.size()));
    };
    QCOMPARE(steady({}), 0);
    QCOMPARE(steady({5}), 0);
    QCOMPARE(steady({5, 3}), 3);
    // In order these are 100, 9, 9, 5, 1 and the second is 9. A single burst such as the 100
    // cannot set the rate by itself.
    QCOMPARE(steady({1, 100, 9, 5, 9}), 9);

    TestContext context;
    Screen screen(context, threeVariants());
    PlayerScreenController &controller = screen.open(QVariant::fromValue(film()));
    FakePlayer &player = *screen.player;
    const auto opened = [&] { return player.openings.back().address; };
    // A known length, with plenty ahead and plenty left, so the link's rate is the one condition
    // for a step up that is still missing.
    player.setDuration(960'000);
    player.moveTo(30'000);
    player.setBuffered(50'000);
    // Bytes a second; 375,000 is 3 Mb/s, which carries 480p.
    const auto linkReads = [&](std::initializer_list<qint64> readings) {
        for (const qint64 bytesPerSecond : readings)
            player.setDownloadRate(bytesPerSecond);
    };

    // One reading makes no steady rate, and one cut short by the end of the reading (an idle
    // second after it) is no reading.
    linkReads({375'000});
    // If the 250,000 counted, the second highest reading would be 2 Mb/s, three quarters of which
    // carries 360p. Staying on 240p for 10 s shows that it was dropped.
    linkReads({250'000, 0});
    screen.clock.advance(10s);
    QCOMPARE(opened(), QStringLiteral("https://m/240p.m3u8"));
    linkReads({370'000, 380'000});
    // The second highest of 375,000, 370,000 and 380,000 is 375,000 bytes, and times 8 that is
    // 3,000,000 bits a second. It is passed on through the shared rate at once.
    QCOMPARE(screen.linkRate, 3'000'000);
    screen.clock.advance(1s);
    QCOMPARE(opened(), QStringLiteral("https://m/480p.m3u8"));
    QCOMPARE(player.openings.back().startMs, 30'000);
    QCOMPARE(controller.autoLabel(), QStringLiteral("Auto · 480p"));
    QCOMPARE(controller.currentQuality(), QStringLiteral("Auto"));

    // The cache runs dry: down at once, without waiting for the next look.
    screen.clock.advance(5s);
    player.moveTo(36'000);
    player.setBuffering(true);
    QCOMPARE(opened(), QStringLiteral("https://m/360p.m3u8"));
    QCOMPARE(player.openings.back().startMs, 36'000);
    QCOMPARE(controller.autoLabel(), QStringLiteral("Auto · 360p"));
    player.setBuffering(false);
    player.setBuffered(60'000);

    // Back up only after 30 s of surplus, since it had to come down.
    const size_t before = player.openings.size();
    screen.clock.advance(29s);
    QCOMPARE(player.openings.size(), before);
    screen.clock.advance(1s);
    QCOMPARE(opened(), QStringLiteral("https://m/480p.m3u8"));

    // A step that finds no link is a lost stream, tried again in the new variant.
    screen.clock.advance(5s);
    player.failure = QStringLiteral("connexion refusée");
    player.setBuffering(true);
    QVERIFY(controller.reconnecting());
    QVERIFY(controller.errorText().isEmpty());
    player.failure.clear();
    player.setBuffering(false);
    // The first attempt on a lost stream comes after 1 s. It uses 360p, the variant the failed
    // step was heading for, and not the 480p that played before.
    screen.clock.advance(1s);
    QCOMPARE(opened(), QStringLiteral("https://m/360p.m3u8"));
    QVERIFY(!controller.reconnecting());

    // A quality the viewer chose stays, whatever the link.
    controller.chooseQuality(QStringLiteral("240p"));
    QCOMPARE(controller.autoLabel(), QStringLiteral("Auto"));
    const size_t chosen = player.openings.size();
    // 10 s of waiting would bring an automatic quality down, yet stays below the 15 s after which
    // a stream counts as lost. No opening is therefore expected for either reason.
    player.setBuffering(true);
    screen.clock.advance(10s);
    player.setBuffering(false);
    player.setBuffered(200'000);
    screen.clock.advance(1min);
    QCOMPARE(player.openings.size(), chosen);

    // "Auto" again: straight to what the link carries. The next film starts there too.
    controller.chooseQuality(QStringLiteral("Auto"));
    QCOMPARE(opened(), QStringLiteral("https://m/480p.m3u8"));
    screen.close();
    screen.open(QVariant::fromValue(film()));
    QCOMPARE(screen.player->openings.at(0).address, QStringLiteral("https://m/480p.m3u8"));
}

void TestPlayerScreenController::hourlyUse_data()
{
    QTest::addColumn<qint64>("bitsPerSecond");
    QTest::addColumn<QString>("text");
    // Bits a second times 3,600 and divided by 8 is times 450: 545,600 gives 245,520,000 bytes,
    // rounded to 246 Mo. The units are decimal.
    QTest::newRow("the local service's 240p") << qint64(545'600) << QStringLiteral("≈ 246 Mo/h");
    QTest::newRow("just under a gigabyte") << qint64(2'220'000) << QStringLiteral("≈ 999 Mo/h");
    // 2,222,223 times 450 is 1,000,000,350, just over the thousand million at which the text
    // changes to Go with one decimal.
    QTest::newRow("a gigabyte") << qint64(2'222'223) << QStringLiteral("≈ 1,0 Go/h");
    QTest::newRow("high definition") << qint64(8'000'000) << QStringLiteral("≈ 3,6 Go/h");
    QTest::newRow("not said") << qint64(0) << QString();
    // Multiplying this would overflow 64 bits, so the result must be no text rather than a wrong
    // one.
    QTest::newRow("beyond any count") << std::numeric_limits<qint64>::max() << QString();
}

void TestPlayerScreenController::hourlyUse()
{
    QFETCH(qint64, bitsPerSecond);
    QFETCH(QString, text);
    QCOMPARE(PlayerScreenController::hourlyUse(bitsPerSecond), text);
}

void TestPlayerScreenController::remembersTheVolume()
{
    TestContext context;
    Screen first(context);
    first.open(QVariant::fromValue(film()));
    // With nothing stored yet, a new player starts at full volume.
    QCOMPARE(first.player->volume(), VideoPlayer::maxVolume);
    first.player->setVolume(35);
    first.close();

    // A separate screen and player, so the 35 can have come only through the preferences of the
    // shared context.
    Screen next(context);
    next.open(QVariant::fromValue(film()));
    QCOMPARE(next.player->volume(), 35);
}

void TestPlayerScreenController::placesThePictureInPictureWindowInTheCorner()
{
    using Corner = PipWindow::Corner;
    // 24 pixels are kept free at the side and 56 at the bottom: 1920 - 320 - 24 = 1576 and 1080 -
    // 180 - 56 = 844.
    QCOMPARE(PipWindow::cornerPosition(QSize(320, 180), QRect(0, 0, 1920, 1080)),
             QPoint(1576, 844));
    // The primary display need not be the one at the origin.
    const QRect display(1920, 100, 1280, 1024);
    const QSize window(330, 190);
    const struct
    {
        Corner corner;
        QPoint position;
    } corners[] = {{Corner::BottomRight, {2846, 878}},
                   {Corner::BottomLeft, {1944, 878}},
                   {Corner::TopRight, {2846, 156}},
                   {Corner::TopLeft, {1944, 156}}};
    for (const auto &[corner, position] : corners) {
        QCOMPARE(PipWindow::cornerPosition(window, display, corner), position);
        // The way back: a window placed in a corner must be recognised as being in it.
        QCOMPARE(PipWindow::nearestCorner(QRect(position, window), display), corner);
    }
    // Elsewhere, the corner of the quarter its middle is in; the middle line goes right.
    QCOMPARE(PipWindow::nearestCorner(QRect(QPoint(2394, 600), window), display),
             Corner::BottomLeft);
    QCOMPARE(PipWindow::nearestCorner(QRect(QPoint(2395, 600), window), display),
             Corner::BottomRight);
    QCOMPARE(PipWindow::nearestCorner(QRect(QPoint(2395, 400), window), display), Corner::TopRight);

    // A resized window keeps 16:9: the side changed most, in proportion, leads.
    QCOMPARE(PipWindow::keepShape(QSize(480, 200), QSize(320, 180)), QSize(480, 270));
    QCOMPARE(PipWindow::keepShape(QSize(320, 252), QSize(320, 180)), QSize(448, 252));
    // Both sides changed, the height by two thirds and the width by half, so the height leads: 300
    // * 16 / 9 is 533.3, rounded to 533.
    QCOMPARE(PipWindow::keepShape(QSize(480, 300), QSize(320, 180)), QSize(533, 300));
    QCOMPARE(PipWindow::keepShape(QSize(101, 56), QSize(100, 56)), QSize(101, 57));
}

void TestPlayerScreenController::takesAStreamAsLost_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("offlineCopy");
    QTest::addColumn<bool>("lost");
    QTest::newRow("connection broken") << "drop" << false << true;
    // Meets the limit exactly, and the next row stays 1 s below it.
    QTest::newRow("no data for 15 s") << "stall 15 s" << false << true;
    QTest::newRow("no data for 14 s") << "stall 14 s" << false << false;
    // An end reported with 80 s still to come is a broken stream. At 98 of 100 s it is the film's
    // own end, although the length is not fully reached.
    QTest::newRow("ends 20 s into 100") << "end at 20 s" << false << true;
    QTest::newRow("ends at its end") << "end at 98 s" << false << false;
    QTest::newRow("another quality") << "quality" << false << false;
    // An offline copy has no connection to wait for, so the same event starts no new attempt.
    QTest::newRow("an offline copy unloads") << "drop" << true << false;
}

void TestPlayerScreenController::takesAStreamAsLost()
{
    QFETCH(QString, event);
    QFETCH(bool, offlineCopy);
    QFETCH(bool, lost);
    TestContext context;
    // The unknown bandwidth keeps automatic quality out of this test. The stalls would otherwise
    // bring the quality down and add openings of their own.
    Screen screen(context, {HlsQuality(QStringLiteral("https://m/360.m3u8"), 360, 0)});
    PlayerScreenController &controller
        = screen.open(offlineCopy ? QVariant::fromValue(PlaybackSource::offlineCopy(
                          film(), QStringLiteral("/data/rentals/7/playlist.m3u8")))
                                  : QVariant::fromValue(film()));
    FakePlayer &player = *screen.player;
    player.setDuration(100'000);
    player.moveTo(20'000);
    if (event == QLatin1String("drop")) {
        player.drop();
    } else if (event.startsWith(QLatin1String("stall"))) {
        player.setBuffering(true);
        // The number is the second word of "stall 15 s". For "end at 20 s" below it is the third.
        screen.clock.advance(std::chrono::seconds(event.section(QLatin1Char(' '), 1, 1).toInt()));
        // The stream has been taken as lost by now, if at all. Data coming back afterwards does
        // not undo that.
        player.setBuffering(false);
    } else if (event.startsWith(QLatin1String("end"))) {
        player.moveTo(event.section(QLatin1Char(' '), 2, 2).toInt() * 1000);
        player.end();
    } else {
        controller.chooseQuality(QStringLiteral("360p"));
    }
    QCOMPARE(controller.reconnecting(), lost);
    // Counted after the event, so the opening made by the change of quality is not mistaken for an
    // attempt to reconnect.
    const size_t before = player.openings.size();
    screen.clock.advance(1s);
    QCOMPARE(player.openings.size(), before + (lost ? 1 : 0));
    if (lost) {
        // Opened again where it stopped, and playing again.
        QCOMPARE(player.openings.back().startMs, 20'000);
        QVERIFY(!controller.reconnecting());
        QVERIFY(controller.errorText().isEmpty());
    }
}

void TestPlayerScreenController::triesALostStreamAgainUntilItComesBack()
{
    TestContext context;
    Screen screen(context);
    PlayerScreenController &controller = loseTheStream(screen, 61'000);
    FakePlayer &player = *screen.player;
    QVERIFY(controller.reconnecting());

    // 1 s, then twice as long after each failed attempt, never more than 30 s.
    const QList<int> waits = {1, 2, 4, 8, 16, 30, 30};
    for (const int wait : waits) {
        const size_t before = player.openings.size();
        // Stopping 1 ms short and then going on pins each attempt to its exact moment. An attempt
        // that came early or late would fail one of the two counts.
        screen.clock.advance(std::chrono::seconds(wait) - 1ms);
        QCOMPARE(player.openings.size(), before);
        screen.clock.advance(1ms);
        QCOMPARE(player.openings.size(), before + 1);
        QCOMPARE(player.openings.back().startMs, 61'000);
        QVERIFY(controller.reconnecting());
    }
    // Leaving meanwhile keeps where it stopped.
    controller.savePosition();
    QCOMPARE(context.context().prefs().getPlaybackPosition(filmId).value(), 61'000);

    player.failure.clear();
    // The wait stays at 30 s after the seven failures, and this next attempt is the first that may
    // succeed.
    screen.clock.advance(30s);
    QVERIFY(!controller.reconnecting());
    QVERIFY(controller.errorText().isEmpty());
    QCOMPARE(player.openings.back().startMs, 61'000);

    // Once it plays past that point, the next loss starts again from 1 s.
    player.moveTo(63'000);
    player.drop();
    const size_t before = player.openings.size();
    screen.clock.advance(1s);
    QCOMPARE(player.openings.size(), before + 1);
    QCOMPARE(player.openings.back().startMs, 63'000);
}

void TestPlayerScreenController::givesUpOnALostStreamAfterTenMinutes()
{
    TestContext context;
    Screen screen(context);
    PlayerScreenController &controller = loseTheStream(screen, 5'000);
    FakePlayer &player = *screen.player;
    // Attempts fall at 1, 3, 7, 15, 31 and 61 s and then 30 s apart, so the last one before this
    // point, 590 s, is at 571 s.
    screen.clock.advance(9min + 50s);
    QVERIFY(controller.reconnecting());
    QVERIFY(controller.errorText().isEmpty());
    // Takes the clock to 630 s, beyond both the 600 s limit and the attempt that would fall at 601
    // s.
    screen.clock.advance(40s);
    QVERIFY(!controller.reconnecting());
    QCOMPARE(controller.errorText(),
             QStringLiteral("Impossible de lire cette vidéo.\nconnexion refusée"));
    // After giving up no timer may go on trying, so the count must stand still for another ten
    // minutes.
    const size_t attempts = player.openings.size();
    screen.clock.advance(10min);
    QCOMPARE(player.openings.size(), attempts);
}

// A GUI application is needed here, since one of the tests shows and minimises a real QWindow.
QTEST_MAIN(TestPlayerScreenController)
#include "tst_player_screen_controller.moc"
