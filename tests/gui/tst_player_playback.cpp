#include "await_task.h"
#include "fake_screen_saver.h"
#include "media_controls.h"
#include "media_server.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "player_screen_controller.h"
#include "prefs_service.h"
#include "recording_server.h"
#include "router.h"
#include "service_thread.h"
#include "test_support.h"
#include "video_checks.h"
#include "video_player.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <zelvano/local_service.h>

#include <future>
#include <memory>

using namespace TestSupport;

namespace {

constexpr qint64 filmId = 7;
// Generous: the machines that run this are shared and often busy (it holds with the machine at a
// quarter of its speed); a condition met early costs nothing of it.
constexpr int timeout = 60000;
// The short demo streams, made by ffmpeg: a minute on a quiet machine.
constexpr int mediaTimeout = 480'000;

Movie film()
{
    return Movie(filmId, QStringLiteral("Le Film d'essai"), QStringLiteral("Film"), {}, {}, {}, {},
                 {}, 0.0, QStringLiteral("Gratuit"), QStringLiteral("film.m3u8"), {}, {});
}

// The desktop's side of the media controls: a connection of its own to the session bus, calls
// made from another thread (the player answers from this one's event loop), and the playback
// statuses the player announced.
class Desktop : public QObject
{
    Q_OBJECT

public:
    Desktop()
        : m_bus(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")))
    {
        m_bus.connect(QString(), QString::fromLatin1(MediaControls::objectPath),
                      QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    ~Desktop() override { QDBusConnection::disconnectFromBus(QStringLiteral("desktop")); }

    [[nodiscard]] bool sees() const
    {
        return m_bus.interface()->isServiceRegistered(
            QString::fromLatin1(MediaControls::serviceName));
    }

    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(MediaControls::serviceName),
            QString::fromLatin1(MediaControls::objectPath), interface, method);
        message.setArguments(arguments);
        auto answer
            = std::async(std::launch::async, [this, message] { return m_bus.call(message); });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return answer.get();
    }

    QDBusMessage control(const QString &method, const QVariantList &arguments = {})
    {
        return call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method, arguments);
    }

    QVariantMap playerProperties()
    {
        const QDBusMessage answer
            = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                   {QStringLiteral("org.mpris.MediaPlayer2.Player")});
        if (answer.type() != QDBusMessage::ReplyMessage)
            return {};
        QVariantMap properties = qdbus_cast<QVariantMap>(answer.arguments().constFirst());
        properties[QStringLiteral("Metadata")]
            = qdbus_cast<QVariantMap>(properties.value(QStringLiteral("Metadata")));
        return properties;
    }

    QStringList statuses;

private Q_SLOTS:
    void propertiesChanged(const QString &, const QVariantMap &changed, const QStringList &)
    {
        if (changed.contains(QStringLiteral("PlaybackStatus")))
            statuses.append(changed.value(QStringLiteral("PlaybackStatus")).toString());
    }

private:
    QDBusConnection m_bus;
};

// Whether a film that opened or moved at `fromMs` stands where playing on from there can have
// taken it in the time `clock` has run: not before it, and no further than that time after, with
// `slackMs` either side. A busy machine plays slower, never faster.
bool playsOnFrom(qint64 fromMs, qint64 positionMs, const QElapsedTimer &clock, qint64 slackMs)
{
    return positionMs >= fromMs - slackMs && positionMs <= fromMs + clock.elapsed() + slackMs;
}

// A local service in `dir` with its short demo streams, made when first asked for.
zelvano::LocalServiceOptions shortStreamsIn(const QString &dir)
{
    zelvano::LocalServiceOptions options;
    options.dataDir = dir;
    options.prepareMedia = false;
    options.shortStreams = true;
    return options;
}

} // namespace

class TestPlayerPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsResumesAndSwitchesQuality();
    void playsAnFmp4StreamAtItsPace();
    void showsWhyAFilmCannotPlay();
    void closesWhileOpening();
    void shrinksToPictureInPictureAndBack();
    void drawsTheVideoAtTheWindowsPixels();
    void answersTheDesktopMediaControls();
    void resumesWhenTheServiceComesBack();
    void autoStartsSmallAndStepsUp();
    void playsTrailers_data();
    void playsTrailers();
    void playsTheLocalServiceCatalogue();

