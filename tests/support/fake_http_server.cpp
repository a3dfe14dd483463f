/*
 * Answers HTTP requests on a loopback port from a table of replies keyed by path. A connection's
 * bytes gather in onReadyRead() until the head is whole; the request is then logged, announced by
 * signal, and either parked in m_held or passed to respond(). The reply is looked up only when it
 * is sent, so it can be changed while a request is held. A connection carries one request, since
 * respond() ends it.
 */
#include "fake_http_server.h"

#include <algorithm>

namespace TestSupport {

FakeHttpServer::FakeHttpServer()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the fake HTTP server cannot listen: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl FakeHttpServer::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QUrl FakeHttpServer::apiBaseUrl() const
{
    return origin().resolved(QUrl(QStringLiteral("/api/php/Api.php/")));
}

QString FakeHttpServer::apiPath(const QString &endpoint)
{
    return QStringLiteral("/api/php/Api.php/") + endpoint;
}

void FakeHttpServer::setAnswer(const QString &path, Answer answer)
{
    m_answers.insert(path, std::move(answer));
}

void FakeHttpServer::setApiAnswer(const QString &endpoint, const QByteArray &json)
{
    setAnswer(apiPath(endpoint), Answer {json});
}

void FakeHttpServer::hold(const QString &path)
{
    m_held.insert(path, {});
}

void FakeHttpServer::release(const QString &path)
{
    // take() lifts the hold as well, so requests arriving from now on are answered at once. A
    // socket deleted in the meantime has left a null pointer in the list.
    const auto waiting = m_held.take(path);
    for (const QPointer<QTcpSocket> &socket : waiting) {
        if (socket)
            respond(socket, path);
    }
}

int FakeHttpServer::requestCount(const QString &path) const
{
    return static_cast<int>(std::count_if(m_requests.cbegin(), m_requests.cend(),
                                          [&path](const QUrl &url) { return url.path() == path; }));
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // The tests only send GETs: the request ends with its blank line.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    // A head can arrive in pieces, so what has come is kept on the socket for the next readyRead.
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QUrl url = origin().resolved(QUrl::fromEncoded(requestLine.value(1)));
    m_requests.append(url);
    // Emitted before the lookups below, so a directly connected slot can still set or hold the
    // answer to this request.
    Q_EMIT requestReceived(url);
    // For "GET /a?b=1 HTTP/1.1" the log keeps the query, but holds and answers match on "/a"
    // alone.
    const QString path = url.path();
    if (m_held.contains(path))
        m_held[path].append(socket);
    else
        respond(socket, path);
}

void FakeHttpServer::respond(QTcpSocket *socket, const QString &path)
{
    const auto found = m_answers.constFind(path);
    const Answer answer = found != m_answers.constEnd()
        ? *found
        : Answer {"Not found", "text/plain; charset=utf-8", 404};
    if (answer.drop) {
        socket->abort();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
    reply += "Content-Type: " + answer.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += answer.body;
    socket->write(reply);
    // Closes only after the written bytes have gone out, unlike abort() above.
    socket->disconnectFromHost();
}

} // namespace TestSupport
