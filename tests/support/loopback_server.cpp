/*
 * Runs an HTTP server on its own thread and, separately, builds media files with ffmpeg. The
 * constructor starts the thread, then has the server created and its routes set there through
 * m_anchor, blocking until the port is known; the destructor deletes the server the same way
 * before it stops the thread. Route handlers run on the server's thread, so the request log they
 * fill is shared with apiRequests() under m_mutex. makeHlsMedia() needs no server: it writes into
 * a folder that can be given to one.
 */
#include "loopback_server.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QProcess>
#include <QUrl>

namespace TestSupport {

namespace {

// Only plain names below the media folder are served.
QString mediaFile(const QString &root, const QString &relative)
{
    // An empty result means refused, and the route turns it into a 404. "movies/film/film.m3u8"
    // passes; "../x", "a//b" and an empty path do not.
    const QStringList segments = relative.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
    }
    return QDir(root).filePath(relative);
}

} // namespace

LoopbackServer::LoopbackServer(QString mediaDir)
    : m_mediaDir(std::move(mediaDir))
{
    m_thread.start();
    // Lives on m_thread and serves as the target of invokeMethod(), so that the lambdas run there.
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    // Blocks until the lambda has run, so m_port is set when it is checked below. The thread must
    // already be started, or this would wait for ever.
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
            // Created here because a QObject belongs to the thread that makes it, and this server
            // needs m_thread's event loop.
            m_server = new QHttpServer;
            m_server->route(QStringLiteral("/media/<arg>"), [this](const QUrl &rest) {
                const QString file = mediaFile(m_mediaDir, rest.path());
                if (file.isEmpty() || !QFile::exists(file))
                    return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
                return QHttpServerResponse::fromFile(file);
            });
            m_server->route(QStringLiteral("/api/<arg>"),
                            [this](const QUrl &rest, const QHttpServerRequest &request) {
                                const QMutexLocker lock(&m_mutex);
                                const auto method
                                    = request.method() == QHttpServerRequest::Method::Post
                                    ? QByteArrayLiteral("POST")
                                    : QByteArrayLiteral("GET");
                                m_requests.append({method, rest.path(), request.body()});
                                return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                                           QByteArrayLiteral("{}"));
                            });
            // Port 0 asks the system for a free port; a result of 0 means that listening failed.
            m_port = m_server->listen(QHostAddress::LocalHost, 0);
        },
        Qt::BlockingQueuedConnection);
    if (m_port == 0)
        qFatal("the loopback server could not listen");
}