private:
    [[nodiscard]] QString masterUrl() const
    {
        return m_server->url(QStringLiteral("/media/movies/film/film.m3u8"));
    }
    PlayerScreenController *openPlayer(const PlaybackSource &source)
    {
        return openPlayer(QVariant::fromValue(source));
    }
    PlayerScreenController *openPlayer(const QVariant &routeData);
    // Starts a local service of the short streams on a link of `rateKbps`, on a thread of its own
    // (`m_linkedService`), shows the application against it and plays its first free film: the
    // player's controller, or null when there is none.
    PlayerScreenController *playFreeFilm(int rateKbps);
    // Shows the application against the service at `apiBaseUrl`: its films, or none when it does
    // not answer.
    QList<Movie> showService(const QUrl &apiBaseUrl);
    // Waits for a screen to be shown and its opening transition to end: the stack takes no
    // clicks before that.
    QQuickItem *waitForScreen(const QString &objectName);

    QTemporaryDir m_media;
    std::unique_ptr<MediaServer> m_server;
    FakeScreenSaver m_screenSaver;
    std::unique_ptr<TestContext> m_context;
    std::unique_ptr<RootWindow> m_window;
    QTemporaryDir m_linkedServiceData;
    std::unique_ptr<ServiceThread> m_linkedService;
};

void TestPlayerPlayback::initTestCase()
{
    // Long enough that the film still plays after the dialogs and switches of one test on a
    // machine four times slower than a quiet one: it plays at its pace whatever the test's.
    const QString failure = makeHlsMedia(m_media.path(), 40);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_server = std::make_unique<MediaServer>(m_media.path());
    // The test's own session bus has no screen saver: the stand-in takes its name.
    QVERIFY(m_screenSaver.registerOnSessionBus());
}

void TestPlayerPlayback::init()
{
    m_context = std::make_unique<TestContext>(
        AppContext::Options {.apiBaseUrl = unreachableApiBaseUrl()});
    m_window = std::make_unique<RootWindow>(m_context->context());
}

void TestPlayerPlayback::cleanup()
{
    m_window.reset();
    m_context.reset();
    m_linkedService.reset();
}

QQuickItem *TestPlayerPlayback::waitForScreen(const QString &objectName)
{
    QQuickItem *screen = m_window->waitFor(objectName);
    QQuickItem *stack = m_window->find(QStringLiteral("rootStack"));
    if (!screen || !stack
        || !QTest::qWaitFor([&] { return !stack->property("busy").toBool(); },
                            TestSupport::eventTimeoutMs))
        return nullptr;
    return screen;
}

QList<Movie> TestPlayerPlayback::showService(const QUrl &apiBaseUrl)
{
    m_window.reset();
    m_context.reset();
    m_context = std::make_unique<TestContext>(AppContext::Options {.apiBaseUrl = apiBaseUrl});
    m_window = std::make_unique<RootWindow>(m_context->context());
    const auto films = awaitTask(m_context->context().movieService().getAllMovies());
    return films.ok() ? films.value() : QList<Movie> {};
}

PlayerScreenController *TestPlayerPlayback::openPlayer(const QVariant &routeData)
{
    m_context->context().router()->open(QStringLiteral("/player"), routeData);
    QQuickItem *screen = waitForScreen(QStringLiteral("playerScreen"));
    return screen ? screen->findChild<PlayerScreenController *>() : nullptr;
}

PlayerScreenController *TestPlayerPlayback::playFreeFilm(int rateKbps)
{
    zelvano::LocalServiceOptions options = shortStreamsIn(m_linkedServiceData.path());
    options.rateKbps = rateKbps;
    m_linkedService = std::make_unique<ServiceThread>(options);
    const QUrl api = m_linkedService->call([](zelvano::LocalService &service) {
        return service.start() != 0 && service.prepareMediaAndWait(mediaTimeout)
            ? service.apiBaseUrl()
            : QUrl();
    });
    if (api.isEmpty())
        return nullptr;
    const QList<Movie> films = showService(api);
    const auto free = std::find_if(films.cbegin(), films.cend(),
                                   [](const Movie &m) { return m.isFilm() && m.isFree(); });
    return free == films.cend() ? nullptr : openPlayer(QVariant::fromValue(*free));
}

