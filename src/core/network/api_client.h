#pragma once

#include "result.h"
#include "transfer_limits.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>
#include <vector>

class PrefsService;

// Fields of a form body or a query, in the order they are sent.
using FormFields = std::vector<std::pair<QString, QString>>;

// The one configured client of the service API. Every request of the service classes goes
// through here: the bearer token is added when a session is stored, redirects are followed within
// the service's origin only, every HTTP status is accepted, and the JSON part is cut out of the
// answer text. A transport failure (no connection, time-out, an interrupted answer) comes back as
// a Failure carrying the client's description; a server error (500 or more) without any JSON as
// a Failure saying the service is unavailable; an answer 429 with its "Retry-After" as a Failure
// saying in how many minutes to try again.
class ApiClient
{
public:
    explicit ApiClient(PrefsService &prefs, QUrl baseUrl = defaultBaseUrl());
    // Ends the requests still in flight (see abortRequests).
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    [[nodiscard]] static QUrl defaultBaseUrl();
    // What a server error without JSON tells the user.
    [[nodiscard]] static QString serviceUnavailable()
    {
        return QStringLiteral("Service indisponible, réessayez plus tard.");
    }
    // What an answer 429 (too many attempts, to be tried again after `wait`) tells the user.
    [[nodiscard]] static QString tooManyAttempts(std::chrono::seconds wait);

    QCoro::Task<Result<QJsonValue>> get(const QString &endpoint, const FormFields &query = {});
    // The same GET, answered with the JSON text cut out of the answer (empty when it holds none),
    // for records read with JsonReader, which keeps numbers as the service wrote them.
    QCoro::Task<Result<QByteArray>> getJsonText(const QString &endpoint,
                                                const FormFields &query = {});
    QCoro::Task<Result<QJsonValue>> postForm(const QString &endpoint, const FormFields &fields);
    // An answer with its HTTP status, for the call whose meaning depends on it: a service that
    // does not know an endpoint answers 404.
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Result<Answer>> postFormWithStatus(const QString &endpoint,
                                                   const FormFields &fields);
    // DELETE of the endpoint followed by further path segments ("deleteAccount/7").
    QCoro::Task<Result<QJsonValue>> deleteResource(const QString &path);

    // The answer hook: the JSON value found between the first "{" or "[" and the last matching
    // closing character, or null.
    [[nodiscard]] static QJsonValue extractJson(const QString &text);
    // That JSON text itself, as a view into `text` (empty when there is none).
    [[nodiscard]] static QByteArrayView cutJson(QByteArrayView text);
    // Whether that cut-out text is JSON indeed (an HTML page's inline style has braces too).
    [[nodiscard]] static bool holdsJson(QByteArrayView text);

    // URL-encoded "name=value&..." in UTF-8, with every reserved character escaped.
    [[nodiscard]] static QByteArray encodeForm(const FormFields &fields);

    [[nodiscard]] QNetworkAccessManager &sharedClient() { return m_client; }

    // Every request still in flight ends now as a failure, so that the coroutines waiting on it
    // finish and free what they hold instead of waiting for an answer that will never come.
    void abortRequests();

    // How long a request may go without receiving a byte (30 s); tests shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The largest answer and the longest request in all (TransferLimits::api()); tests lower them.
    void setLimits(TransferLimits limits) { m_limits = limits; }

private:
    [[nodiscard]] QUrl getUrl(const QString &endpoint, const FormFields &query) const;
    QCoro::Task<Result<QJsonValue>> send(QByteArray verb, const QUrl &url, QByteArray body);
    // The answer's body as received.
    QCoro::Task<Result<QByteArray>> sendForBody(QByteArray verb, QUrl url, QByteArray body);
    // The one network path: the request with the token, the answer with its status, within the
    // limits; a server error without JSON is a failure.
    QCoro::Task<Result<Answer>> exchange(QByteArray verb, QUrl url, QByteArray body);

    PrefsService &m_prefs;
    QUrl m_baseUrl;
    QNetworkAccessManager m_client;
    std::chrono::milliseconds m_timeout = std::chrono::seconds(30);
    TransferLimits m_limits = TransferLimits::api();
};
