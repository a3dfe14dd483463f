#include "test_support.h"

#include "api_constants.h"
#include "movie.h"
#include "native_parts.h"
#include "network_image_provider.h"
#include "recording_server.h"
#include "router.h"

#include <QAbstractItemModel>
#include <QProcess>
#include <QQuickStyle>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <clocale>

namespace TestSupport {

namespace {

// Files in the temporary folder, and the service's addresses at the test's own server, or at a
// port that refuses at once when the test names none: never the service of the machine.
AppContext::Options isolated(AppContext::Options options, const QTemporaryDir &dir)
{
    ApiConstants::serveFrom({});
    if (options.apiBaseUrl == ApiClient::defaultBaseUrl())
        options.apiBaseUrl = unreachableApiBaseUrl();
    ApiConstants::serveFrom(
        options.apiBaseUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString());
    if (options.documentsDir == AppContextOptions::defaultDocumentsDir())
        options.documentsDir = dir.filePath(QStringLiteral("documents"));
    if (options.downloadsDir == AppContextOptions::defaultDownloadsDir())
        options.downloadsDir = dir.filePath(QStringLiteral("downloads"));
    if (options.preferencesFile == PreferenceStore::defaultFilePath())
        options.preferencesFile = dir.filePath(QStringLiteral("preferences.json"));
    if (options.dataDir == RentalDownloadService::defaultDataDir())
        options.dataDir = dir.filePath(QStringLiteral("data"));
    if (options.imageCacheDir == NetworkImageProvider::defaultDiskCacheDir())
        options.imageCacheDir = dir.filePath(QStringLiteral("images"));
    return options;
}

bool isShown(QQuickItem *item)
{
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0)
            return false;
    }
    return true;
}

} // namespace

TestContext::TestContext(AppContext::Options options)
    : m_context(std::make_unique<AppContext>(isolated(std::move(options), m_dir)))
{ }

TestContext::~TestContext()
{
    m_context.reset();
    ApiConstants::serveFrom({});
}

RootWindow::~RootWindow()
{
    // Screens popped at the very end of a test, and what they leave to the event loop (a player
    // telling its open of the close), run now, while the context they use still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RootWindow::RootWindow(AppContext &context, QSize size)
{
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled)
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.addImageProvider(NetworkImageProvider::name,
                              new NetworkImageProvider(context.imageCacheDir()));
    m_engine.load(QUrl(QStringLiteral("qrc:/Zelvano/qml/Main.qml")));
    if (m_engine.rootObjects().isEmpty())
        qFatal("the main window did not load");
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    context.router()->setWindow(m_window);
    m_window->resize(size);
    m_window->show();
    context.markStarted();
    if (!QTest::qWaitForWindowExposed(m_window))
        qFatal("the main window was not shown");
}

QQuickItem *RootWindow::find(const QString &objectName) const
{
    const auto items = findAll(m_window->contentItem(), objectName);
    return items.isEmpty() ? nullptr : items.constFirst();
}

QQuickItem *RootWindow::waitFor(const QString &objectName, int timeoutMs) const
{
    // Screens take no clicks while the root stack is still moving them into place.
    if (QQuickItem *stack = find(QStringLiteral("rootStack")))
        (void)QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, timeoutMs);
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = find(objectName)) != nullptr; }, timeoutMs))
        return nullptr;
    return item;
}

QList<QQuickItem *> findAll(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == objectName && isShown(root))
        found.append(root);
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        found.append(findAll(child, objectName));
    return found;
}

void click(QQuickItem *item)
{
    QVERIFY2(item, "no item to click");
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

LocalServiceWindow::LocalServiceWindow(const QList<zelvano::Fault> &faults)
{
    zelvano::LocalServiceOptions options;
    options.dataDir = m_serviceDir.path();
    options.prepareMedia = false;
    options.shortStreams = true;
    // As few password rounds as the demo accounts were kept with: signing in costs little.
    options.passwordIterations = 2000;
    options.faults = faults;
    m_service = std::make_unique<zelvano::LocalService>(options);
    if (m_service->start() == 0) {
        m_startError = m_service->errorString();
        return;
    }
    m_test = std::make_unique<TestContext>(
        AppContext::Options {.apiBaseUrl = m_service->apiBaseUrl()});
    m_root = std::make_unique<RootWindow>(m_test->context());
}

QStringList filmTitles(QQuickItem *view)
{
    QStringList names;
    const auto *model = view ? view->property("model").value<QAbstractItemModel *>() : nullptr;
    if (!model)
        return names;
    const int movie = model->roleNames().key("movie");
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data(movie).value<Movie>().title());
    return names;
}

std::optional<QByteArray> scanQrCode(const QImage &picture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(file))
        return std::nullopt;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                QStringLiteral("--nodbus"), file});
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray bytes = zbar.readAllStandardOutput();
    // zbarimg ends each code it prints with a line end of its own.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

QStringList visibleTexts(QQuickItem *root)
{
    QStringList texts;
    if (!root || !isShown(root))
        return texts;
    const QVariant text = root->property("text");
    if (text.isValid() && (root->inherits("QQuickText") || root->inherits("QQuickLabel")))
        texts.append(text.toString());
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        texts.append(visibleTexts(child));
    return texts;
}

void saveShot(QQuickWindow *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZELVANO_SHOTS_DIR");
    if (!dir.isEmpty())
        window->grabWindow().save(dir + QLatin1Char('/') + name);
}

} // namespace TestSupport

namespace TestSupport {

namespace {

// Offscreen has no OpenGL.
bool drawsWithOpenGL()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen";
}

} // namespace

void prepareApplication()
{
    if (drawsWithOpenGL()) {
        NativeParts::prepareGraphics();
    } else {
        // Offscreen has no OpenGL: Qt Quick draws with its software renderer there, and the web
        // engine, which needs a shared context all the same, is set up to make one of its own.
        QtWebEngineQuick::initialize();
    }
}

void afterApplication()
{
    if (drawsWithOpenGL()) {
        NativeParts::startSharedGraphics();
        NativeParts::finishSharedGraphics();
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace TestSupport