void TestPlayerPlayback::playsResumesAndSwitchesQuality()
{
    AppContext &app = m_context->context();
    QVERIFY(app.prefs().savePlaybackPosition(filmId, 3000).ok());
    QElapsedTimer clock;
    clock.start();
    auto *controller
        = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    VideoPlayer *player = controller->player();
    auto *surface = qobject_cast<MpvVideoItem *>(m_window->waitFor(QStringLiteral("videoSurface")));
    QVERIFY(surface);

    // It resumes at the saved position and the picture moves on from there.
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded() && player->duration() > 10000, timeout);
    QVERIFY2(
        playsOnFrom(3000, player->position(), clock, 0),
        qPrintable(QStringLiteral("%1 after %2 ms").arg(player->position()).arg(clock.elapsed())));
    const qint64 resumedAt = player->position();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > resumedAt + 1000, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(m_window->window()) > 0.3, timeout);
    QCOMPARE(controller->title(), QStringLiteral("Le Film d'essai"));
    saveShot(m_window->window(), QStringLiteral("player-normal.png"));

    // The stream offers its three variants; choosing one keeps the position.
    QQuickItem *qualityButton = m_window->waitFor(QStringLiteral("qualityButton"));
    QVERIFY(qualityButton);
    QCOMPARE(controller->qualityChoices(),
             (QStringList {QStringLiteral("Auto"), QStringLiteral("480p"), QStringLiteral("360p"),
                           QStringLiteral("240p")}));
    click(qualityButton);
    auto *dialog = m_window->window()->findChild<QObject *>(QStringLiteral("qualityDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    saveShot(m_window->window(), QStringLiteral("player-quality-dialog.png"));
    // Escape closes the dialog and leaves the player, which has the keyboard again; the keyboard
    // chooses as the mouse does.
    QTest::keyClick(m_window->window(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QQuickItem *screen = m_window->find(QStringLiteral("playerScreen"));
    QVERIFY(screen);
    QVERIFY(screen->hasActiveFocus());
    click(qualityButton);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(m_window->find(QStringLiteral("qualityChoice_Auto"))->hasActiveFocus());
    const qint64 before = player->position();
    clock.restart();
    for (int tab = 0; tab < 3; ++tab)
        QTest::keyClick(m_window->window(), Qt::Key_Tab);
    QVERIFY(m_window->find(QStringLiteral("qualityChoice_240p"))->hasActiveFocus());
    QTest::keyClick(m_window->window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(controller->currentQuality(), QStringLiteral("240p"), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded(), timeout);
    QVERIFY2(playsOnFrom(before, player->position(), clock, 2000),
             qPrintable(QStringLiteral("%1 then %2 after %3 ms")
                            .arg(before)
                            .arg(player->position())
                            .arg(clock.elapsed())));
    QCOMPARE(qualityButton->property("label").toString(), QStringLiteral("Qualité (240p)"));

    // Space pauses; the position stays put while paused. The display is kept awake only while
    // the picture moves.
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), timeout);
    QTRY_COMPARE(m_screenSaver.held().size(), 1);
    QTest::keyClick(m_window->window(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(player->paused(), timeout);
    const qint64 pausedAt = player->position();
    QTest::qWait(500);
    QVERIFY(qAbs(player->position() - pausedAt) < 100);
    QTRY_VERIFY(m_screenSaver.held().isEmpty());

    // Closing keeps the position, and the next opening resumes there.
    app.router()->back();
    QTRY_VERIFY(!m_window->find(QStringLiteral("playerScreen")));
    const qint64 saved = app.prefs().getPlaybackPosition(filmId).value();
    QVERIFY2(qAbs(saved - pausedAt) < 1000, qPrintable(QString::number(saved)));
    clock.restart();
    controller = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    QTRY_VERIFY_WITH_TIMEOUT(controller->player()->loaded(), timeout);
    QVERIFY2(playsOnFrom(saved, controller->player()->position(), clock, 1000),
             qPrintable(QStringLiteral("%1 then %2 after %3 ms")
                            .arg(saved)
                            .arg(controller->player()->position())
                            .arg(clock.elapsed())));
}

void TestPlayerPlayback::playsAnFmp4StreamAtItsPace()
{
    auto *controller = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(),
                                                 m_server->url("/media/movies/fmp4/fmp4.m3u8")));
    QVERIFY(controller);
    VideoPlayer *player = controller->player();
    auto *surface = qobject_cast<MpvVideoItem *>(m_window->waitFor(QStringLiteral("videoSurface")));
    QVERIFY(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded() && player->playing(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(m_window->window()) > 0.3, timeout);

    // It moves on at its pace: two seconds later it has played no more than that, and has not
    // run to its end (the stream lasts 40 s).
    const qint64 from = player->position();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > from, timeout);
    QTest::qWait(2000);
    const qint64 played = player->position() - from;
    QVERIFY2(played > 0 && played < clock.elapsed() + 1000 && !player->ended(),
             qPrintable(QStringLiteral("%1 ms played in %2 ms").arg(played).arg(clock.elapsed())));
}

void TestPlayerPlayback::showsWhyAFilmCannotPlay()
{
    const QString missing = m_server->url(QStringLiteral("/media/movies/none/none.m3u8"));
    auto *controller = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), missing));
    QVERIFY(controller);
    QQuickItem *error = m_window->waitFor(QStringLiteral("playerError"), timeout);
    QVERIFY(error);
    const QStringList lines = error->property("text").toString().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Impossible de lire cette vidéo."));
    QVERIFY(lines.size() > 1 && !lines[1].isEmpty());
    QVERIFY(!controller->hasQualities());
    QVERIFY(m_window->find(QStringLiteral("playerBackButton")));
    saveShot(m_window->window(), QStringLiteral("player-error.png"));
}

