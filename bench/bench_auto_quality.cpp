// "Auto" against the best variant fixed, on a link of 60 % of the best variant's real rate (its
// segments' bytes over their length; the demo films declare more than they use). One
// long demo film plays 60 s each way, one after the other in the same run, each in a fresh
// application context (no link measured before): from the route opening to the first frame, then
// how long the picture stood still waiting for data over the next 60 s. A first opening, not
// counted, compiles the screens.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_auto_quality [data-folder]
//
// The local service makes its long films the first time it starts in a folder, which takes
// minutes: name a folder to keep them for the next runs.

#include "api_constants.h"
#include "await_task.h"
#include "bench_goal.h"
#include "bench_support.h"
#include "hls_quality_service.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "player_screen_controller.h"
#include "router.h"
#include "test_support.h"
#include "video_player.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

using namespace TestSupport;
using BenchSupport::LocalServiceProcess;

namespace {

constexpr int playMs = 60'000;
constexpr double linkShare = 0.6;
constexpr int firstFrameWaitMs = 120'000;
// A long film not made yet is answered once it is: minutes on a fresh folder.
constexpr qint64 mediaWaitMs = 20 * 60'000;

// Waits for a request's answer; the caller deletes it.
std::unique_ptr<QNetworkReply> answer(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return std::unique_ptr<QNetworkReply>(reply);
}

std::optional<QString> getText(QNetworkAccessManager &net, const QString &url, int timeoutMs)
{
    QNetworkRequest request {QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    const auto reply = answer(net.get(request));
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return QString::fromUtf8(reply->readAll());
}

// What a variant really takes: its segments' bytes (from HEAD requests) over its length, in
// kilobits a second; 0 when that cannot be read.
double realKbps(QNetworkAccessManager &net, const QString &playlistUrl)
{
    const std::optional<QString> playlist = getText(net, playlistUrl, 30'000);
    if (!playlist)
        return 0;
    const QString base = HlsQualityService::baseAddress(playlistUrl);
    double seconds = 0;
    qint64 bytes = 0;
    for (const QString &line : playlist->split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            seconds += line.mid(8).section(QLatin1Char(','), 0, 0).toDouble();
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            const auto reply = answer(net.head(QNetworkRequest(QUrl(base + line.trimmed()))));
            bytes += reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        }
    }
    return seconds > 0 ? double(bytes) * 8 / seconds / 1000 : 0;
}

struct Playing
{
    double firstFrameMs = 0;
    // Over the time it plays after the first frame: the time the film did not move on, and within
    // it the time the player said it waited for data (or had no media open, between two variants).
    double stillMs = 0;
    double flaggedMs = 0;
    // What "Auto" played, and when it changed (seconds after the first frame).
    QStringList variants;
};

std::optional<Playing> play(AppContext &context, RootWindow &window, const QVariant &routeData,
                            int forMs)
{
    QElapsedTimer clock;
    clock.start();
    context.router()->open(QStringLiteral("/player"), routeData);
    QQuickItem *screen = window.waitFor(QStringLiteral("playerScreen"), firstFrameWaitMs);
    auto *controller = screen ? screen->findChild<PlayerScreenController *>() : nullptr;
    QPointer<MpvVideoItem> surface
        = screen ? BenchSupport::findVideoItem(window.window()->contentItem()) : nullptr;
    if (!surface || !controller)
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return surface->frameShown(); }, firstFrameWaitMs))
        return std::nullopt;
    Playing playing;
    playing.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;

    VideoPlayer *player = controller->player();
    const qint64 from = player->position();
    clock.restart();
    qint64 mark = 0;
    bool waiting = player->buffering() || !player->loaded();
    const auto account = [&] {
        const qint64 now = clock.elapsed();
        if (waiting)
            playing.flaggedMs += double(now - mark);
        mark = now;
        waiting = player->buffering() || !player->loaded();
    };
    const auto note = [&] {
        playing.variants.append(QStringLiteral("%1 at %2 s")
                                    .arg(controller->autoLabel())
                                    .arg(double(clock.elapsed()) / 1000, 0, 'f', 1));
    };
    note();
    QObject scope;
    QObject::connect(player, &VideoPlayer::bufferingChanged, &scope, account);
    QObject::connect(player, &VideoPlayer::loadedChanged, &scope, account);
    QObject::connect(controller, &PlayerScreenController::currentQualityChanged, &scope, note);
    QTest::qWait(forMs);
    account();
    playing.stillMs = std::max(0.0, double(forMs - (player->position() - from)));

    QObject::disconnect(player, nullptr, &scope, nullptr);
    QObject::disconnect(controller, nullptr, &scope, nullptr);
    context.router()->back();
    if (!QTest::qWaitFor([&] { return surface.isNull(); }, 30'000))
        return std::nullopt;
    return playing;
}

} // namespace

