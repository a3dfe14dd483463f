#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

namespace TestSupport {

// A stand-in for the web service and the picture store: answers each endpoint (the first path
// segment after the API base, or after the root for other pages) or each whole path below them
// with what is set for it, records every request, can drop an answer (the connection closes
// without one) and can keep answers back until released, to look at a screen while its request is
// under way. Everything that is set is looked up by the request's whole path first, then by its
// endpoint.
class RecordingServer : public QAbstractHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QString endpoint;
        QString path; // below the API base: "deleteAccount/42"
        QUrlQuery query;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        // The value of a header, or a null array when the request has none.
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
        // One field of the form body, decoded.
        [[nodiscard]] QString field(const QString &name) const;
    };

    struct Answer
    {
        QByteArray body = "Not Found";
        int status = 404;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers {};
        // Close the connection without answering.
        bool drop = false;
    };

    // Listens on the port given, or on a free one; over TLS when a local certificate is given.
    explicit RecordingServer(quint16 port = 0, const QSslConfiguration &tls = {});
    // Answers on a server that already listens (see RefusingPort::listen), and takes it over.
    explicit RecordingServer(QTcpServer *listening);

    // http(s)://127.0.0.1:<port>/api/php/Api.php/
    [[nodiscard]] QUrl apiBaseUrl() const { return m_base; }
    // http(s)://127.0.0.1:<port>/<path>
    [[nodiscard]] QUrl pageUrl(const QString &path) const;

    // What an endpoint or path answers from now on (status 200 unless given). Those without an
    // answer get a 404 page without JSON.
    void answer(const QString &what, const QByteArray &body, int status = 200);
    void answer(const QString &what, Answer answer);
    // Its requests lose their connection without an answer, until answered again.
    void drop(const QString &what);
    // Keeps the answers of an endpoint or path back until it is released; a held request gets
    // the answer set when it is released.
    void hold(const QString &what);
    void release(const QString &what);
    // Releases everything held.
    void release();
    [[nodiscard]] qsizetype heldCount() const { return static_cast<qsizetype>(m_held.size()); }

    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    // The requests of an endpoint or path.
    [[nodiscard]] QList<Request> requestsTo(const QString &what) const;
    [[nodiscard]] qsizetype requestCount(const QString &what) const
    {
        return requestsTo(what).size();
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Held
    {
        QHttpServerResponder responder;
        QString path;
        QString endpoint;
        QString heldAs;
    };

    [[nodiscard]] Answer answerFor(const QString &path, const QString &endpoint) const;
    static void send(QHttpServerResponder &responder, const Answer &answer);

    QUrl m_base;
    QHash<QString, Answer> m_answers;
    QStringList m_holding;
    std::vector<Held> m_held;
    QList<Request> m_requests;
};

// A loopback port bound for as long as the object lives but not listened on: connections are
// refused at once, and no other program (another test, a service on the machine) can take the
// port meanwhile. listen() opens it to connections, for a service that comes back.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>/api/php/Api.php/
    [[nodiscard]] QUrl apiBaseUrl() const;
    // The port now accepts connections, through the server returned (the caller's to delete).
    [[nodiscard]] QTcpServer *listen();

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// An API address where nothing listens, for the life of the process: every request fails in
// transport at once.
[[nodiscard]] QUrl unreachableApiBaseUrl();

} // namespace TestSupport