void TestPlayerPlayback::closesWhileOpening()
{
    // Left while the stream opens: the open finishes without the screen, and the next film
    // plays. (Whether the first frames came before the screen went away depends on the machine's
    // speed, so the stored position is not looked at.)
    AppContext &app = m_context->context();
    app.router()->open(
        QStringLiteral("/player"),
        QVariant::fromValue(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl())));
    app.router()->back();
    QTRY_VERIFY(!m_window->find(QStringLiteral("playerScreen")));

    auto *controller
        = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    QTRY_VERIFY_WITH_TIMEOUT(controller->player()->playing(), timeout);
}

void TestPlayerPlayback::shrinksToPictureInPictureAndBack()
{
    QQuickWindow *window = m_window->window();
    window->setPosition(40, 30);
    QTRY_COMPARE(window->position(), QPoint(40, 30));
    auto *controller
        = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    QTRY_VERIFY_WITH_TIMEOUT(controller->player()->loaded(), timeout);

    click(m_window->waitFor(QStringLiteral("pipButton")));
    QTRY_VERIFY(controller->isInPip());
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    QTRY_COMPARE(window->size(), QSize(320, 180));
    QTRY_COMPARE(window->position(),
                 QPoint(display.right() + 1 - 320 - 24, display.bottom() + 1 - 180 - 56));
    QVERIFY(window->flags() & Qt::FramelessWindowHint);
    QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->minimumSize(), QSize(100, 56));
    QTRY_VERIFY(!m_window->find(QStringLiteral("videoControls")));
    QTRY_VERIFY_WITH_TIMEOUT(controller->player()->playing(), timeout);
    saveShot(window, QStringLiteral("player-pip.png"));

    // The close button gives the window back its form, size and place.
    click(m_window->waitFor(QStringLiteral("pipCloseButton")));
    QTRY_VERIFY(!controller->isInPip());
    QTRY_COMPARE(window->size(), QSize(1280, 800));
    QTRY_COMPARE(window->position(), QPoint(40, 30));
    QVERIFY(!(window->flags() & Qt::FramelessWindowHint));
    QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(window->minimumSize(), QSize(800, 600));

    // The viewer makes the small window larger, and it keeps the picture's shape; they take it
    // to the upper left. The next time it comes back that size, in that corner.
    click(m_window->waitFor(QStringLiteral("pipButton")));
    QTRY_VERIFY(controller->isInPip());
    QTRY_COMPARE(window->size(), QSize(320, 180));
    window->resize(480, 200);
    QTRY_COMPARE(window->size(), QSize(480, 270));
    window->resize(400, 270);
    QTRY_COMPARE(window->size(), QSize(400, 225));
    window->resize(400, 252);
    QTRY_COMPARE(window->size(), QSize(448, 252));
    window->setPosition(display.x() + 100, display.y() + 80);
    QTRY_COMPARE(window->position(), QPoint(display.x() + 100, display.y() + 80));
    click(m_window->waitFor(QStringLiteral("pipCloseButton")));
    QTRY_VERIFY(!controller->isInPip());
    QTRY_COMPARE(window->size(), QSize(1280, 800));
    click(m_window->waitFor(QStringLiteral("pipButton")));
    QTRY_VERIFY(controller->isInPip());
    QTRY_COMPARE(window->size(), QSize(448, 252));
    QTRY_COMPARE(window->position(), QPoint(display.x() + 24, display.y() + 56));

    // Leaving the player while in picture-in-picture gives the window back too; another film's
    // player keeps the small window's size and corner.
    m_context->context().router()->back();
    QTRY_VERIFY(!m_window->find(QStringLiteral("playerScreen")));
    QTRY_COMPARE(window->size(), QSize(1280, 800));
    QTRY_COMPARE(window->position(), QPoint(40, 30));
    QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
    controller = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    click(m_window->waitFor(QStringLiteral("pipButton")));
    QTRY_VERIFY(controller->isInPip());
    QTRY_COMPARE(window->size(), QSize(448, 252));
    QTRY_COMPARE(window->position(), QPoint(display.x() + 24, display.y() + 56));
}

