#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

namespace TestSupport {

// A stand-in for the web service: answers each endpoint (the first path segment after the API
// base) with the text given for it, records every request, and can keep an endpoint's answers
// back until released, to look at a screen while its request is under way.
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

    RecordingServer();

    // http://127.0.0.1:<port>/api/php/Api.php/
    [[nodiscard]] QUrl apiBaseUrl() const { return m_base; }

    // What the endpoint answers from now on (status 200 unless given). Endpoints without an
    // answer get a 404 page without JSON.
    void answer(const QString &endpoint, const QByteArray &body, int status = 200);
    // Keeps the endpoint's answers back until release().
    void hold(const QString &endpoint);
    void release();
    [[nodiscard]] qsizetype heldCount() const { return static_cast<qsizetype>(m_held.size()); }

    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    [[nodiscard]] QList<Request> requestsTo(const QString &endpoint) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer
    {
        QByteArray body = "Not Found";
        int status = 404;
    };
    struct Held
    {
        QHttpServerResponder responder;
        Answer answer;
    };

    static void send(QHttpServerResponder &responder, const Answer &answer);

    QUrl m_base;
    QHash<QString, Answer> m_answers;
    QString m_heldEndpoint;
    std::vector<Held> m_held;
    QList<Request> m_requests;
};

// An API address where nothing listens: every request fails in transport.
[[nodiscard]] QUrl unreachableApiBaseUrl();

} // namespace TestSupport
