// Resident memory after a home row has shown 1,000 distinct posters, against the home screen at
// rest, in one process. Run it on a display (Xvfb does):
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_poster_memory [posters=1000]
//
// The real main window shows the home screen, fed by the local service (10,000 generated films,
// each with a poster the service draws). A home row shows the first 15 entries of its list, so
// the benchmark gives the first row ("En streaming") a list of the catalogue's first films with
// distinct posters instead, and pages through it with the row's own positioning, each page's
// posters loaded, decoded and drawn before the next. All else is the application's own: the row,
// its MovieCard delegate, the network image provider with its disk cache and the decoded image
// cache at its start-up limits.

#include "bench_goal.h"
#include "bench_support.h"
#include "decoded_image_cache.h"
#include "movie_list_model.h"
#include "movies_provider.h"
#include "test_support.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

using namespace TestSupport;

namespace {

constexpr int waitMs = 30'000;
// A card and the space after it in a home row.
constexpr qreal cardPitch = 120 + 12;

// The posters of a row's cards that lie across the row's width.
QList<QQuickItem *> postersIn(QQuickItem *view)
{
    QList<QQuickItem *> inView;
    const auto posters = findAll(view, QStringLiteral("posterImage"));
    for (QQuickItem *poster : posters) {
        const qreal x = poster->mapToItem(view, QPointF(0, 0)).x();
        if (x + poster->width() > 0 && x < view->width())
            inView.append(poster);
    }
    return inView;
}

bool loaded(const QList<QQuickItem *> &posters)
{
    return std::all_of(posters.begin(), posters.end(), [](QQuickItem *poster) {
        return poster->property("ready").toBool() || poster->property("failed").toBool();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QGuiApplication app(argc, argv);
    afterApplication();
    QTextStream out(stdout);
    const int posterCount = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;

    BenchSupport::LocalServiceProcess service(10'000,
                                              BenchSupport::LocalServiceProcess::Port::Free);
    if (!service.failure().isEmpty()) {
        out << service.failure() << Qt::endl;
        return 1;
    }

    TestContext context(AppContext::Options {.apiBaseUrl = service.apiBaseUrl()});
    RootWindow window(context.context());
    BenchSupport::FrameCounter frames(window.window());
    QQuickItem *content = window.window()->contentItem();
    // At rest: the page with its three rows, and every poster on it loaded and drawn.
    const bool home = QTest::qWaitFor(
        [&] {
            return findAll(content, QStringLiteral("movieRow")).size() == 3
                && loaded(findAll(content, QStringLiteral("posterImage")));
        },
        waitMs);
    if (!home || !frames.waitForTwo()) {
        out << "the home screen did not come to rest" << Qt::endl;
        return 1;
    }
    QTest::qWait(2000);
    const double rest = BenchSupport::residentMiB();

    QList<Movie> films;
    QSet<QString> images;
    const QList<Movie> catalogue = MoviesProvider::movies(*context.context().allMoviesProvider());
    for (const Movie &film : catalogue) {
        if (films.size() < posterCount && !film.image().isEmpty()
            && !images.contains(film.image())) {
            images.insert(film.image());
            films.append(film);
        }
    }
    if (films.size() < posterCount) {
        out << "the catalogue has only " << films.size() << " distinct posters" << Qt::endl;
        return 1;
    }
    MovieListModel list;
    list.setMovies(films);
    QQuickItem *row = findAll(content, QStringLiteral("movieRow")).constFirst();
    row->setProperty("model", QVariant::fromValue<QObject *>(&list));

    const int perPage = std::max(1, int((row->width() - 16) / cardPitch));
    QSet<QString> shown;
    for (int first = 0; first < posterCount; first += perPage) {
        QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, first),
                                  Q_ARG(int, 0 /* ListView.Beginning */));
        QList<QQuickItem *> page;
        if (!QTest::qWaitFor([&] { return loaded(page = postersIn(row)); }, waitMs)
            || !frames.waitForTwo()) {
            out << "the posters from " << first << " did not load" << Qt::endl;
            return 1;
        }
        for (QQuickItem *poster : std::as_const(page)) {
            if (poster->property("ready").toBool())
                shown.insert(poster->property("source").toString());
        }
    }
    if (shown.size() < posterCount) {
        out << "only " << shown.size() << " of the " << posterCount << " posters loaded"
            << Qt::endl;
        return 1;
    }
    QTest::qWait(2000);
    const double after = BenchSupport::residentMiB();

    const DecodedImageCache &cache = DecodedImageCache::instance();
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << "home row paged through " << shown.size() << " distinct posters (the \"En streaming\""
        << " row given a list of " << posterCount << " films of the catalogue, " << perPage
        << " cards a page; a home row shows 15)" << Qt::endl;
    out << "  resident, home screen at rest:  " << rest << " MiB" << Qt::endl;
    out << "  resident, after the posters:    " << after << " MiB" << Qt::endl;
    out << "  difference:                     " << after - rest << " MiB" << Qt::endl;
    out << "  decoded image cache:            " << cache.count() << " images, "
        << double(cache.bytes()) / (1024 * 1024) << " MiB" << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("resident after the posters - at rest, MiB"),
                             after - rest, 70, 1)
        << Qt::endl;
    return 0;
}
