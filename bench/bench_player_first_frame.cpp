// From the player route opening to the first frame of the film on screen, against mpv showing
// the first frame of the same stream, in one run on loopback. Run it on a display (Xvfb does):
// both sides then draw through the same OpenGL stack.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_player_first_frame [runs]
//
// Each run times, in turn:
// - ZELVANO's player opened in a process that has opened one before (libmpv loaded, screens
//   compiled), and the mpv command line handed the three-variant master (a process, its window
//   and context, every variant's start read);
// - a warm mpv, one process started idle on the same display and driven over its IPC socket,
//   from "loadfile" to its "playback-restart" event: of the variant ZELVANO opens, and of the
//   master;
// - ZELVANO's player opened cold, the first player of a fresh process of this program (its
//   window already shown), and the mpv command line handed that one variant.

#include "bench_goal.h"
#include "bench_support.h"
#include "hls_quality_service.h"
#include "media_server.h"
#include "mpv_video_item.h"
#include "playback_source.h"
#include "player_screen_controller.h"
#include "router.h"
#include "test_support.h"
#include "video_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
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
const QString masterPath = QStringLiteral("/media/movies/film/film.m3u8");

PlaybackSource streamOf(const QString &url)
{
    const Movie film(1, QStringLiteral("Film"), QStringLiteral("Film"), {}, {}, {}, {}, {}, 0.0,
                     QStringLiteral("Gratuit"), QStringLiteral("film.m3u8"), {}, {});
    return {PlaybackSource::Kind::Stream, film, url};
}

// The label of the variant the player screen around `surface` chose ("240p"), read off its
// "Auto · 240p".
QString chosenVariant(QQuickItem *surface)
{
    for (QQuickItem *item = surface; item; item = item->parentItem()) {
        if (const auto *controller
            = item->findChild<PlayerScreenController *>(QString(), Qt::FindDirectChildrenOnly))
            return controller->autoLabel().section(QStringLiteral(" · "), 1);
    }
    return {};
}

struct Opened
{
    double ms = 0;
    QString variant;
};

// Our side: the route opens, the player screen builds, libmpv opens the stream, and the video
// item draws the first picture.
std::optional<Opened> openPlayer(AppContext &context, RootWindow &window,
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
    const Opened opened {double(clock.nsecsElapsed()) / 1e6, chosenVariant(surface)};
    const bool shown = surface->frameShown();
    context.router()->back();
    // The next run starts once this player is gone.
    if (!QTest::qWaitFor([&] { return surface.isNull(); }, waitMs))
        return std::nullopt;
    return shown ? std::optional(opened) : std::nullopt;
}

// The options both mpv sides share: no configuration, the same display, context and window.
QStringList mpvOptions()
{
    return {QStringLiteral("--no-config"), QStringLiteral("--vo=gpu"),
            // Named, the X11 context is taken even on a software renderer, without probing.
            QStringLiteral("--gpu-context=x11egl"), QStringLiteral("--geometry=1280x800+0+0")};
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
              mpvOptions() << QStringLiteral("--msg-level=all=no,cplayer=v") << url);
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

// One mpv started idle with its window, driven over its JSON IPC socket.
class WarmMpv
{
public:
    explicit WarmMpv(const QString &socketPath)
    {
        m_process.start(QStringLiteral("mpv"),
                        mpvOptions()
                            << QStringLiteral("--msg-level=all=no") << QStringLiteral("--idle=yes")
                            << QStringLiteral("--force-window=yes")
                            << QStringLiteral("--input-ipc-server=") + socketPath);
        // The socket appears once mpv has started; without it, every load fails.
        const bool connected = QTest::qWaitFor(
            [&] {
                m_socket.connectToServer(socketPath);
                return m_socket.waitForConnected(100);
            },
            waitMs);
        if (!connected)
            m_process.kill();
    }

    ~WarmMpv()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    WarmMpv(const WarmMpv &) = delete;
    WarmMpv &operator=(const WarmMpv &) = delete;

    // From "loadfile" to the first frame after it ("playback-restart"); then stopped again.
    std::optional<double> load(const QString &url)
    {
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        QElapsedTimer clock;
        clock.start();
        send({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
        if (!waitForEvent("playback-restart"))
            return std::nullopt;
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        send({QStringLiteral("stop")});
        if (!waitForEvent("end-file"))
            return std::nullopt;
        return elapsed;
    }

private:
    void send(const QJsonArray &command)
    {
        m_socket.write(QJsonDocument(QJsonObject {{QStringLiteral("command"), command}})
                           .toJson(QJsonDocument::Compact)
                       + '\n');
        m_socket.flush();
    }

    bool waitForEvent(const char *name)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs) {
            while (m_socket.canReadLine()) {
                const QJsonObject message = QJsonDocument::fromJson(m_socket.readLine()).object();
                if (message.value(QStringLiteral("event")).toString() == QLatin1String(name))
                    return true;
            }
            if (!m_socket.waitForReadyRead(waitMs))
                return false;
        }
        return false;
    }

