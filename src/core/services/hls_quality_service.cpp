/*
 * Turns an HLS master playlist into a list of variants to choose from. fetchQualities downloads
 * the text, cuts the master's address down to its folder and hands both to parseMasterPlaylist,
 * which pairs each variant tag with the address after it. Tags without a usable height, repeated
 * heights and refused addresses are dropped.
 */
#include "hls_quality_service.h"

#include "web_origin.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString variantTag = QStringLiteral("#EXT-X-STREAM-INF");

// The first match only; "RESOLUTION=1280x720" gives 720. A height that does not read is 0.
int heightOf(const QString &tagLine)
{
    static const QRegularExpression resolution(QStringLiteral(R"(RESOLUTION=\d+x(\d+))"));
    const QRegularExpressionMatch match = resolution.match(tagLine);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// BANDWIDTH as an attribute of its own, not the tail of AVERAGE-BANDWIDTH.
qint64 bandwidthOf(const QString &tagLine)
{
    // The first attribute follows the tag's colon and later ones a comma, so
    // ":AVERAGE-BANDWIDTH=900,BANDWIDTH=1200" gives 1200.
    static const QRegularExpression bandwidth(QStringLiteral(R"([:,]BANDWIDTH=(\d+))"));
    const QRegularExpressionMatch match = bandwidth.match(tagLine);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool isAddressLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char('#'));
}

} // namespace

HlsQuality::HlsQuality(QString url, int height, qint64 bandwidth)
    : m_label(QString::number(height) + QLatin1Char('p'))
    , m_url(std::move(url))
    , m_height(height)
    , m_bandwidth(bandwidth)
{ }

bool HlsQualityService::isAllowedVariant(const QUrl &variant, const QUrl &master)
{
    // A master fetched over https never sends the player to plain http.
    return WebOrigin::isWebAddress(variant)
        && !(master.scheme() == QLatin1String("https")
             && variant.scheme() == QLatin1String("http"));
}

QString HlsQualityService::baseAddress(const QString &url)
{
    // "films/12/master.m3u8" gives "films/12/"; the slash is kept so that a relative name can be
    // appended directly.
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.left(slash + 1);
}

QList<HlsQuality> HlsQualityService::parseMasterPlaylist(const QString &text, const QString &base)
{
    QList<HlsQuality> qualities;
    // A media playlist has no variant tag and gives an empty list, which download() takes as a
    // sign to read the stream address itself.
    if (!text.contains(variantTag))
        return qualities;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();

    QSet<int> heights;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(variantTag))
            continue;
        const int height = heightOf(lines[i]);
        if (height < 1)
            continue;
        // Blank lines and other tags between the variant tag and its address are stepped over.
        const auto address = std::find_if(lines.cbegin() + i + 1, lines.cend(), isAddressLine);
        if (address == lines.cend() || heights.contains(height))
            continue;
        heights.insert(height);
        const QString url = address->startsWith(QLatin1String("http")) ? *address : base + *address;
        // The folder still carries the master's scheme, the only part of it that isAllowedVariant
        // reads.
        if (!isAllowedVariant(QUrl(url), QUrl(base)))
            continue;
        qualities.append(HlsQuality(url, height, bandwidthOf(lines[i])));
    }
    // RentalDownloadService::download takes the last entry as the smallest picture, so this order
    // must hold.
    std::sort(qualities.begin(), qualities.end(),
              [](const HlsQuality &a, const HlsQuality &b) { return a.height() > b.height(); });
    return qualities;
}

QCoro::Task<QList<HlsQuality>> HlsQualityService::fetchQualities(QString masterUrl,
                                                                 std::stop_token stop)
{
    const Result<QString> text = co_await m_client.getText(QUrl(masterUrl), std::move(stop));
    if (!text.ok())
        co_return QList<HlsQuality> {};
    co_return parseMasterPlaylist(text.value(), baseAddress(masterUrl));
}
