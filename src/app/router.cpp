/*
 * Resolves slash-separated paths to QML screens and keeps the navigation state in two stacks: the
 * frame's own screens, and the entries shown above the frame or in its place. open() adds to one
 * of them, go() starts afresh and back() removes the top, with match() deciding which kind of
 * route a path is. State is changed before the signals go out, so a listener that reads the router
 * sees the new position. Route data is checked when an entry is made, but a failure is reported
 * only after the entry is announced, and it leads back to /home.
 */
#include "router.h"

#include "app_context.h"
#include "movie.h"
#include "playback_source.h"

#include <QDebug>
#include <QJSValue>
#include <QQmlEngine>
#include <QTimer>

namespace {

const QString qmlRoot = QStringLiteral("qrc:/Zelvano/qml/");

QVariant plainData(const QVariant &data)
{
    // Route data built in QML arrives as a script value; screens and checks want plain values.
    if (data.metaType() == QMetaType::fromType<QJSValue>())
        return data.value<QJSValue>().toVariant();
    return data;
}

bool isMovie(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Movie>();
}

// Returns an empty string when the data will do, else the reason it won't. Only the presence of a
// key is tested, so a key holding a null value passes, and an empty list of keys tests the type
// alone.
QString checkMap(const QVariant &data, const QStringList &required)
{
    if (data.metaType() != QMetaType::fromType<QVariantMap>())
        return QStringLiteral("route data is not a map");
    const QVariantMap map = data.toMap();
    for (const QString &key : required) {
        if (!map.contains(key))
            return QStringLiteral("route data lacks '%1'").arg(key);
    }
    return {};
}

} // namespace

Router::Router(QObject *parent)
    : QObject(parent)
{ }

// The router is a child of the context, so a context must exist before QML first asks for it, and
// the engine must not delete it.
Router *Router::create(QQmlEngine *, QJSEngine *)
{
    Router *router = AppContext::instance()->router();
    QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
    return router;
}

// The first row doubles as the fallback of frameScreen(), so /home has to stay at the top. Rows
// are tried in order and the first fit wins, which matters if a pattern with a ':' segment could
// also fit a literal path of the same length.
const QList<RouteDefinition> &Router::routes()
{
    static const QList<RouteDefinition> table = {
        {QStringLiteral("/home"), QStringLiteral("screens/home/HomeScreen.qml"), true},
        {QStringLiteral("/streaming"), QStringLiteral("screens/streaming/StreamingScreen.qml"),
         true},
        {QStringLiteral("/rental"), QStringLiteral("screens/rental/RentalScreen.qml"), true},
        {QStringLiteral("/plus"), QStringLiteral("screens/plus/PlusScreen.qml"), true},
        {QStringLiteral("/login"), QStringLiteral("screens/auth/LoginScreen.qml")},
        {QStringLiteral("/register"), QStringLiteral("screens/auth/RegisterScreen.qml")},
        {QStringLiteral("/forgot-password"),
         QStringLiteral("screens/auth/ForgotPasswordScreen.qml")},
        {QStringLiteral("/movie/:id"), QStringLiteral("screens/details/MovieDetailsScreen.qml"),
         false, RouteData::Movie},
        {QStringLiteral("/player"), QStringLiteral("screens/player/PlayerScreen.qml"), false,
         RouteData::Playback},
        {QStringLiteral("/free"), QStringLiteral("screens/free/FreeScreen.qml")},
        {QStringLiteral("/rental-catalog"),
         QStringLiteral("screens/rental/RentalCatalogScreen.qml")},
        {QStringLiteral("/subscription"),
         QStringLiteral("screens/subscription/SubscriptionScreen.qml")},
        {QStringLiteral("/plan-selection"),
         QStringLiteral("screens/subscription/PlanSelectionScreen.qml")},
        {QStringLiteral("/upgrade"), QStringLiteral("screens/subscription/UpgradeScreen.qml")},
        {QStringLiteral("/payment"), QStringLiteral("screens/subscription/PaymentScreen.qml"),
         false, RouteData::PaymentMap},
        {QStringLiteral("/events"), QStringLiteral("screens/events/EventsScreen.qml")},
        {QStringLiteral("/event/:id"), QStringLiteral("screens/events/EventDetailScreen.qml"),
         false, RouteData::EventItem},
        {QStringLiteral("/my-tickets"), QStringLiteral("screens/events/MyTicketsScreen.qml")},
        {QStringLiteral("/notifications"),
         QStringLiteral("screens/notifications/NotificationsScreen.qml")},
        {QStringLiteral("/profile"), QStringLiteral("screens/profile/ProfileScreen.qml")},
        {QStringLiteral("/downloads"), QStringLiteral("screens/downloads/DownloadsScreen.qml")},
        {QStringLiteral("/about"), QStringLiteral("screens/AboutScreen.qml")},
        {QStringLiteral("/cgu"), QStringLiteral("screens/CguScreen.qml")},
        {QStringLiteral("/series-seasons"),
         QStringLiteral("screens/series/SeriesSeasonsScreen.qml"), false, RouteData::SeriesSeasons},
        {QStringLiteral("/series-episodes"),
         QStringLiteral("screens/series/SeriesEpisodesScreen.qml"), false,
         RouteData::SeriesEpisodes},
        {QStringLiteral("/annonce-player"),
         QStringLiteral("screens/player/AnnoncePlayerScreen.qml"), false, RouteData::Annonce},
    };
    return table;
}

