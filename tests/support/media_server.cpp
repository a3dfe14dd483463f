/*
 * Serves one folder over HTTP from a separate thread, and fills such a folder by running ffmpeg.
 * Construction and destruction both hand work to the server's thread through m_anchor and block
 * until it is done, so m_port is fixed before the constructor returns and needs no lock. Requests
 * look at the disk when they come, so files may be made before or after the server starts.
 * makeHlsMedia() puts together three command lines first, then runs them in turn.
 */
#include "media_server.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace TestSupport {

namespace {

// Only plain names below the media folder are served.
QString mediaFile(const QString &root, const QString &relative)
{
    // Nested files get through: "movies/film/film.m3u8" has three plain segments, while
    // "movies//x" or "movies/../x" gives an empty string, answered with 404.
    const QStringList segments = relative.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return {};
    }
    return QDir(root).filePath(relative);
}

// The fixed words of a command line; none holds a space.
QStringList words(const char *text)
{
    // A value that may hold a space, such as a path or the -var_stream_map list, has to be added
    // as its own list item instead.
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

} // namespace

MediaServer::MediaServer(QString mediaDir)
    : m_mediaDir(std::move(mediaDir))
{
    m_thread.start();
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
            // Made inside the lambda so that the server and its event handling belong to m_thread.
            m_server = new QHttpServer;
            m_server->route(QStringLiteral("/media/<arg>"), [this](const QUrl &rest) {
                const QString file = mediaFile(m_mediaDir, rest.path());
                if (file.isEmpty() || !QFile::exists(file))
                    return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
                return QHttpServerResponse::fromFile(file);
            });
            m_port = m_server->listen(QHostAddress::LocalHost, 0);
        },
        Qt::BlockingQueuedConnection);
    if (m_port == 0)
        qFatal("the media server could not listen");
}

MediaServer::~MediaServer()
{
    // A QObject has to be deleted on its own thread while that thread is running, hence this
    // blocking call before quit().
    QMetaObject::invokeMethod(
        m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_anchor->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

QString MediaServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

QString makeHlsMedia(const QString &dir, int seconds)
{
    const QString film = QDir(dir).filePath(QStringLiteral("movies/film"));
    const QString trailers = QDir(dir).filePath(QStringLiteral("annonces"));
    if (!QDir().mkpath(film) || !QDir().mkpath(trailers))
        return QStringLiteral("cannot make the media folders");
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // arg(font) fills %1 and leaves %2 and %3 for named(): the 360p variant gets
    // text='360p':fontsize=32. With no such font file the pictures carry no names.
    const QString label = QFile::exists(font)
        ? QStringLiteral(",drawtext=fontfile=%1:text='%2':fontsize=%3:"
                         "fontcolor=white:box=1:boxcolor=black:x=20:y=20")
              .arg(font)
        : QString();
    const auto named = [&](const QString &name, int size) {
        return label.isEmpty() ? QString() : label.arg(name).arg(size);
    };
    const QString duration = QString::number(seconds);
    // Ends in -i, so the next item appended must be the input.
    const QStringList start = words("-y -loglevel error -f lavfi -i");
    const QStringList x264 = words("-c:v libx264 -preset veryfast -pix_fmt yuv420p");
    // The key-frame distance of -g 50 is 2 seconds at 25 frames a second, the same as -hls_time,
    // so a segment can start on a key frame at each cut. The tone is mapped three times to give
    // each variant its own audio.
    const QStringList hls = start
        + QStringList {QStringLiteral("testsrc2=size=854x480:rate=25:duration=") + duration}
        + words("-f lavfi -i")
        + QStringList {QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + duration,
                       QStringLiteral("-filter_complex"),
                       QStringLiteral("[0:v]split=3[a][b][c];[a]scale=426:240%1[v0];"
                                      "[b]scale=640:360%2[v1];[c]null%3[v2]")
                           .arg(named(QStringLiteral("240p"), 24),
                                named(QStringLiteral("360p"), 32),
                                named(QStringLiteral("480p"), 40))}
        + words("-map [v0] -map [v1] -map [v2] -map 1:a -map 1:a -map 1:a") + x264
        + words("-g 50 -keyint_min 50 -sc_threshold 0 -b:v:0 400k -b:v:1 800k -b:v:2 1400k "
                "-c:a aac -b:a 96k -ac 2 -f hls -hls_time 2 -hls_playlist_type vod "
                "-hls_segment_filename")
        + QStringList {film + QStringLiteral("/%v/seg_%03d.ts")}
        + words("-master_pl_name film.m3u8 -var_stream_map")
        + QStringList {QStringLiteral("v:0,a:0,name:240p v:1,a:1,name:360p v:2,a:2,name:480p"),
                       film + QStringLiteral("/%v/index.m3u8")};
    // A trailer of 12 s whatever the film's length: one of 40 s (its index after its pictures, on
    // this server that serves no ranges) showed no first frame within a minute.
    const QStringList trailer = start
        + QStringList {QStringLiteral("testsrc=size=640x360:rate=25:duration=")
                       + QString::number(std::min(seconds, 12))}
        + x264 + QStringList {trailers + QStringLiteral("/trailer.mp4")};
    // The same picture as other packagers write it: fMP4 segments after an init section, in 4:4:4.
    const QString fmp4 = QDir(dir).filePath(QStringLiteral("movies/fmp4"));
    // Does not reuse x264, whose yuv420p would contradict the 4:4:4 asked for here. The picture is
    // split in two: one copy is scaled to 426x240, the other passes through null at 640x360, with
    // no names drawn.
    const QStringList fragmented = start
        + QStringList {QStringLiteral("testsrc2=size=640x360:rate=25:duration=") + duration}
        + words("-f lavfi -i")
        + QStringList {QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + duration,
                       QStringLiteral("-filter_complex"),
                       QStringLiteral("[0:v]split=2[a][b];[a]scale=426:240[v0];[b]null[v1]")}
        + words("-map [v0] -map [v1] -map 1:a -map 1:a -c:v libx264 -preset veryfast "
                "-pix_fmt yuv444p -g 50 -keyint_min 50 -sc_threshold 0 -b:v:0 300k -b:v:1 700k "
                "-c:a aac -b:a 96k -ac 2 -f hls -hls_time 2 -hls_playlist_type vod "
                "-hls_segment_type fmp4 -hls_segment_filename")
        + QStringList {fmp4 + QStringLiteral("/%v/seg_%03d.m4s")}
        + words("-master_pl_name fmp4.m3u8 -var_stream_map")
        + QStringList {QStringLiteral("v:0,a:0,name:240p v:1,a:1,name:360p"),
                       fmp4 + QStringLiteral("/%v/index.m3u8")};
    if (!QDir().mkpath(fmp4))
        return QStringLiteral("cannot make the media folders");
    // The runs follow one another, each allowed 480000 ms (8 minutes), so a call can block for
    // about 24 minutes. A failed start, a timeout, a crash or a non-zero exit code ends the loop;
    // -loglevel error keeps the returned text to ffmpeg's errors.
    for (const QStringList &arguments : {hls, trailer, fragmented}) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        if (!ffmpeg.waitForFinished(480000) || ffmpeg.exitStatus() != QProcess::NormalExit
            || ffmpeg.exitCode() != 0)
            return QStringLiteral("ffmpeg failed: ")
                + QString::fromUtf8(ffmpeg.readAllStandardError());
    }
    return {};
}

} // namespace TestSupport
