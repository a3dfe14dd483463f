#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

class QHttpServer;

namespace TestSupport {

// An HTTP server on a free loopback port, on a thread of its own so that it answers while the
// test's thread waits or draws. It serves the files of one folder under "/media/" and answers
// every request under "/api/" with "{}", recording it.
class LoopbackServer
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QByteArray body;
    };

    explicit LoopbackServer(QString mediaDir = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] QString url(const QString &path) const;
    [[nodiscard]] QList<Request> apiRequests() const;

private:
    QString m_mediaDir;
    QThread m_thread;
    QObject *m_anchor = nullptr;
    QHttpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};

// Makes a film's HLS stream with three variants (240p, 360p, 480p, each showing its name) under
// `dir`/movies/film/, its master playlist being "film.m3u8", and a trailer at
// `dir`/annonces/trailer.mp4. Empty on success, otherwise what went wrong.
QString makeHlsMedia(const QString &dir, int seconds);

} // namespace TestSupport
