#include "app_context.h"
#include "app_folders.h"
#include "copy_notices.h"
#include "decoded_image_cache.h"
#include "desktop_notifier.h"
#include "native_parts.h"
#include "network_image_provider.h"
#include "router.h"
#include "single_instance.h"
#include "unfinished_copies.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(ZelvanoPlugin)

int main(int argc, char *argv[])
{
    NativeParts::prepareGraphics();
    QGuiApplication app(argc, argv);
    // No organisation name: whatever Qt keeps for the application goes to the same plain folders
    // as ours (AppFolders), not to one more "zelvano" level below them.
    QGuiApplication::setApplicationName(QStringLiteral("zelvano"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZELVANO"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvano"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Zelvano/assets/icons/zelvano.png")));
    // A second start brings the running window forward and leaves.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Start::AlreadyRunning) {
        qInfo("ZELVANO is already running: its window is brought forward.");
        return 0;
    }
    // libmpv refuses to start under a numeric locale with a decimal comma; QLocale still reports
    // the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // The graphics driver loads on a thread of its own while the first screens load.
    NativeParts::startSharedGraphics();

    // Before anything reads the preferences, and only in the instance that runs.
    AppFolders::moveFormerLayout();
    NativeParts::registerAll();

    QQuickStyle::setStyle(QStringLiteral("Material"));
    AppContext context({.systemKeychain = true});

    // The catalogue is asked for before the QML engine builds the first screens, so that its
    // answer arrives while they load. (The home rows' lists follow it, as on any refresh: asked
    // for here too, their reading would compete with the first frame.)
    context.allMoviesProvider()->watch();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(NetworkImageProvider::name,
                            new NetworkImageProvider(context.imageCacheDir()));
    engine.load(QUrl(QStringLiteral("qrc:/Zelvano/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    context.router()->setWindow(window);
    instance.setWindow(window);

    WindowPlacement::applyMainWindowOptions(*window);
    NativeParts::finishSharedGraphics();
    window->show();
    window->requestActivate();

    context.rentals().cleanupExpired();
    DecodedImageCache::instance().setLimits(DecodedImageCache::defaultMaxBytes,
                                            DecodedImageCache::defaultMaxCount);
    context.markStarted();

    // The copies an earlier run left unfinished go on once the session's account is known and
    // its rentals confirmed; the desktop tells when a copy is ready, and before it expires.
    CopyNotices notices(context.rentals(), *context.downloads(), &DesktopNotifier::notify);
    notices.start();
    MovieService &movies = context.movieService();
    UnfinishedCopies unfinished(
        context.rentals(), *context.downloads(),
        [&movies](qint64 accountId) { return movies.fetchRentedMovies(accountId); });
    unfinished.follow(*context.auth());
    return QGuiApplication::exec();
}
