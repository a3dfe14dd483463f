// A viewer with no network: the application starts with the service out of reach, "Mes
// locations" shows the account's offline copies, and one plays from disk.

#include "app_context.h"
#include "auth_notifier.h"
#include "await_task.h"
#include "player_screen_controller.h"
#include "recording_server.h"
#include "router.h"
#include "test_support.h"
#include "video_player.h"

#include <QTemporaryDir>
#include <QTest>

#include <zelvano/local_service.h>

using TestSupport::click;
using TestSupport::RootWindow;
using TestSupport::TestContext;

namespace {

// Generous: the copy's stream is made by ffmpeg on its first request, on a busy machine.
constexpr int timeout = 120'000;

} // namespace

class TestOfflineStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coldStartWithoutTheServiceShowsTheCopiesAndOnePlays();
};

void TestOfflineStart::coldStartWithoutTheServiceShowsTheCopiesAndOnePlays()
{
    // What the application keeps between runs.
    QTemporaryDir kept;
    AppContext::Options options;
    options.preferencesFile = kept.filePath(QStringLiteral("preferences.json"));
    options.dataDir = kept.filePath(QStringLiteral("data"));
    options.imageCacheDir = kept.filePath(QStringLiteral("images"));

    QString title;
    {
        // A run with the service: the demo account signs in and copies its rented film from the
        // film's details.
        QTemporaryDir serviceData;
        zelvano::LocalService service({.dataDir = serviceData.path(),
                                       .prepareMedia = false,
                                       .shortStreams = true,
                                       .faults = {},
                                       .passwordIterations = 1000,
                                       .clock = {}});
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        AppContext::Options online = options;
        online.apiBaseUrl = service.apiBaseUrl();
        TestContext run(online);
        AppContext &app = run.context();
        QVERIFY(TestSupport::awaitTask(
            app.auth()->login(QStringLiteral("demo"), QStringLiteral("demo123"))));
        RootWindow window(app);
        app.router()->go(QStringLiteral("/rental"));
        QQuickItem *list = window.waitFor(QStringLiteral("rentalsList"));
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::filmTitles(list).size(), 1, timeout);
        title = TestSupport::filmTitles(list).constFirst();
        click(window.waitFor(QStringLiteral("wideCard")));
        click(window.waitFor(QStringLiteral("downloadButton")));
        QVERIFY(window.waitFor(QStringLiteral("offlineCopy"), timeout));
    }

    // The next start, with the service out of reach.
    TestSupport::RefusingPort unreachable;
    options.apiBaseUrl = unreachable.apiBaseUrl();
    TestContext run(options);
    AppContext &app = run.context();
    RootWindow window(app);
    QVERIFY(window.waitFor(QStringLiteral("homeError")));
    click(window.waitFor(QStringLiteral("tab_rental")));
    QQuickItem *list = window.waitFor(QStringLiteral("rentalsList"));
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::filmTitles(list), QStringList {title}, timeout);
    QVERIFY(window.find(QStringLiteral("offlineBar")));
    TestSupport::saveShot(window.window(), QStringLiteral("offline-start-rentals.png"));

    click(window.waitFor(QStringLiteral("wideCard")));
    QVERIFY(window.waitFor(QStringLiteral("offlineCopy")));
    click(window.waitFor(QStringLiteral("playButton")));
    QQuickItem *screen = window.waitFor(QStringLiteral("playerScreen"));
    QVERIFY(screen);
    auto *controller = screen->findChild<PlayerScreenController *>();
    QVERIFY(controller);
    VideoPlayer *player = controller->player();
    QTRY_VERIFY_WITH_TIMEOUT(player->loaded() && player->position() > 1000, timeout);
    QVERIFY(player->duration() > 10000);
    TestSupport::saveShot(window.window(), QStringLiteral("offline-start-player.png"));
}

ZELVANO_TEST_MAIN(TestOfflineStart)
#include "tst_offline_start.moc"
