#include "api_constants.h"
#include "await_task.h"
#include "mpv_player.h"
#include "mpv_video_item.h"
#include "player_screen_controller.h"
#include "prefs_service.h"
#include "router.h"
#include "test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>
#include <zelvano/local_service.h>

#include <algorithm>
#include <memory>

using namespace TestSupport;

namespace {

constexpr qint64 minute = 60'000;
// Generous: the machines that run this are shared and often busy (it holds with the machine at a
// quarter of its speed); a condition met early costs nothing of it.
constexpr int timeout = 120'000;

} // namespace

// A film of the local service as long as a film, played at four times its speed: the position is
// saved on the way, a change of quality lands on the second it left, and a seek far ahead plays
// on from there.
class TestLongFilm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsAWholeFilmFast();
};

void TestLongFilm::playsAWholeFilmFast()
{
    QTemporaryDir data;
    zelvano::LocalServiceOptions options;
    options.dataDir = data.path();
    options.prepareMedia = false;
    zelvano::LocalService service(options);
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    TestContext context(AppContext::Options {.apiBaseUrl = service.apiBaseUrl()});
    AppContext &app = context.context();
    const auto films = awaitTask(app.movieService().getAllMovies());
    QVERIFY(films.ok());
    const auto film = std::find_if(films.value().cbegin(), films.value().cend(),
                                   [](const Movie &m) { return m.isFilm() && m.isFree(); });
    QVERIFY(film != films.value().cend());

    // The service makes the stream on its first request, in about a minute: ask for it before
    // the player does, whose network gives up sooner.
    QNetworkAccessManager network;
    const std::unique_ptr<QNetworkReply> master(
        network.get(QNetworkRequest(QUrl(ApiConstants::getMovieStreamUrl(film->filename())))));
    QSignalSpy made(master.get(), &QNetworkReply::finished);
    QVERIFY(made.wait(900'000));
    QCOMPARE(master->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    RootWindow window(app);
    app.router()->open(QStringLiteral("/player"), QVariant::fromValue(*film));
    QQuickItem *screen = window.waitFor(QStringLiteral("playerScreen"), timeout);
    QVERIFY(screen);
    auto *controller = screen->findChild<PlayerScreenController *>();
    QVERIFY(controller);
    auto *player = qobject_cast<MpvPlayer *>(controller->player());
    QVERIFY(player);
    auto *surface = qobject_cast<MpvVideoItem *>(window.waitFor(QStringLiteral("videoSurface")));
    QVERIFY2(surface, qPrintable(controller->errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameShown(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded() && player->duration() >= 16 * minute, timeout);
    QCOMPARE(mpv_set_property_string(player->handle().get(), "speed", "4"), 0);

    // Five minutes of film in about 75 s on a quiet machine. The position is saved every 10 s
    // while it plays: at four times the speed, what is saved trails by up to 40 s of film, and
    // by much less soon after each save.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 5 * minute, 600'000);
    const auto savedNearby = [&] {
        const qint64 saved = app.prefs().getPlaybackPosition(film->id()).value();
        return saved >= 5 * minute - 45'000 && saved >= player->position() - 20'000
            && saved <= player->position();
    };
    QTRY_VERIFY_WITH_TIMEOUT(savedNearby(), timeout);

    // Paused, another quality opens on the very second that was left.
    QTRY_COMPARE_WITH_TIMEOUT(controller->qualityChoices().size(), 4, timeout);
    player->setPaused(true);
    QTRY_VERIFY_WITH_TIMEOUT(player->paused(), timeout);
    const qint64 before = player->position();
    controller->chooseQuality(QStringLiteral("240p"));
    QTRY_COMPARE_WITH_TIMEOUT(controller->currentQuality(), QStringLiteral("240p"), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded(), timeout);
    QVERIFY2(player->position() / 1000 == before / 1000,
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(player->position())));

    // A seek to 15:00 plays on from there, and closing keeps where the film got to.
    player->setPaused(false);
    player->seek(15 * minute);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 15 * minute, timeout);
    const qint64 landed = player->position();
    QVERIFY2(landed < 15 * minute + 5000, qPrintable(QString::number(landed)));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > landed + 8000, timeout);
    app.router()->back();
    QTRY_VERIFY(!window.find(QStringLiteral("playerScreen")));
    QVERIFY(app.prefs().getPlaybackPosition(film->id()).value() > landed + 8000);
}

QTEST_MAIN(TestLongFilm)
#include "tst_long_film.moc"
