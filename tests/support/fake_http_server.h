#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace TestSupport {

// An HTTP server on a free loopback port whose answers a test sets path by path, and can hold
// back (to see a screen while it loads) or drop (a transport failure). Paths without an answer
// get a 404 with a plain text body.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        int status = 200;
        // Close the connection without answering.
        bool drop = false;

        [[nodiscard]] static Answer dropped()
        {
            Answer answer;
            answer.drop = true;
            return answer;
        }
    };

    FakeHttpServer();

    [[nodiscard]] QUrl origin() const;
    // Where the client finds the API: origin + "/api/php/Api.php/".
    [[nodiscard]] QUrl apiBaseUrl() const;
    [[nodiscard]] static QString apiPath(const QString &endpoint);

    void setAnswer(const QString &path, Answer answer);
    // A 200 JSON answer of the API endpoint.
    void setApiAnswer(const QString &endpoint, const QByteArray &json);

    // Requests of that path wait until release(), which answers them with the answer set then.
    void hold(const QString &path);
    void release(const QString &path);

    [[nodiscard]] int requestCount(const QString &path) const;
    // Every request received, in order (path and query).
    [[nodiscard]] const QList<QUrl> &requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived(const QUrl &url);

private:
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QString &path);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, QList<QPointer<QTcpSocket>>> m_held;
    QList<QUrl> m_requests;
};

} // namespace TestSupport
