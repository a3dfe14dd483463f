// The application on a Wayland desktop (weston's headless compositor, which under_weston.sh
// starts for this program alone): its home screen, a film playing through libmpv's render API in
// the Qt Quick item, the picture-in-picture window saying that the desktop does not keep it above
// the others, and the payment page's web view drawing.

#include "await_task.h"
#include "media_server.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "player_screen_controller.h"
#include "router.h"
#include "test_support.h"
#include "video_checks.h"
#include "video_player.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// Generous: the suite runs beside other work, and a condition met early costs nothing of it.
constexpr int timeout = 60000;

} // namespace

class TestWaylandSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsTheHomeScreen();
    void playsAFilmAndShrinksIt();
    void drawsThePaymentPage();

private:
    // Waits until the screens' stack has ended its transition: it takes no clicks before that.
    void settle();
    [[nodiscard]] Movie firstFilm(bool rental);

    QTemporaryDir m_media;
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<LocalServiceWindow> m_app;
};

void TestWaylandSession::initTestCase()
{
    // Only a Wayland session counts here: never a fallback to another platform.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    const QString failure = makeHlsMedia(m_media.path(), 12);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_server = std::make_unique<MediaServer>(m_media.path());
    m_app = std::make_unique<LocalServiceWindow>();
    QVERIFY2(m_app->startError().isEmpty(), qPrintable(m_app->startError()));
    QVERIFY2(awaitTask(m_app->context().auth()->registerAccount(
                 QStringLiteral("+221 77 000 33 44"), QStringLiteral("mariama@zelvano.sn"),
                 QStringLiteral("baobab2026"), QStringLiteral("mariama"))),
             qPrintable(m_app->context().auth()->state().errorOrEmpty()));
}

void TestWaylandSession::settle()
{
    QQuickItem *stack = m_app->root().find(QStringLiteral("rootStack"));
    if (stack)
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), timeout);
}

Movie TestWaylandSession::firstFilm(bool rental)
{
    const auto films = awaitTask(m_app->context().movieService().getAllMovies());
    if (!films.ok())
        return {};
    for (const Movie &film : films.value()) {
        if (film.isFilm() && film.isRental() == rental)
            return film;
    }
    return {};
}

void TestWaylandSession::showsTheHomeScreen()
{
    RootWindow &root = m_app->root();
    QVERIFY(root.waitFor(QStringLiteral("homePage"), timeout));
    QQuickItem *row = root.waitFor(QStringLiteral("movieRow"), timeout);
    QVERIFY(row);
    QTRY_VERIFY_WITH_TIMEOUT(!filmTitles(row).isEmpty(), timeout);
    QVERIFY(root.waitFor(QStringLiteral("carouselSlide"), timeout));
    saveShot(root.window(), QStringLiteral("wayland-home.png"));
}

void TestWaylandSession::playsAFilmAndShrinksIt()
{
    RootWindow &root = m_app->root();
    QQuickWindow *window = root.window();
    const Movie film = firstFilm(false);
    QVERIFY(film.id() > 0);
    m_app->context().router()->open(
        QStringLiteral("/player"),
        QVariant::fromValue(PlaybackSource(PlaybackSource::Kind::Stream, film,
                                           m_server->url("/media/movies/film/film.m3u8"))));
    settle();
    QQuickItem *screen = root.waitFor(QStringLiteral("playerScreen"), timeout);
    QVERIFY(screen);
    auto *controller = screen->findChild<PlayerScreenController *>();
    QVERIFY(controller);
    auto *surface = qobject_cast<MpvVideoItem *>(root.waitFor(QStringLiteral("videoSurface")));
    QVERIFY(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(controller->player()->playing(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(drawnAtDevicePixels(surface), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(window) > 0.3, timeout);
    saveShot(window, QStringLiteral("wayland-player.png"));

    // The small window: its size, the picture still moving in it, and no claim to stay on top.
    QVERIFY(!controller->pipKeptAbove());
    click(root.waitFor(QStringLiteral("pipButton")));
    QTRY_VERIFY_WITH_TIMEOUT(controller->isInPip(), timeout);
    QTRY_COMPARE(window->size(), QSize(320, 180));
    QVERIFY(window->flags() & Qt::FramelessWindowHint);
    QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY_WITH_TIMEOUT(drawnAtDevicePixels(surface), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(colourfulShare(window) > 0.3, timeout);
    // Whoever points at it reads why it may go under other windows.
    QVERIFY(!root.find(QStringLiteral("pipPlacementNote")));
    QTest::mouseMove(window, QPoint(160, 120));
    QQuickItem *note = root.waitFor(QStringLiteral("pipPlacementNote"), timeout);
    QVERIFY(note);
    QVERIFY(visibleTexts(note).constFirst().contains(QStringLiteral("Wayland")));
    saveShot(window, QStringLiteral("wayland-pip.png"));

    click(root.waitFor(QStringLiteral("pipCloseButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isInPip(), timeout);
    QTRY_COMPARE(window->size(), QSize(1280, 800));
    QVERIFY(!(window->flags() & Qt::FramelessWindowHint));
    m_app->context().router()->back();
    QTRY_VERIFY_WITH_TIMEOUT(!root.find(QStringLiteral("playerScreen")), timeout);
}

void TestWaylandSession::drawsThePaymentPage()
{
    RootWindow &root = m_app->root();
    const Movie film = firstFilm(true);
    QVERIFY(film.id() > 0);
    m_app->context().router()->open(
        QStringLiteral("/payment"),
        QVariantMap {{QStringLiteral("type"), QStringLiteral("location")},
                     {QStringLiteral("movie"), QVariant::fromValue(film)}});
    settle();
    QQuickItem *page = root.waitFor(QStringLiteral("paymentPage"), timeout);
    QVERIFY(page);
    auto *web = page->property("view").value<QQuickItem *>();
    QVERIFY(web);
    QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool()
                                 && web->property("title").toString()
                                     == QStringLiteral("Paiement — ZELVANO"),
                             timeout);
    // The page's own drawing, not an empty surface: many colours where its text and button are.
    const auto colours = [&] {
        const qreal ratio = root.window()->effectiveDevicePixelRatio();
        const QRectF area = web->mapRectToScene(web->boundingRect());
        const QImage shown = root.window()->grabWindow().copy(
            QRectF(area.topLeft() * ratio, area.size() * ratio).toRect());
        QSet<QRgb> seen;
        for (int y = 0; y < shown.height(); y += 3) {
            for (int x = 0; x < shown.width(); x += 3)
                seen.insert(shown.pixel(x, y));
        }
        return seen.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(colours() > 16, timeout);
    saveShot(root.window(), QStringLiteral("wayland-payment.png"));
}

ZELVANO_TEST_MAIN(TestWaylandSession)

#include "tst_wayland_session.moc"
