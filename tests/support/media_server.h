#pragma once

#include <QString>
#include <QThread>

class QHttpServer;

namespace TestSupport {

// Stands for the media stores: serves the files of one folder under "/media/" on a free
// loopback port, from a thread of its own so that it answers while the test's thread waits or
// draws (a player fetches its segments while the window renders).
class MediaServer
{
public:
    explicit MediaServer(QString mediaDir);
    ~MediaServer();
    MediaServer(const MediaServer &) = delete;
    MediaServer &operator=(const MediaServer &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] QString url(const QString &path) const;

private:
    QString m_mediaDir;
    QThread m_thread;
    QObject *m_anchor = nullptr;
    QHttpServer *m_server = nullptr;
    quint16 m_port = 0;
};

// Makes a film's HLS stream with three variants (240p, 360p, 480p, each showing its name) under
// `dir`/movies/film/, its master playlist being "film.m3u8"; the same film as fMP4 segments in
// 4:4:4 (two variants, with init sections) under `dir`/movies/fmp4/, master "fmp4.m3u8"; and a
// trailer at `dir`/annonces/trailer.mp4. Empty on success, otherwise what went wrong.
QString makeHlsMedia(const QString &dir, int seconds);

} // namespace TestSupport