    QProcess m_process;
    QLocalSocket m_socket;
};

// This program again, with --cold: the first player of that process, in milliseconds.
std::optional<double> runCold(const QString &url)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold"), url});
    if (!child.waitForFinished(2 * waitMs) || child.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional(ms) : std::nullopt;
}

// In the child: a window shown and drawn, then its first player opened.
int openCold(const QString &url)
{
    TestContext context;
    RootWindow window(context.context());
    BenchSupport::FrameCounter frames(window.window());
    if (!frames.waitForTwo())
        return 1;
    const auto opened = openPlayer(context.context(), window, streamOf(url));
    if (!opened)
        return 1;
    QTextStream(stdout) << opened->ms << Qt::endl;
    return 0;
}

// The address of the master's variant with that label.
QString variantUrl(const QString &masterFile, const QString &masterUrl, const QString &label)
{
    QFile file(masterFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<HlsQuality> variants = HlsQualityService::parseMasterPlaylist(
        QString::fromUtf8(file.readAll()), HlsQualityService::baseAddress(masterUrl));
    const auto found = std::find_if(variants.cbegin(), variants.cend(),
                                    [&](const HlsQuality &q) { return q.label() == label; });
    return found == variants.cend() ? QString() : found->url();
}

struct Side
{
    const char *label;
    std::vector<double> samples;
};

} // namespace

int main(int argc, char *argv[])
{
    TestSupport::prepareApplication();
    QGuiApplication app(argc, argv);
    TestSupport::afterApplication();
    if (argc > 2 && QByteArray(argv[1]) == "--cold")
        return openCold(QString::fromLocal8Bit(argv[2]));
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;

    QTemporaryDir media;
    if (const QString failure = makeHlsMedia(media.path(), 20); !failure.isEmpty()) {
        out << failure << Qt::endl;
        return 1;
    }
    MediaServer server(media.path());
    const QString url = server.url(masterPath);
    const PlaybackSource source = streamOf(url);

    TestContext context;
    RootWindow window(context.context());
    WarmMpv warmMpv(QDir(media.path()).filePath(QStringLiteral("mpv.socket")));
    enum { Warm, MpvMaster, WarmMpvVariant, WarmMpvMaster, Cold, MpvVariant };
    Side sides[] = {
        {"ZELVANO, route to frame (warm):   ", {}}, {"mpv command line, master:         ", {}},
        {"warm mpv, loadfile of the variant:", {}}, {"warm mpv, loadfile of the master: ", {}},
        {"ZELVANO, first player of process: ", {}}, {"mpv command line, the variant:    ", {}},
    };
    QString variant;
    QString variantAddress;
    // One run of each first, not counted: it fills the disk caches and compiles the screens.
    for (int i = -1; i < runs; ++i) {
        const auto player = openPlayer(context.context(), window, source);
        if (player && variantAddress.isEmpty()) {
            variant = player->variant;
            variantAddress
                = variantUrl(media.filePath(QStringLiteral("movies/film/film.m3u8")), url, variant);
        }
        if (variantAddress.isEmpty()) {
            out << "run " << i << ": ZELVANO showed no frame or opened no variant" << Qt::endl;
            return 1;
        }
        const std::optional<double> figures[] = {
            player ? std::optional(player->ms) : std::nullopt,
            runMpv(url),
            warmMpv.load(variantAddress),
            warmMpv.load(url),
            runCold(url),
            runMpv(variantAddress),
        };
        for (int k = 0; k < int(std::size(sides)); ++k) {
            if (!figures[k]) {
                out << "run " << i << ": no first frame (" << sides[k].label << ")" << Qt::endl;
                return 1;
            }
            if (i >= 0)
                sides[k].samples.push_back(*figures[k]);
        }
    }

    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "first frame of a 3-variant HLS stream on loopback (ZELVANO opens " << variant << "), "
        << runs << " runs each" << Qt::endl;
    std::vector<double> medians;
    for (const Side &side : sides) {
        const Figures f = summarise(side.samples);
        medians.push_back(f.median);
        out.setRealNumberPrecision(1);
        out << "  " << side.label << " median " << f.median << " ms, mean " << f.mean
            << " ms, best " << f.min << " ms" << Qt::endl;
    }
    out << BenchGoal::atMost(QStringLiteral("warm player / mpv command line on the master"),
                             medians[Warm] / medians[MpvMaster], 1.2)
        << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("warm player / warm mpv on the same variant"),
                             medians[Warm] / medians[WarmMpvVariant], 1.5)
        << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("cold player / mpv command line on the same variant"),
                             medians[Cold] / medians[MpvVariant], 1.5)
        << Qt::endl;
    return 0;
}