void TestPlayerPlayback::drawsTheVideoAtTheWindowsPixels()
{
    // The scaled runs of this test name the ratio their screen has.
    const qreal ratio = qEnvironmentVariableIsSet("ZELVANO_EXPECTED_PIXEL_RATIO")
        ? qEnvironmentVariable("ZELVANO_EXPECTED_PIXEL_RATIO").toDouble()
        : 1.0;
    QQuickWindow *window = m_window->window();
    QCOMPARE(window->effectiveDevicePixelRatio(), ratio);
    auto *controller
        = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    auto *surface = qobject_cast<MpvVideoItem *>(m_window->waitFor(QStringLiteral("videoSurface")));
    QVERIFY(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
    // The picture is drawn at the window's device pixels whatever its size, and fills them.
    for (const QSize size : {QSize(1280, 800), QSize(800, 600), QSize(1001, 667)}) {
        window->resize(size);
        QTRY_COMPARE(surface->size(), QSizeF(size));
        QTRY_VERIFY2_WITH_TIMEOUT(drawnAtDevicePixels(surface),
                                  qPrintable(QStringLiteral("%1x%2 at %3")
                                                 .arg(surface->renderTargetSize().width())
                                                 .arg(surface->renderTargetSize().height())
                                                 .arg(ratio)),
                                  timeout);
        QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(window) > 0.3, timeout);
    }
    saveShot(window, QStringLiteral("player-ratio-%1.png").arg(ratio));
}

void TestPlayerPlayback::playsTrailers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withTitle");
    QTest::addColumn<bool>("plays");
    QTest::newRow("film trailer") << QStringLiteral("/media/annonces/trailer.mp4") << true << true;
    QTest::newRow("no title") << QStringLiteral("/media/annonces/trailer.mp4") << false << true;
    QTest::newRow("unreachable") << QStringLiteral("/media/annonces/none.mp4") << true << false;
}

void TestPlayerPlayback::playsTrailers()
{
    QFETCH(QString, path);
    QFETCH(bool, withTitle);
    QFETCH(bool, plays);
    QVariantMap data {{QStringLiteral("url"), m_server->url(path)}};
    if (withTitle)
        data.insert(QStringLiteral("title"), QStringLiteral("Bande-annonce du Film"));
    m_context->context().router()->open(QStringLiteral("/annonce-player"), data);
    QVERIFY(waitForScreen(QStringLiteral("annoncePlayerScreen")));

    const QStringList titles = visibleTexts(m_window->window()->contentItem());
    QCOMPARE(titles.contains(QStringLiteral("Bande-annonce du Film")), withTitle);
    if (plays) {
        auto *surface
            = qobject_cast<MpvVideoItem *>(m_window->waitFor(QStringLiteral("videoSurface")));
        QVERIFY2(
            surface,
            qPrintable(visibleTexts(m_window->window()->contentItem()).join(QLatin1Char('|'))));
        QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
        QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(m_window->window()) > 0.3, timeout);
        if (withTitle)
            saveShot(m_window->window(), QStringLiteral("trailer.png"));
        return;
    }
    QQuickItem *error = m_window->waitFor(QStringLiteral("annonceError"), timeout);
    QVERIFY(error);
    const QStringList texts = visibleTexts(error);
    QVERIFY(!texts.isEmpty());
    const QStringList lines = texts.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Impossible de lire la bande-annonce."));
    QVERIFY(lines.size() > 1 && !lines[1].isEmpty());
    saveShot(m_window->window(), QStringLiteral("trailer-error.png"));
    click(m_window->waitFor(QStringLiteral("annonceBackButton")));
    QTRY_VERIFY(!m_window->find(QStringLiteral("annoncePlayerScreen")));
}

