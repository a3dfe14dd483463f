#include "recording_server.h"

#include <QHttpServerRequest>
#include <QTcpServer>

namespace TestSupport {

namespace {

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
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RecordingServer::Request::field(const QString &name) const
{
    return QUrlQuery(QString::fromUtf8(body)).queryItemValue(name, QUrl::FullyDecoded);
}

RecordingServer::RecordingServer()
{
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    if (port == 0)
        qFatal("the test server could not listen");
    m_base = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(apiPath));
}

void RecordingServer::answer(const QString &endpoint, const QByteArray &body, int status)
{
    m_answers.insert(endpoint, Answer{body, status});
}

void RecordingServer::hold(const QString &endpoint)
{
    m_heldEndpoint = endpoint;
}

void RecordingServer::release()
{
    m_heldEndpoint.clear();
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    for (Held &entry : held)
        send(entry.responder, entry.answer);
}

QList<RecordingServer::Request> RecordingServer::requestsTo(const QString &endpoint) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.endpoint == endpoint)
            found.append(request);
    }
    return found;
}

bool RecordingServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request recorded;
    recorded.method = methodName(request.method());
    const QString path = request.url().path();
    recorded.path = path.startsWith(apiPath) ? path.mid(apiPath.size()) : path;
    recorded.endpoint = recorded.path.section(QLatin1Char('/'), 0, 0);
    recorded.query = QUrlQuery(request.url());
    recorded.body = request.body();
    recorded.headers = request.headers();
    m_requests.append(recorded);

    const Answer answer = m_answers.value(recorded.endpoint);
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!m_heldEndpoint.isEmpty() && recorded.endpoint == m_heldEndpoint)
        m_held.push_back(Held{std::move(responder), answer});
    else
        send(responder, answer);
    return true;
}

void RecordingServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}

void RecordingServer::send(QHttpServerResponder &responder, const Answer &answer)
{
    responder.write(answer.body, "text/html; charset=utf-8",
                    static_cast<QHttpServerResponder::StatusCode>(answer.status));
}

QUrl unreachableApiBaseUrl()
{
    // A port that was free a moment ago and where nothing listens now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(apiPath));
}

} // namespace TestSupport
