#include "api_client.h"

#include "api_constants.h"
#include "prefs_service.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// HTTP error statuses are answers like any other: a reply that carries a status was answered,
// whatever Qt's error code for that status (400 maps to a "protocol" error, outside the content
// and server ranges). A reply fails only when the connection did (refused, time-out, dropped
// mid-answer) or no status ever came.
bool isTransportFailure(const QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::NoError)
        return false;
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool connectionFailed = reply.error() < QNetworkReply::ContentAccessDenied;
    return !answered || connectionFailed;
}

// The delay of a "Retry-After" header in seconds (its date form is not used by the service).
std::optional<std::chrono::seconds> retryAfter(const QNetworkReply &reply)
{
    bool ok = false;
    const qint64 seconds = reply.rawHeader("Retry-After").trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

ApiClient::ApiClient(PrefsService &prefs, QUrl baseUrl)
    : m_prefs(prefs)
    , m_baseUrl(std::move(baseUrl))
{ }

ApiClient::~ApiClient()
{
    abortRequests();
}

void ApiClient::abortRequests()
{
    // A reply is deleted later by its coroutine (see sendForBody), so none of these goes away
    // while another is aborted.
    const auto replies = m_client.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QUrl ApiClient::defaultBaseUrl()
{
    return QUrl(ApiConstants::apiBaseUrl());
}

QByteArrayView ApiClient::cutJson(QByteArrayView text)
{
    // Both brackets are ASCII, so byte positions in UTF-8 are safe cut points.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '{' || text[i] == '[') {
            start = i;
            break;
        }
    }
    if (start < 0)
        return {};
    const char closing = text[start] == '{' ? '}' : ']';
    const qsizetype end = text.lastIndexOf(closing);
    if (end < start)
        return {};
    return text.sliced(start, end - start + 1);
}

bool ApiClient::holdsJson(QByteArrayView text)
{
    const QByteArrayView json = cutJson(text);
    if (json.isEmpty())
        return false;
    QJsonParseError error {};
    QJsonDocument::fromJson(json.toByteArray(), &error);
    return error.error == QJsonParseError::NoError;
}

QString ApiClient::tooManyAttempts(std::chrono::seconds wait)
{
    const auto minutes = std::max<qint64>(1, (wait.count() + 59) / 60);
    return QStringLiteral("Trop de tentatives, réessayez dans %1 min.").arg(minutes);
}

QJsonValue ApiClient::extractJson(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArrayView json = cutJson(utf8);
    if (json.isEmpty())
        return QJsonValue::Null;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue::Null;
    if (document.isObject())
        return document.object();
    return document.array();
}

QByteArray ApiClient::encodeForm(const FormFields &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QUrl ApiClient::getUrl(const QString &endpoint, const FormFields &query) const
{
    QUrl url = m_baseUrl.resolved(QUrl(endpoint));
    if (!query.empty())
        url.setQuery(QString::fromLatin1(encodeForm(query)), QUrl::StrictMode);
    return url;
}

QCoro::Task<Result<QJsonValue>> ApiClient::get(const QString &endpoint, const FormFields &query)
{
    co_return co_await send("GET", getUrl(endpoint, query), {});
}

QCoro::Task<Result<QByteArray>> ApiClient::getJsonText(const QString &endpoint,
                                                       const FormFields &query)
{
    const auto body = co_await sendForBody("GET", getUrl(endpoint, query), {});
    if (!body.ok())
        co_return body.failure();
    const QByteArrayView json = cutJson(body.value());
    if (json.isEmpty())
        co_return QByteArray();
    // An answer that is all JSON is handed over as it is (mid of the whole shares it): the
    // statistics answers run to tens of megabytes.
    co_return body.value().mid(json.data() - body.value().constData(), json.size());
}

QCoro::Task<Result<QJsonValue>> ApiClient::postForm(const QString &endpoint,
                                                    const FormFields &fields)
{
    co_return co_await send("POST", m_baseUrl.resolved(QUrl(endpoint)), encodeForm(fields));
}

QCoro::Task<Result<QJsonValue>> ApiClient::deleteResource(const QString &path)
{
    co_return co_await send("DELETE", m_baseUrl.resolved(QUrl(path)), {});
}

QCoro::Task<Result<QJsonValue>> ApiClient::send(QByteArray verb, const QUrl &url, QByteArray body)
{
    auto answer = co_await sendForBody(std::move(verb), url, std::move(body));
    if (!answer.ok())
        co_return answer.failure();
    co_return extractJson(QString::fromUtf8(answer.value()));
}

QCoro::Task<Result<QByteArray>> ApiClient::sendForBody(QByteArray verb, QUrl url, QByteArray body)
{
    auto answer = co_await exchange(std::move(verb), std::move(url), std::move(body));
    if (!answer.ok())
        co_return answer.failure();
    co_return std::move(answer).value().body;
}

QCoro::Task<Result<ApiClient::Answer>> ApiClient::postFormWithStatus(const QString &endpoint,
                                                                     const FormFields &fields)
{
    co_return co_await exchange("POST", m_baseUrl.resolved(QUrl(endpoint)), encodeForm(fields));
}

QCoro::Task<Result<ApiClient::Answer>> ApiClient::exchange(QByteArray verb, QUrl url,
                                                           QByteArray body)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // The token goes to the service's own origin only: no redirect to another host, none from
    // https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!body.isEmpty() || verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    const auto token = co_await m_prefs.getToken();
    if (!token.ok())
        co_return token.failure();
    if (token.value())
        request.setRawHeader("Authorization", "Bearer " + token.value()->toUtf8());

    // Deleted later, not at once: an aborted reply still works on itself after its finished
    // signal has resumed this coroutine.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        verb == "GET" ? m_client.get(request) : m_client.sendCustomRequest(request, verb, body));
    const TransferGuard guard(reply.get(), m_limits);
    co_await reply.get();
    if (guard.failure())
        co_return *guard.failure();
    if (isTransportFailure(*reply))
        co_return Failure {reply->errorString()};
    QByteArray answer = reply->readAll();
    // A server error that holds no JSON (a proxy's HTML page, a PHP fatal error, whose inline
    // style has braces too) is the service failing, not an empty answer. With JSON, the answer is
    // read whatever its status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 500 && !holdsJson(answer))
        co_return Failure {serviceUnavailable()};
    // The service holds back a user name or an address that guessed too often; it says for how
    // long in seconds.
    if (const auto wait = retryAfter(*reply); status == 429 && wait)
        co_return Failure {tooManyAttempts(*wait)};
    co_return Answer {status, std::move(answer)};
}