void TestPlayerPlayback::playsTheLocalServiceCatalogue()
{
    QTemporaryDir data;
    zelvano::LocalService service(shortStreamsIn(data.path()));
    QVERIFY2(service.start() != 0, qPrintable(service.errorString()));
    QVERIFY(service.prepareMediaAndWait(mediaTimeout));
    const QList<Movie> films = showService(service.apiBaseUrl());
    QVERIFY(!films.isEmpty());

    // One film of each tier plays from its stream, with the stream's qualities on offer.
    for (const auto &tier : {&Movie::isFree, &Movie::isRental, &Movie::isPremium}) {
        const auto film = std::find_if(films.cbegin(), films.cend(),
                                       [&](const Movie &m) { return m.isFilm() && (m.*tier)(); });
        QVERIFY(film != films.cend());
        m_context->context().router()->open(QStringLiteral("/player"), QVariant::fromValue(*film));
        QQuickItem *screen = waitForScreen(QStringLiteral("playerScreen"));
        QVERIFY(screen);
        auto *controller = screen->findChild<PlayerScreenController *>();
        auto *surface
            = qobject_cast<MpvVideoItem *>(m_window->waitFor(QStringLiteral("videoSurface")));
        QVERIFY2(surface, qPrintable(controller->errorText()));
        QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
        QTRY_COMPARE_WITH_TIMEOUT(controller->qualityChoices().size(), 4, timeout);
        m_context->context().router()->back();
        QTRY_VERIFY(!m_window->find(QStringLiteral("playerScreen")));
    }
}

void TestPlayerPlayback::answersTheDesktopMediaControls()
{
    Desktop desktop;
    QVERIFY(!desktop.sees());
    auto *controller
        = openPlayer(PlaybackSource(PlaybackSource::Kind::Stream, film(), masterUrl()));
    QVERIFY(controller);
    VideoPlayer *player = controller->player();
    QTRY_VERIFY(desktop.sees());
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 500, timeout);

    // The film as the desktop shows it.
    QVariantMap shown = desktop.playerProperties();
    QCOMPARE(shown.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    const QVariantMap metadata = shown.value(QStringLiteral("Metadata")).toMap();
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(),
             QStringLiteral("Le Film d'essai"));
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(),
             player->duration() * 1000);
    const auto track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    QVERIFY(!track.path().isEmpty());
    QVERIFY(shown.value(QStringLiteral("Position")).toLongLong() > 0);

    // The media keys.
    QCOMPARE(desktop.control(QStringLiteral("Pause")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(player->paused(), timeout);
    QTRY_VERIFY(desktop.statuses.contains(QStringLiteral("Paused")));
    desktop.control(QStringLiteral("PlayPause"));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), timeout);
    QTRY_COMPARE(desktop.statuses.constLast(), QStringLiteral("Playing"));
    desktop.control(QStringLiteral("PlayPause"));
    QTRY_VERIFY_WITH_TIMEOUT(player->paused(), timeout);
    desktop.control(QStringLiteral("Play"));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), timeout);

    // Positions in microseconds; one for another film is ignored.
    desktop.control(
        QStringLiteral("SetPosition"),
        {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/zelvano/film/999999"))),
         qlonglong(1'000'000)});
    QElapsedTimer clock;
    clock.start();
    desktop.control(QStringLiteral("SetPosition"),
                    {QVariant::fromValue(track), qlonglong(8'000'000)});
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 8000, timeout);
    QVERIFY2(playsOnFrom(8000, player->position(), clock, 1000),
             qPrintable(QString::number(player->position())));
    const qint64 before = player->position();
    clock.restart();
    desktop.control(QStringLiteral("Seek"), {qlonglong(-5'000'000)});
    QTRY_VERIFY_WITH_TIMEOUT(player->position() < before - 3000, timeout);
    QVERIFY2(playsOnFrom(before - 5000, player->position(), clock, 1000),
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(player->position())));

    // Raise brings the minimised window back.
    m_window->window()->showMinimized();
    QTRY_VERIFY(m_window->window()->windowState() & Qt::WindowMinimized);
    desktop.call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    QTRY_VERIFY(!(m_window->window()->windowState() & Qt::WindowMinimized));

    // Stop closes the player, and the name goes with it.
    desktop.control(QStringLiteral("Stop"));
    QTRY_VERIFY(!m_window->find(QStringLiteral("playerScreen")));
    QTRY_VERIFY(!desktop.sees());
}

