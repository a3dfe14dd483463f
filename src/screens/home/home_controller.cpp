/*
 * Drives the home page from the all-films provider: each change passes through takeAllMovies,
 * which settles the page state, refills the carousel, starts or stops its timer and lets the
 * catalogue rows ask for their lists. The timer does not move the carousel itself; it emits
 * advanceRequested and the view responds. Holding and releasing the carousel only act on that
 * timer and its flag. Navigation goes through the router, and refreshing only invalidates
 * providers, whose signals bring the new lists back here and to the rows.
 */
#include "home_controller.h"

#include "app_context.h"
#include "async_provider.h"
#include "movies_provider.h"
#include "router.h"

#include <QQmlEngine>

#include <algorithm>

HomeServices HomeServices::fromContext(AppContext &context)
{
    return {.allMovies = context.allMoviesProvider(),
            .streamingMovies = context.subscriptionMoviesProvider(),
            .rentalMovies = context.rentalMoviesProvider(),
            .freeMovies = context.freeMoviesProvider(),
            .prefs = &context.prefs(),
            .router = context.router()};
}

HomeController::HomeController(QObject *parent)
    : HomeController(HomeServices::fromContext(*AppContext::instance()), parent)
{ }

// The pointers in services are dereferenced at once, so none may be null, and providers, prefs and
// router must outlive the controller. The rows are built from m_allMovies and m_router, which
// therefore have to stay declared before them.
HomeController::HomeController(const HomeServices &services, QObject *parent)
    : QObject(parent)
    , m_allMovies(*services.allMovies)
    , m_router(*services.router)
    , m_resumeRow(m_allMovies, *services.prefs, m_router)
    , m_streamingRow(QStringLiteral("En streaming"), QStringLiteral("/streaming"),
                     *services.streamingMovies, m_router)
    , m_rentalRow(QStringLiteral("En location"), QStringLiteral("/rental-catalog"),
                  *services.rentalMovies, m_router)
    , m_freeRow(QStringLiteral("Essai gratuit"), QStringLiteral("/free"), *services.freeMovies,
                m_router)
    , m_refreshed(
          {&m_allMovies, services.streamingMovies, services.rentalMovies, services.freeMovies})
{
    // These models are members of the controller, so the QML engine must never garbage-collect
    // them.
    for (QObject *model : std::initializer_list<QObject *> {
             &m_featured, &m_resumeRow, &m_streamingRow, &m_rentalRow, &m_freeRow})
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);

    m_advanceTimer.setInterval(advanceInterval);
    // A coarse timer may fire up to 5 % early; the next advance comes a full interval later.
    m_advanceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_advanceTimer, &QTimer::timeout, this, &HomeController::tickCarousel);
    // Connected before watch(), so that a change it triggers is not missed; the direct call then
    // covers a list that was already there.
    connect(&m_allMovies, &AsyncProvider::changed, this, &HomeController::takeAllMovies);
    m_allMovies.watch();
    takeAllMovies();
}

void HomeController::takeAllMovies()
{
    // A value is tested before an error, so a provider that has both still shows its list.
    State state = State::Loading;
    if (m_allMovies.hasValue())
        state = State::Data;
    else if (m_allMovies.hasError())
        state = State::Error;

    // While a refetch runs the page keeps the list it has.
    if (!m_allMovies.fetching()) {
        QList<Movie> featured = MoviesProvider::movies(m_allMovies);
        if (featured.size() > featuredCount)
            featured.resize(featuredCount);
        m_featured.setMovies(std::move(featured));
    }
    // The isActive() test keeps a provider change from restarting the countdown to the next slide.
    // An empty carousel has nothing to turn, so its timer stops.
    if (m_featured.count() > 0 && !m_carouselHeld && !m_advanceTimer.isActive())
        m_advanceTimer.start();
    else if (m_featured.count() == 0)
        m_advanceTimer.stop();

    // The rows belong to the page shown once the list has arrived: they ask for their lists then.
    if (state == State::Data) {
        m_streamingRow.watch();
        m_rentalRow.watch();
        m_freeRow.watch();
    }
    // Announced last, when the carousel is filled and the rows have been asked to load.
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
}

void HomeController::refresh()
{
    for (AsyncProvider *provider : std::as_const(m_refreshed))
        provider->invalidate();
}

void HomeController::retry()
{
    m_allMovies.invalidate();
}

void HomeController::openSearch()
{
    m_router.open(QStringLiteral("/streaming"));
}

void HomeController::openNotifications()
{
    m_router.open(QStringLiteral("/notifications"));
}

void HomeController::openMovie(const Movie &movie)
{
    m_router.openMovie(movie);
}

void HomeController::holdCarousel()
{
    m_carouselHeld = true;
    m_advanceTimer.stop();
}

void HomeController::releaseCarousel()
{
    // The timer was stopped by holdCarousel, so start() counts a full interval. With no featured
    // film it stays off until takeAllMovies brings some.
    m_carouselHeld = false;
    if (m_featured.count() > 0)
        m_advanceTimer.start();
}

void HomeController::tickCarousel()
{
    // Under another page of the frame (the streaming screen opened by the search button) the
    // timer keeps running and only its ticks are skipped; screens above the whole frame leave
    // the carousel turning.
    if (m_router.frameDepth() > 1 || m_carouselHeld)
        return;
    Q_EMIT advanceRequested();
}

qreal HomeController::floatingBarOffset(qreal offset, qreal scrolled, qreal contentY,
                                        qreal barHeight)
{
    // At the top, or pulled beyond it, the bar is fully shown whatever its last offset.
    if (contentY <= 0)
        return 0;
    // With a bar of 56, offset -20 and 50 scrolled down give -70, held at -56; scrolling 30 back
    // up then gives -26.
    return std::clamp(offset - scrolled, -barHeight, qreal(0));
}

QSize HomeController::slideDecodeSize(qreal width, qreal height, qreal scale)
{
    // Also keeps the divisions below from dividing by zero before the slide has a size.
    if (width <= 0 || height <= 0)
        return {};
    // One factor for both sides keeps the shape. A slide of 360 x 200 at scale 3 is limited to
    // min(3, 2, 2.2) = 2 and decodes at 720 x 400.
    const qreal decoded = std::min({scale, 720 / width, 440 / height});
    return {qRound(width * decoded), qRound(height * decoded)};
}
