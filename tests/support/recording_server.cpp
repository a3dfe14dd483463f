/*
 * Answers HTTP requests on loopback from a table of prepared answers. Each request is logged
 * first, then either parked with its responder in m_held or answered at once; a release sends
 * parked ones through the same lookup and send steps. Names match a request by its whole path or
 * by its first segment. RefusingPort keeps a bound socket whose port can later be opened and
 * handed to a RecordingServer.
 */
#include "recording_server.h"

#include <QHttpServerRequest>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace TestSupport {

namespace {

// The closing slash matters: cutting this prefix off a request path leaves no leading slash.
const QString apiPath = QStringLiteral("/api/php/Api.php/");

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    default:
        return "OTHER";
    }
}

} // namespace

QByteArray RecordingServer::Request::header(const QByteArray &name) const
{
    // HTTP header names ignore case; with a repeated header the first one wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RecordingServer::Request::field(const QString &name) const
{
    // The body is read like a URL query: "name=a%20b" gives "a b", and an absent field gives an
    // empty string.
    return QUrlQuery(QString::fromUtf8(body)).queryItemValue(name, QUrl::FullyDecoded);
}

RecordingServer::RecordingServer(QTcpServer *listening)
{
    // The server must already be listening, because its port goes into m_base below.
    listening->setParent(this);
    bind(listening);
    m_base
        = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(listening->serverPort()).arg(apiPath));
}

RecordingServer::RecordingServer(quint16 port, const QSslConfiguration &tls)
{
    // The server decides between plain and TLS sockets when it starts listening.
    const bool secure = !tls.localCertificate().isNull();
    if (secure)
        sslSetup(tls);
    // Port 0 lets the system choose, so m_base is built from the port returned, not the argument.
    const quint16 listening = listen(QHostAddress::LocalHost, port);
    if (listening == 0)
        qFatal("the test server could not listen");
    m_base = QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                      .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                      .arg(listening)
                      .arg(apiPath));
}

QUrl RecordingServer::pageUrl(const QString &path) const
{
    // The leading slash replaces the whole API path, so "a/b.jpg" lands at the root. Pass `path`
    // without one: two slashes would turn its first segment into a host name.
    return m_base.resolved(QUrl(QLatin1Char('/') + path));
}

void RecordingServer::answer(const QString &what, const QByteArray &body, int status)
{
    answer(what, Answer {.body = body, .status = status});
}

void RecordingServer::answer(const QString &what, Answer answer)
{
    m_answers.insert(what, std::move(answer));
}

void RecordingServer::drop(const QString &what)
{
    answer(what, Answer {.drop = true});
}

void RecordingServer::hold(const QString &what)
{
    if (!m_holding.contains(what))
        m_holding.append(what);
}

void RecordingServer::release(const QString &what)
{
    // The name goes first, so later requests under it are answered at once. Parked requests match
    // by the name that held them: after hold("films"), a request for "films/7" is freed by
    // release("films"), not by release("films/7").
    m_holding.removeAll(what);
    // Responders move but cannot be assigned: sort them into two new lists.
    std::vector<Held> released;
    std::vector<Held> kept;
    for (Held &entry : m_held)
        (entry.heldAs == what ? released : kept).push_back(std::move(entry));
    m_held = std::move(kept);
    for (Held &entry : released)
        send(entry.responder, answerFor(entry.path, entry.endpoint));
}

void RecordingServer::release()
{
    while (!m_held.empty())
        release(m_held.front().heldAs);
    // Names that no request has met yet are still listed here.
    m_holding.clear();
}

QList<RecordingServer::Request> RecordingServer::requestsTo(const QString &what) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == what || request.endpoint == what)
            found.append(request);
    }
    return found;
}

RecordingServer::Answer RecordingServer::answerFor(const QString &path,
                                                   const QString &endpoint) const
{
    const auto byPath = m_answers.constFind(path);
    // With neither a path nor an endpoint entry, value() gives a default Answer, the 404 page.
    return byPath != m_answers.constEnd() ? *byPath : m_answers.value(endpoint);
}

bool RecordingServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request recorded;
    recorded.method = methodName(request.method());
    const QString path = request.url().path();
    // "/api/php/Api.php/deleteAccount/42" becomes path "deleteAccount/42" with endpoint
    // "deleteAccount"; "/terms/en.html" becomes "terms/en.html" with endpoint "terms".
    recorded.path = path.startsWith(apiPath) ? path.mid(apiPath.size()) : path.mid(1);
    recorded.endpoint = recorded.path.section(QLatin1Char('/'), 0, 0);
    recorded.query = QUrlQuery(request.url());
    recorded.body = request.body();
    recorded.headers = request.headers();
    // Logged before the outcome is chosen, so held and dropped requests count too.
    m_requests.append(recorded);

    QHttpServerResponder responder = makeResponder(request, socket);
    for (const QString &held : std::as_const(m_holding)) {
        if (held == recorded.path || held == recorded.endpoint) {
            // The responder moves into the entry, so this request must not be answered below.
            m_held.push_back(Held {std::move(responder), recorded.path, recorded.endpoint, held});
            return true;
        }
    }
    send(responder, answerFor(recorded.path, recorded.endpoint));
    return true;
}

// Nothing to do: handleRequest returns true for every request.
void RecordingServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{ }

void RecordingServer::send(QHttpServerResponder &responder, const Answer &answer)
{
    if (answer.drop) {
        // Aborting closes the connection before even a status line is written.
        if (QTcpSocket *socket = responder.socket())
            socket->abort();
        return;
    }
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    // The length tells the client where the body ends while the connection stays open.
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeBody(answer.body);
}

RefusingPort::RefusingPort()
{
    // Close-on-exec keeps child processes from inheriting the socket and holding the port.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, so bind picks a free one and getsockname reads it back.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("no loopback port could be reserved");
    m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QUrl RefusingPort::apiBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(apiPath));
}

QTcpServer *RefusingPort::listen()
{
    auto *server = new QTcpServer;
    // The socket must be listening before QTcpServer adopts it. The exchange leaves -1 behind, so
    // the destructor won't close a descriptor the server now owns, and a second call ends in
    // qFatal.
    if (m_socket < 0 || ::listen(m_socket, SOMAXCONN) != 0
        || !server->setSocketDescriptor(std::exchange(m_socket, -1)))
        qFatal("the reserved port could not take connections");
    return server;
}

QUrl unreachableApiBaseUrl()
{
    // Being static, it keeps one port reserved across calls.
    static const RefusingPort port;
    return port.apiBaseUrl();
}

} // namespace TestSupport
