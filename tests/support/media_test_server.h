#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace TestSupport {

// A small HTTP/1.1 media store on a free loopback port: files held in memory, kept-alive
// connections, and the faults a download has to survive (a connection dropped in the middle of a
// body). It records every request so tests can tell what was fetched again.
class MediaTestServer : public QObject
{
public:
    explicit MediaTestServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 and a free port.
    bool listen();
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] QString url(const QString &path) const;

    void setFile(const QString &path, const QByteArray &body);
    // Every file under `dir`, served under `prefix` + its relative path.
    void serveDirectory(const QString &prefix, const QString &dir);
    // The next answer for `path` announces the whole length, sends `bytes` bytes of the body and
    // closes the connection.
    void dropOnce(const QString &path, qint64 bytes);
    // The same, but the connection stays open and silent: the transfer never ends by itself.
    void stallOnce(const QString &path, qint64 bytes);
    // The next answer for `path` says nothing of its length: the whole body, then the connection
    // closes.
    void unannouncedOnce(const QString &path);
    // Every answer starts that long after its request (a distant link's round trip).
    void setDelay(int milliseconds) { m_delayMs = milliseconds; }

    // Paths asked for, in order.
    [[nodiscard]] QStringList requests() const;
    [[nodiscard]] int connectionCount() const;
    void clearLog();

private:
    void accept();
    void serve(QTcpSocket *socket);
    // Answers one request; false when the connection ends with it.
    bool answer(QTcpSocket *socket, const QString &path, bool close);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    struct Fault
    {
        qint64 bytes = 0;
        bool close = true;
        bool announced = true;
    };
    QHash<QString, Fault> m_faults;
    mutable QMutex m_logMutex;
    QStringList m_requests;
    int m_connections = 0;
    int m_delayMs = 0;
};

} // namespace TestSupport