int main(int argc, char *argv[])
{
    TestSupport::prepareApplication();
    QGuiApplication app(argc, argv);
    TestSupport::afterApplication();
    QTextStream out(stdout);
    QTemporaryDir scratch;
    const QString dataDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    QNetworkAccessManager net;

    // The film and its variants, over an open link; its media are made now when missing.
    Movie film;
    QList<HlsQuality> variants;
    // The paths of the film's master playlist and of its best variant's playlist.
    QString masterPath;
    QString topPath;
    double topKbps = 0;
    {
        LocalServiceProcess open(dataDir, {});
        if (!open.failure().isEmpty()) {
            out << open.failure() << Qt::endl;
            return 1;
        }
        TestContext context(AppContext::Options {.apiBaseUrl = open.apiBaseUrl()});
        const auto films = awaitTask(context.context().movieService().getAllMovies());
        const QList<Movie> all = films.ok() ? films.value() : QList<Movie> {};
        const auto free = std::find_if(all.cbegin(), all.cend(),
                                       [](const Movie &m) { return m.isFilm() && m.isFree(); });
        if (free == all.cend()) {
            out << "no free film in the catalogue" << Qt::endl;
            return 1;
        }
        film = *free;
        const QString masterUrl = ApiConstants::getMovieStreamUrl(film.filename());
        QElapsedTimer waited;
        waited.start();
        std::optional<QString> master;
        while (!master && waited.elapsed() < mediaWaitMs)
            master = getText(net, masterUrl, 60'000);
        const QString folder = HlsQualityService::baseAddress(masterUrl);
        if (master)
            variants = HlsQualityService::parseMasterPlaylist(*master, folder);
        if (variants.isEmpty()) {
            out << "the film's stream never came: " << masterUrl << Qt::endl;
            return 1;
        }
        masterPath = QUrl(masterUrl).path();
        topPath = QUrl(variants.constFirst().url()).path();
        topKbps = realKbps(net, variants.constFirst().url());
        if (topKbps <= 0) {
            out << "cannot read the size of " << variants.constFirst().url() << Qt::endl;
            return 1;
        }
    }

    const int linkKbps = qRound(topKbps * linkShare);
    LocalServiceProcess service(dataDir, {"--rate", QString::number(linkKbps)});
    if (!service.failure().isEmpty()) {
        out << service.failure() << Qt::endl;
        return 1;
    }
    // Both open the film by its address, as the application does with the film's stream; the
    // best variant by its own playlist, which offers no quality to choose. The context talks to
    // no service: the home screen under the player fetches no posters over the link.
    const auto side = [&](const QString &path, int forMs) -> std::optional<Playing> {
        TestContext context;
        RootWindow window(context.context());
        const PlaybackSource source(PlaybackSource::Kind::Stream, film,
                                    service.apiBaseUrl().resolved(QUrl(path)).toString());
        return play(context.context(), window, QVariant::fromValue(source), forMs);
    };
    // One opening first, not counted: it compiles the screens.
    if (!side(topPath, 0)) {
        out << "no first frame (warming up)" << Qt::endl;
        return 1;
    }
    const std::optional<Playing> automatic = side(masterPath, playMs);
    const std::optional<Playing> fixed = side(topPath, playMs);
    if (!automatic || !fixed) {
        out << "no first frame (" << (automatic ? "best variant" : "Auto") << ")" << Qt::endl;
        return 1;
    }

    const QString top = variants.constFirst().label();
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << "\"Auto\" against " << top << " fixed, " << playMs / 1000 << " s of \"" << film.title()
        << "\" each, on a link of " << linkKbps << " kb/s (" << linkShare * 100 << " % of " << top
        << "'s real " << topKbps << " kb/s; it declares "
        << double(variants.constFirst().bandwidth()) / 1000 << ")" << Qt::endl;
    const auto row = [&](const QString &name, const Playing &p) {
        out << "  " << name.leftJustified(12) << " first frame " << p.firstFrameMs
            << " ms, waiting for data " << p.stillMs / 1000 << " s (flagged " << p.flaggedMs / 1000
            << " s)" << Qt::endl;
    };
    row(QStringLiteral("Auto"), *automatic);
    row(top + QStringLiteral(" fixed"), *fixed);
    out << "  Auto played: " << automatic->variants.join(QStringLiteral(", ")) << Qt::endl;
    out.setRealNumberPrecision(2);
    out << BenchGoal::atMost("Auto / " + top + ", first frame",
                             automatic->firstFrameMs / fixed->firstFrameMs, 1)
        << Qt::endl;
    // When the best variant never waited, Auto's own waiting is the figure: none is the goal.
    if (fixed->stillMs > 0)
        out << BenchGoal::atMost("Auto / " + top + ", waiting for data",
                                 automatic->stillMs / fixed->stillMs, 0.2);
    else
        out << BenchGoal::atMost("Auto waiting for data while " + top + " never waited, s",
                                 automatic->stillMs / 1000, 0);
    out << Qt::endl;
    return 0;
}