const QStringList &Router::framePaths()
{
    static const QStringList paths = {QStringLiteral("/home"), QStringLiteral("/streaming"),
                                      QStringLiteral("/rental"), QStringLiteral("/plus")};
    return paths;
}

QString Router::frameScreen(const QString &path)
{
    const RouteDefinition *route = match(path);
    return route && route->inFrame ? route->screen : routes().constFirst().screen;
}

// Compares segment by segment after cutting the query and fragment. "/movie/42?x=1" becomes "",
// "movie", "42" and fits "/movie/:id"; "/movie/" fails because its last segment is empty, and
// "/movie" because it has one segment fewer. The result points into the static table, so it stays
// valid, and is null when nothing fits.
const RouteDefinition *Router::match(const QString &path)
{
    const QString bare = path.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const QStringList segments = bare.split(QLatin1Char('/'));
    for (const RouteDefinition &route : routes()) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'));
        if (pattern.size() != segments.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < pattern.size() && same; ++i) {
            same = pattern[i].startsWith(QLatin1Char(':')) ? !segments[i].isEmpty()
                                                           : pattern[i] == segments[i];
        }
        if (same)
            return &route;
    }
    return nullptr;
}

QString Router::checkData(RouteData kind, const QVariant &data)
{
    switch (kind) {
    case RouteData::None:
        return {};
    case RouteData::Movie:
        return isMovie(data) ? QString() : QStringLiteral("route data is not a Movie");
    case RouteData::Playback:
        return PlaybackSource::fromRouteData(data)
            ? QString()
            : QStringLiteral("route data is not a film to play");
    case RouteData::EventItem:
        // The type is compared by its registered name. An empty variant has a null type name,
        // which qstrcmp treats as different, so it is refused too.
        return qstrcmp(data.typeName(), "EventItem") == 0
            ? QString()
            : QStringLiteral("route data is not an EventItem");
    case RouteData::PaymentMap:
        return checkMap(data, {});
    case RouteData::SeriesSeasons:
    case RouteData::SeriesEpisodes: {
        QStringList keys = {QStringLiteral("title"), QStringLiteral("representative"),
                            QStringLiteral("episodes")};
        if (kind == RouteData::SeriesEpisodes)
            keys.append(QStringLiteral("season"));
        if (QString why = checkMap(data, keys); !why.isEmpty())
            return why;
        // The value's type is checked for this key alone; the other keys only have to be present.
        if (!isMovie(data.toMap().value(QStringLiteral("representative"))))
            return QStringLiteral("'representative' is not a Movie");
        return {};
    }
    case RouteData::Annonce:
        if (QString why = checkMap(data, {QStringLiteral("url")}); !why.isEmpty())
            return why;
        return {};
    }
    return {};
}

// An unknown path is not a build error: it gets the not-found screen and an empty buildError. For
// a known one the source is set even when the data is refused, and the caller reports the refusal.
// Data is unwrapped first because checkData() compares exact types, and a script object would not
// count as a map.
RouteEntry Router::makeEntry(const QString &path, const QVariant &data) const
{
    RouteEntry entry;
    entry.path = path;
    entry.data = plainData(data);
    const RouteDefinition *route = match(path);
    if (!route) {
        entry.source = QUrl(qmlRoot + QStringLiteral("screens/NotFoundScreen.qml"));
        return entry;
    }
    entry.source = QUrl(qmlRoot + route->screen);
    entry.buildError = checkData(route->data, entry.data);
    return entry;
}

QString Router::currentPath() const
{
    return m_stack.isEmpty() ? framePath() : m_stack.constLast().path;
}

// When the frame already holds just this path nothing is emitted, so its listeners are not told to
// start over. From /home with /plus above it, going to /home does reset, leaving one element.
void Router::resetFrame(const QString &path)
{
    if (m_frameStack == QStringList {path})
        return;
    m_frameStack = {path};
    Q_EMIT framePathChanged();
    Q_EMIT frameReset();
}

