/*
 * Answers GET requests from files kept in memory, and can spoil the answer of a path once.
 * accept() takes each connection, serve() cuts whole requests from its buffer, and answer() writes
 * the reply and says whether the connection may carry another. Connections therefore stay open
 * between requests unless the client asks to close or a fault intervenes. The request log and the
 * connection count are guarded by m_logMutex.
 */
#include "media_test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace TestSupport {

MediaTestServer::MediaTestServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &MediaTestServer::accept);
}

bool MediaTestServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString MediaTestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void MediaTestServer::setFile(const QString &path, const QByteArray &body)
{
    m_files.insert(path, body);
}

void MediaTestServer::serveDirectory(const QString &prefix, const QString &dir)
{
    // Files are read now, so later changes on disk are not served. With the prefix "/m/", a/b.ts
    // below the folder becomes "/m/a/b.ts"; the prefix needs its own final slash.
    const QDir root(dir);
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            setFile(prefix + root.relativeFilePath(file.fileName()), file.readAll());
    }
}

void MediaTestServer::dropOnce(const QString &path, qint64 bytes)
{
    m_faults.insert(path, Fault {bytes, true});
}

void MediaTestServer::stallOnce(const QString &path, qint64 bytes)
{
    m_faults.insert(path, Fault {bytes, false});
}

void MediaTestServer::unannouncedOnce(const QString &path)
{
    // Takes the length the file has now, so setFile() must come first for the body to be sent
    // whole.
    m_faults.insert(path, Fault {m_files.value(path).size(), true, false});
}

QStringList MediaTestServer::requests() const
{
    const QMutexLocker lock(&m_logMutex);
    return m_requests;
}

int MediaTestServer::connectionCount() const
{
    const QMutexLocker lock(&m_logMutex);
    return m_connections;
}

void MediaTestServer::clearLog()
{
    const QMutexLocker lock(&m_logMutex);
    m_requests.clear();
    m_connections = 0;
}

void MediaTestServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        {
            const QMutexLocker lock(&m_logMutex);
            ++m_connections;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void MediaTestServer::serve(QTcpSocket *socket)
{
    // Requests are GETs without a body; the socket's buffer keeps a request until it is whole.
    while (!socket->property("answering").toBool() && socket->canReadLine()) {
        // Peeking leaves an incomplete head in the socket. Once it is whole, exactly that head is
        // read, and a request sent right behind it stays for the next turn.
        QByteArray head = socket->peek(socket->bytesAvailable());
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        head = socket->read(end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
        const QString path = requestLine.size() >= 2
            ? QUrl::fromPercentEncoding(requestLine[1]).section(QLatin1Char('?'), 0, 0)
            : QString();
        const bool close = head.toLower().contains("connection: close");
        {
            const QMutexLocker lock(&m_logMutex);
            m_requests.append(path);
        }

        if (m_delayMs > 0) {
            // One request at a time on a delayed connection: the next is read once this one is
            // answered.
            socket->setProperty("answering", true);
            // With the socket as context, the timer's call is dropped if the socket is deleted
            // first. serve() is called again because requests already buffered raise no new
            // readyRead.
            QTimer::singleShot(m_delayMs, socket, [this, socket, path, close] {
                socket->setProperty("answering", false);
                if (answer(socket, path, close))
                    serve(socket);
            });
            return;
        }
        if (!answer(socket, path, close))
            return;
    }
}

bool MediaTestServer::answer(QTcpSocket *socket, const QString &path, bool close)
{
    const auto file = m_files.constFind(path);
    if (file == m_files.cend()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found");
    } else {
        const auto fault = m_faults.find(path);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n");
        // Without a length, the client can only take the closing of the connection as the end of
        // the body.
        if (fault == m_faults.end() || fault->announced)
            socket->write("Content-Length: " + QByteArray::number(file->size()) + "\r\n");
        else
            socket->write("Connection: close\r\n");
        socket->write("\r\n");
        if (fault != m_faults.end()) {
            // After dropOnce(path, 400) on a 1000-byte file, the header announces 1000 but 400 are
            // sent before closing. A stall keeps the socket open, and disconnect(this) stops later
            // requests on it from being read.
            socket->write(file->left(fault->bytes));
            if (fault->close)
                socket->disconnectFromHost();
            else
                socket->disconnect(this);
            // Erased on use, so the next request for the path gets the file whole.
            m_faults.erase(fault);
            return false;
        }
        socket->write(*file);
    }
    if (close) {
        socket->disconnectFromHost();
        return false;
    }
    return true;
}

} // namespace TestSupport
