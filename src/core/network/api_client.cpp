#include "api_client.h"

#include "api_constants.h"
#include "prefs_service.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// HTTP error statuses are answers like any other; only a reply that never completed is a failure.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    const bool httpStatus = (error >= QNetworkReply::ContentAccessDenied
                             && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError);
    return !httpStatus;
}

} // namespace

ApiClient::ApiClient(PrefsService &prefs, QUrl baseUrl)
    : m_prefs(prefs)
    , m_baseUrl(std::move(baseUrl))
{ }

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
    auto body = co_await sendForBody("GET", getUrl(endpoint, query), {});
    if (!body.ok())
        co_return body.failure();
    co_return cutJson(body.value()).toByteArray();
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
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!body.isEmpty() || verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    const auto token = co_await m_prefs.getToken();
    if (!token.ok())
        co_return token.failure();
    if (token.value())
        request.setRawHeader("Authorization", "Bearer " + token.value()->toUtf8());

    std::unique_ptr<QNetworkReply> reply(
        verb == "GET" ? m_client.get(request) : m_client.sendCustomRequest(request, verb, body));
    co_await reply.get();
    if (isTransportFailure(reply->error()))
        co_return Failure {reply->errorString()};
    co_return reply->readAll();
}