LoopbackServer::~LoopbackServer()
{
    // The server is deleted on its own thread, and the wait ensures that no handler uses this
    // object's members afterwards.
    QMetaObject::invokeMethod(
        m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    // Posted before quit(), as a finishing thread still carries out deferred deletions. wait() is
    // needed because a QThread must not be destroyed while it runs.
    m_anchor->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

QString LoopbackServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

QList<LoopbackServer::Request> LoopbackServer::apiRequests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

QString makeHlsMedia(const QString &dir, int seconds)
{
    const QString film = QDir(dir).filePath(QStringLiteral("movies/film"));
    const QString trailers = QDir(dir).filePath(QStringLiteral("annonces"));
    if (!QDir().mkpath(film) || !QDir().mkpath(trailers))
        return QStringLiteral("cannot make the media folders");
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // Only %1 is filled here; named() fills %2 and %3 for each variant, so named("240p", 24)
    // contains text='240p':fontsize=24. Without the font the label is empty and the filter chain
    // stays valid, only without names.
    const QString label = QFile::exists(font)
        ? QStringLiteral(",drawtext=fontfile=%1:text='%2':fontsize=%3:"
                         "fontcolor=white:box=1:boxcolor=black:x=20:y=20")
              .arg(font)
        : QString();
    const auto named = [&](const QString &name, int size) {
        return label.isEmpty() ? QString() : label.arg(name).arg(size);
    };
    const QString duration = QString::number(seconds);
    // One picture is split into three sizes, and the one tone is mapped three times because each
    // variant in -var_stream_map takes its own audio stream. At 25 frames a second, -g 50 puts a
    // key frame every 2 seconds, matching -hls_time 2, and -sc_threshold 0 stops scene cuts from
    // adding others, so the variants can be cut at the same times. %v and %03d are left for
    // ffmpeg, which puts in the variant's name and the segment number.
    const QStringList hls
        = {QStringLiteral("-y"),
           QStringLiteral("-loglevel"),
           QStringLiteral("error"),
           QStringLiteral("-f"),
           QStringLiteral("lavfi"),
           QStringLiteral("-i"),
           QStringLiteral("testsrc2=size=854x480:rate=25:duration=") + duration,
           QStringLiteral("-f"),
           QStringLiteral("lavfi"),
           QStringLiteral("-i"),
           QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + duration,
           QStringLiteral("-filter_complex"),
           QStringLiteral("[0:v]split=3[a][b][c];[a]scale=426:240%1[v0];[b]scale=640:360%2[v1];"
                          "[c]null%3[v2]")
               .arg(named(QStringLiteral("240p"), 24), named(QStringLiteral("360p"), 32),
                    named(QStringLiteral("480p"), 40)),
           QStringLiteral("-map"),
           QStringLiteral("[v0]"),
           QStringLiteral("-map"),
           QStringLiteral("[v1]"),
           QStringLiteral("-map"),
           QStringLiteral("[v2]"),
           QStringLiteral("-map"),
           QStringLiteral("1:a"),
           QStringLiteral("-map"),
           QStringLiteral("1:a"),
           QStringLiteral("-map"),
           QStringLiteral("1:a"),
           QStringLiteral("-c:v"),
           QStringLiteral("libx264"),
           QStringLiteral("-preset"),
           QStringLiteral("veryfast"),
           QStringLiteral("-pix_fmt"),
           QStringLiteral("yuv420p"),
           QStringLiteral("-g"),
           QStringLiteral("50"),
           QStringLiteral("-keyint_min"),
           QStringLiteral("50"),
           QStringLiteral("-sc_threshold"),
           QStringLiteral("0"),
           QStringLiteral("-b:v:0"),
           QStringLiteral("400k"),
           QStringLiteral("-b:v:1"),
           QStringLiteral("800k"),
           QStringLiteral("-b:v:2"),
           QStringLiteral("1400k"),
           QStringLiteral("-c:a"),
           QStringLiteral("aac"),
           QStringLiteral("-b:a"),
           QStringLiteral("96k"),
           QStringLiteral("-ac"),
           QStringLiteral("2"),
           QStringLiteral("-f"),
           QStringLiteral("hls"),
           QStringLiteral("-hls_time"),
           QStringLiteral("2"),
           QStringLiteral("-hls_playlist_type"),
           QStringLiteral("vod"),
           QStringLiteral("-hls_segment_filename"),
           film + QStringLiteral("/%v/seg_%03d.ts"),
           QStringLiteral("-master_pl_name"),
           QStringLiteral("film.m3u8"),
           QStringLiteral("-var_stream_map"),
           QStringLiteral("v:0,a:0,name:240p v:1,a:1,name:360p v:2,a:2,name:480p"),
           film + QStringLiteral("/%v/index.m3u8")};
    const QStringList trailer
        = {QStringLiteral("-y"),
           QStringLiteral("-loglevel"),
           QStringLiteral("error"),
           QStringLiteral("-f"),
           QStringLiteral("lavfi"),
           QStringLiteral("-i"),
           QStringLiteral("testsrc=size=640x360:rate=25:duration=") + duration,
           QStringLiteral("-c:v"),
           QStringLiteral("libx264"),
           QStringLiteral("-preset"),
           QStringLiteral("veryfast"),
           QStringLiteral("-pix_fmt"),
           QStringLiteral("yuv420p"),
           trailers + QStringLiteral("/trailer.mp4")};
    for (const QStringList &arguments : {hls, trailer}) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        // waitForFinished() is also false when ffmpeg could not be started, so a missing program
        // ends here too. Each run gets 120 seconds, and the first failure returns with the files
        // made so far left in place.
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
            || ffmpeg.exitCode() != 0)
            return QStringLiteral("ffmpeg failed: ")
                + QString::fromUtf8(ffmpeg.readAllStandardError());
    }
    return {};
}

} // namespace TestSupport
