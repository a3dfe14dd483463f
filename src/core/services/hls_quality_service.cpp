#include "hls_quality_service.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

const QString variantTag = QStringLiteral("#EXT-X-STREAM-INF");

int heightOf(const QString &tagLine)
{
    static const QRegularExpression resolution(QStringLiteral("RESOLUTION=\\d+x(\\d+)"));
    const QRegularExpressionMatch match = resolution.match(tagLine);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int height = match.captured(1).toInt(&ok);
    return ok ? height : 0;
}

} // namespace

HlsQuality::HlsQuality(QString label, QString url, int height)
    : m_label(std::move(label))
    , m_url(std::move(url))
    , m_height(height)
{ }

QList<HlsQuality> HlsQualityService::parseMasterPlaylist(const QString &text,
                                                         const QString &masterUrl)
{
    if (!text.contains(variantTag))
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    const QString base = masterUrl.left(masterUrl.lastIndexOf(QLatin1Char('/')) + 1);

    QList<HlsQuality> qualities;
    QSet<int> taken;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(variantTag))
            continue;
        const int height = heightOf(lines[i]);
        if (height < 1)
            continue;
        // The variant's address is the next line that is neither empty nor a tag, even when
        // another variant tag comes first.
        const auto address
            = std::find_if(lines.cbegin() + i + 1, lines.cend(), [](const QString &l) {
                  return !l.isEmpty() && !l.startsWith(QLatin1Char('#'));
              });
        if (address == lines.cend() || taken.contains(height))
            continue;
        taken.insert(height);
        const QString url
            = address->startsWith(QStringLiteral("http")) ? *address : base + *address;
        qualities.append(HlsQuality(QString::number(height) + QLatin1Char('p'), url, height));
    }
    std::sort(qualities.begin(), qualities.end(),
              [](const HlsQuality &a, const HlsQuality &b) { return a.height() > b.height(); });
    return qualities;
}

QNetworkAccessManager &HlsQualityService::client()
{
    if (!m_client)
        m_client = std::make_unique<QNetworkAccessManager>();
    return *m_client;
}

QCoro::Task<QList<HlsQuality>> HlsQualityService::fetchQualities(QString masterUrl)
{
    const QUrl url(masterUrl);
    // Only the media store's own web addresses are read, never a local or resource file.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        co_return {};
    std::unique_ptr<QNetworkReply> reply(client().get(QNetworkRequest(url)));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        co_return {};
    co_return parseMasterPlaylist(QString::fromUtf8(reply->readAll()), masterUrl);
}
