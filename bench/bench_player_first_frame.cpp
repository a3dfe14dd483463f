// From the player route opening to the first frame of the film on screen, against the mpv
// command line showing the first frame of the same stream, in one run on loopback. Run it on a
// display (Xvfb does): both sides then draw through the same OpenGL stack.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_player_first_frame [runs]

#include "bench_support.h"
#include "media_server.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "router.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

using namespace TestSupport;
using BenchSupport::Figures;
using BenchSupport::summarise;

namespace {

constexpr int waitMs = 30000;

// Our side: the route opens, the player screen builds, libmpv opens the stream, and the video
// item draws the first picture.
std::optional<double> openPlayer(AppContext &context, RootWindow &window,
                                 const PlaybackSource &source)
{
    QElapsedTimer clock;
    clock.start();
    context.router()->open(QStringLiteral("/player"), QVariant::fromValue(source));
    // The screen is built as the route opens; then only the event loop runs until the picture.
    QPointer<MpvVideoItem> surface = BenchSupport::findVideoItem(window.window()->contentItem());
    if (!surface)
        return std::nullopt;
    QEventLoop loop;
    QObject::connect(surface, &MpvVideoItem::frameShownChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    const bool shown = surface->frameShown();
    context.router()->back();
    // The next run starts once this player is gone.
    if (!QTest::qWaitFor([&] { return surface.isNull(); }, waitMs))
        return std::nullopt;
    return shown ? std::optional(elapsed) : std::nullopt;
}

// The mpv command line: from starting the process to its log line saying the first frame is
// shown.
std::optional<double> runMpv(const QString &url)
{
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    mpv.start(QStringLiteral("mpv"),
              {QStringLiteral("--no-config"), QStringLiteral("--msg-level=all=no,cplayer=v"),
               QStringLiteral("--vo=gpu"),
               // Named, the X11 context is taken even on a software renderer, without probing.
               QStringLiteral("--gpu-context=x11egl"), QStringLiteral("--geometry=1280x800+0+0"),
               url});
    QByteArray output;
    std::optional<double> shown;
    while (!shown && clock.elapsed() < waitMs && mpv.state() != QProcess::NotRunning) {
        mpv.waitForReadyRead(50);
        output += mpv.readAll();
        if (output.contains("first video frame after restart shown"))
            shown = double(clock.nsecsElapsed()) / 1e6;
    }
    mpv.kill();
    mpv.waitForFinished();
    return shown;
}

} // namespace

int main(int argc, char *argv[])
{
    TestSupport::prepareApplication();
    QGuiApplication app(argc, argv);
    TestSupport::afterApplication();
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    QTemporaryDir media;
    if (const QString failure = makeHlsMedia(media.path(), 20); !failure.isEmpty()) {
        out << failure << Qt::endl;
        return 1;
    }
    MediaServer server(media.path());
    const QString url = server.url(QStringLiteral("/media/movies/film/film.m3u8"));
    const Movie film(1, QStringLiteral("Film"), QStringLiteral("Film"), {}, {}, {}, {}, {}, 0.0,
                     QStringLiteral("Gratuit"), QStringLiteral("film.m3u8"), {}, {});
    const PlaybackSource source(PlaybackSource::Kind::Stream, film, url);

    TestContext context;
    RootWindow window(context.context());
    std::vector<double> ours;
    std::vector<double> theirs;
    // One run of each first, not counted: it fills the disk caches and compiles the screens.
    for (int i = -1; i < runs; ++i) {
        const auto player = openPlayer(context.context(), window, source);
        const auto mpv = runMpv(url);
        if (!player || !mpv) {
            out << "run " << i << ": no first frame (" << (player ? "mpv" : "ZELVANO") << ")"
                << Qt::endl;
            return 1;
        }
        if (i >= 0) {
            ours.push_back(*player);
            theirs.push_back(*mpv);
        }
    }

    const Figures a = summarise(ours);
    const Figures b = summarise(theirs);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << "first frame of a 3-variant HLS stream on loopback, " << runs << " runs each"
        << Qt::endl;
    out << "  ZELVANO, route to frame:   median " << a.median << " ms, mean " << a.mean
        << " ms, best " << a.min << " ms" << Qt::endl;
    out << "  mpv command line:          median " << b.median << " ms, mean " << b.mean
        << " ms, best " << b.min << " ms" << Qt::endl;
    out.setRealNumberPrecision(2);
    out << "  ratio (medians):           " << a.median / b.median << " (goal <= 1.20)" << Qt::endl;
    return 0;
}
