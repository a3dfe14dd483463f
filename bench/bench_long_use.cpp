// A long evening's use: cycles of home → a film's page → the player (2 s of playback) → back →
// back → the streaming screen → back to home, printing resident memory at cycles 10 and 100 (or
// the last, after handing the allocator's free memory back) and the growth between them (goal
// ≤ 10 MiB). The catalogue comes from the local
// service, the stream from a media server of the test support. Run it on a display (Xvfb):
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_long_use [cycles]

#include "await_task.h"
#include "bench_goal.h"
#include "bench_support.h"
#include "media_server.h"
#include "movie_service.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "router.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <malloc.h>

using namespace TestSupport;

namespace {

constexpr int waitMs = 30000;

// One cycle; false, with the step that failed in `failure`, when a screen does not come.
bool cycle(LocalServiceWindow &window, const Movie &film, const PlaybackSource &source,
           QString &failure)
{
    Router &router = *window.context().router();
    const auto step = [&failure](bool done, const char *what) {
        if (!done)
            failure = QString::fromLatin1(what);
        return done;
    };
    router.go(QStringLiteral("/home"));
    if (!step(window.root().waitFor(QStringLiteral("homeScreen"), waitMs), "home"))
        return false;
    router.open(QStringLiteral("/movie/") + QString::number(film.id()), QVariant::fromValue(film));
    if (!step(window.root().waitFor(QStringLiteral("movieDetailsScreen"), waitMs), "details"))
        return false;
    router.open(QStringLiteral("/player"), QVariant::fromValue(source));
    QPointer<MpvVideoItem> surface
        = BenchSupport::findVideoItem(window.root().window()->contentItem());
    if (!step(surface && QTest::qWaitFor([&] { return surface && surface->frameShown(); }, waitMs),
              "player"))
        return false;
    QTest::qWait(2000);
    router.back();
    if (!step(QTest::qWaitFor([&] { return surface.isNull(); }, waitMs), "player closing"))
        return false;
    router.back();
    router.go(QStringLiteral("/streaming"));
    if (!step(window.root().waitFor(QStringLiteral("streamingScreen"), waitMs), "streaming"))
        return false;
    router.go(QStringLiteral("/home"));
    return step(window.root().waitFor(QStringLiteral("homeScreen"), waitMs), "home again");
}

} // namespace

int main(int argc, char *argv[])
{
    TestSupport::prepareApplication();
    QGuiApplication app(argc, argv);
    TestSupport::afterApplication();
    QTextStream out(stdout);
    const int cycles = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 100;

    QTemporaryDir media;
    if (const QString failure = makeHlsMedia(media.path(), 20); !failure.isEmpty()) {
        out << failure << Qt::endl;
        return 1;
    }
    MediaServer server(media.path());
    LocalServiceWindow window;
    if (!window.startError().isEmpty()) {
        out << window.startError() << Qt::endl;
        return 1;
    }
    const QList<Movie> films = awaitTask(window.context().movieService().getFreeMovies());
    if (films.isEmpty()) {
        out << "no film in the catalogue" << Qt::endl;
        return 1;
    }
    const Movie &film = films.constFirst();
    const PlaybackSource source(PlaybackSource::Kind::Stream, film,
                                server.url(QStringLiteral("/media/movies/film/film.m3u8")));

    double atTen = 0;
    double atEnd = 0;
    for (int i = 1; i <= cycles; ++i) {
        QString failure;
        if (!cycle(window, film, source, failure)) {
            out << "cycle " << i << ": no " << failure << Qt::endl;
            return 1;
        }
        // What the allocator keeps free for later is handed back first: the figure is what the
        // application holds, not how glibc's arenas happen to be cut at that moment.
        malloc_trim(0);
        const double resident = BenchSupport::residentMiB();
        if (i == 10)
            atTen = resident;
        if (i == cycles)
            atEnd = resident;
        if (i % 10 == 0)
            out << "cycle " << i << ": " << resident << " MiB resident" << Qt::endl;
    }
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << "resident memory over " << cycles << " cycles: " << atTen << " MiB at cycle 10, "
        << atEnd << " MiB at cycle " << cycles << ", growth " << atEnd - atTen << " MiB"
        << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("resident growth from cycle 10, MiB"), atEnd - atTen,
                             10, 1)
        << Qt::endl;
    return 0;
}