void TestPlayerPlayback::resumesWhenTheServiceComesBack()
{
    // The service's media on a link a little faster than the film ("Auto" plays its 240p, of
    // 555 kb/s, and finds nothing better on such a link): the player holds a few seconds ahead,
    // not the whole film, when the service goes.
    auto *controller = playFreeFilm(700);
    QVERIFY(controller);
    ServiceThread &service = *m_linkedService;
    const quint16 port = service.call([](zelvano::LocalService &s) { return s.port(); });
    VideoPlayer *player = controller->player();
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 2000, timeout);

    service.call([](zelvano::LocalService &s) { s.stop(); });
    QTRY_VERIFY_WITH_TIMEOUT(controller->reconnecting(), timeout);
    const qint64 lostAt = player->position();
    QVERIFY(m_window->waitFor(QStringLiteral("reconnectingNotice")));
    QTest::qWait(400); // the spinner fades in
    saveShot(m_window->window(), QStringLiteral("player-reconnecting.png"));
    QTest::qWait(3000);
    QVERIFY(controller->reconnecting());
    QCOMPARE(service.call([port](zelvano::LocalService &s) { return s.start(port); }), port);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->reconnecting() && player->playing(), timeout);
    QVERIFY(controller->errorText().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > lostAt + 500, timeout);
}

void TestPlayerPlayback::autoStartsSmallAndStepsUp()
{
    // The short demo streams on a link of 2 Mb/s: over three times what their 240p takes, and
    // enough for 360p with room to spare. The link runs on the service's own thread, which keeps
    // its pace whatever this one does; what it really carried is read back below.
    auto *controller = playFreeFilm(2000);
    QVERIFY(controller);
    VideoPlayer *player = controller->player();
    const auto carried = [this] {
        return m_linkedService->call([](zelvano::LocalService &s) { return s.linkCarriedKbps(); });
    };

    // It opens the smallest variant at once...
    QTRY_VERIFY_WITH_TIMEOUT(controller->autoIndex() >= 0, timeout);
    const qsizetype smallest = controller->qualities().size() - 1;
    QCOMPARE(controller->autoIndex(), smallest);
    QCOMPARE(controller->autoLabel(), QStringLiteral("Auto · 240p"));
    QQuickItem *qualityButton = m_window->find(QStringLiteral("qualityButton"));
    QVERIFY(qualityButton);
    QCOMPARE(qualityButton->property("label").toString(), QStringLiteral("Qualité (Auto · 240p)"));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), timeout);

    // ...and moves up once the link has shown for a few seconds that it carries more, to a variant
    // the link really carried, where the film stands.
    QTRY_VERIFY2_WITH_TIMEOUT(controller->autoIndex() >= 0 && controller->autoIndex() < smallest,
                              qPrintable(QStringLiteral("still %1; the link carried %2 kb/s")
                                             .arg(controller->autoLabel())
                                             .arg(carried())),
                              timeout);
    const qint64 steppedAt = player->position();
    QVERIFY2(controller->qualities().at(controller->autoIndex()).bandwidth() <= carried() * 1000,
             qPrintable(QStringLiteral("%1 over a link that carried %2 kb/s")
                            .arg(controller->autoLabel())
                            .arg(carried())));
    QCOMPARE(controller->currentQuality(), QStringLiteral("Auto"));
    const QString label = controller->autoLabel();
    QVERIFY2(label == QStringLiteral("Auto · 360p") || label == QStringLiteral("Auto · 480p"),
             qPrintable(label));
    QCOMPARE(qualityButton->property("label").toString(),
             QStringLiteral("Qualité (%1)").arg(label));
    QVERIFY2(steppedAt > 0, qPrintable(QString::number(steppedAt)));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > steppedAt, timeout);

    // The dialog says which variant "Auto" plays.
    click(qualityButton);
    QQuickItem *autoChoice = m_window->waitFor(QStringLiteral("qualityChoice_Auto"));
    QVERIFY(autoChoice);
    QCOMPARE(autoChoice->property("text").toString(), label);
    QVERIFY(autoChoice->property("checked").toBool());
    QTest::keyClick(m_window->window(), Qt::Key_Escape);
}

QTEST_MAIN(TestPlayerPlayback)
#include "tst_player_playback.moc"