// Data plays no part for a frame route. With the frame in view at /home, opening /plus makes the
// frame stack /home, /plus; opening /plus again adds a second copy, which takes its own back().
void Router::open(const QString &path, const QVariant &data)
{
    const RouteDefinition *route = match(path);
    if (route && route->inFrame) {
        if (!m_frameShown || !m_stack.isEmpty()) {
            // From a screen above the frame: the frame comes back with that screen.
            go(path, data);
            return;
        }
        // Inside the frame, above the screen it shows: back returns to that one as it was.
        m_frameStack.append(route->pattern);
        Q_EMIT framePathChanged();
        Q_EMIT framePushed(route->pattern);
        Q_EMIT stackChanged();
        return;
    }
    RouteEntry entry = makeEntry(path, data);
    m_stack.append(entry);
    Q_EMIT stackChanged();
    Q_EMIT pushed(entry);
    if (!entry.buildError.isEmpty())
        reportBuildError(entry.buildError + QStringLiteral(" (") + path + QLatin1Char(')'));
}

void Router::go(const QString &path, const QVariant &data)
{
    const RouteDefinition *route = match(path);
    m_stack.clear();
    if (route && route->inFrame) {
        m_frameShown = true;
        // The pattern is stored rather than the path, so "/home?x=1" and "/home" count as the same
        // place in the comparison resetFrame() makes.
        resetFrame(route->pattern);
        Q_EMIT stackChanged();
        Q_EMIT reset(true, RouteEntry {});
        return;
    }
    RouteEntry entry = makeEntry(path, data);
    m_stack.append(entry);
    // The frame is no longer beneath the stack, so back() will refuse to remove this entry when it
    // is the only one. The frame's own stack is left as it was.
    m_frameShown = false;
    Q_EMIT stackChanged();
    Q_EMIT reset(false, entry);
    if (!entry.buildError.isEmpty())
        reportBuildError(entry.buildError + QStringLiteral(" (") + path + QLatin1Char(')'));
}

// Returns false, with nothing changed, when there is nowhere to go back to. Entries above the
// frame go first, then the frame's own screens down to its last one. A single entry can be removed
// if the frame is below it, but not after go("/login"), where it stands alone.
bool Router::back()
{
    if (m_stack.isEmpty() && m_frameShown && m_frameStack.size() > 1) {
        m_frameStack.removeLast();
        Q_EMIT framePathChanged();
        Q_EMIT framePopped();
        Q_EMIT stackChanged();
        return true;
    }
    // The last screen of a stack that replaced the frame has nothing below it.
    if (m_stack.isEmpty() || (!m_frameShown && m_stack.size() == 1))
        return false;
    m_stack.removeLast();
    Q_EMIT stackChanged();
    Q_EMIT popped();
    return true;
}

void Router::openMovie(const Movie &movie)
{
    open(QStringLiteral("/movie/") + QString::number(movie.id()), QVariant::fromValue(movie));
}

// The keys are those checkData() demands for this route, and the representative is wrapped as a
// Movie because its type is checked there.
void Router::openSeries(const Movie &representative, const QList<Movie> &episodes)
{
    open(QStringLiteral("/series-seasons"),
         QVariantMap {{QStringLiteral("title"), representative.title()},
                      {QStringLiteral("episodes"), QVariant::fromValue(episodes)},
                      {QStringLiteral("representative"), QVariant::fromValue(representative)}});
}

// Each failure is logged and signalled, but several that arrive before the return home has run
// share a single return.
void Router::reportBuildError(const QString &failure, const QString &trace)
{
    qDebug().noquote() << QStringLiteral("ZELVANO build error: ") + failure + QLatin1Char('\n')
            + trace;
    Q_EMIT buildErrorReported(failure);
    if (m_returnHomePending)
        return;
    m_returnHomePending = true;
    const auto returnHome = [this] {
        // The flag is cleared after go(), so a failure reported while go() is still running does
        // not schedule another return.
        go(QStringLiteral("/home"));
        m_returnHomePending = false;
    };
    if (m_window && m_window->isExposed()) {
        // Waiting for a swapped frame lets the window draw once before the screen is replaced. The
        // signal may come from the render thread, so the queued connection brings the call to the
        // router's own thread, and single-shot keeps later frames from navigating again.
        connect(m_window, &QQuickWindow::frameSwapped, this, returnHome,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // Asks for a frame, since a window with nothing to redraw might not swap one and the
        // return would keep waiting.
        m_window->update();
    } else {
        // A window that is absent or not exposed gives no frame to wait for, so the return runs
        // from the event loop, after the current call has unwound.
        QTimer::singleShot(0, this, returnHome);
    }
}
