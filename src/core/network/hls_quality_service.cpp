/*
 * Turns the text of an HLS master playlist into a list of selectable qualities. A fetch hands the
 * downloaded text and the base of its address to the parser, which reads it in two passes: one
 * gathers the media tags, the next builds a quality from each usable variant tag and the address
 * line after it. The helpers read single attributes by pattern and keep no state, so parsing works
 * on any text without a network.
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
    // The colon matches when the attribute comes first after the tag name, the comma when it
    // follows another.
    static const QRegularExpression bandwidth(QStringLiteral(R"([:,]BANDWIDTH=(\d+))"));
    const QRegularExpressionMatch match = bandwidth.match(tagLine);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Expects a trimmed line: a lone carriage return would otherwise count as an address.
bool isAddressLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char('#'));
}

QString resolved(const QString &address, const QString &base)
{
    return address.startsWith(QLatin1String("http")) ? address : base + address;
}

// The renditions of the groups a variant's tag names: AUDIO="aac" picks the #EXT-X-MEDIA lines
// of TYPE=AUDIO and GROUP-ID="aac".
QList<HlsRendition> renditionsOf(const QString &variantTag, const QStringList &mediaTags,
                                 const QString &base)
{
    // The "re" delimiter is needed because the pattern itself holds a parenthesis followed by a
    // quote, which would end a plain raw string. An unquoted CLOSED-CAPTIONS=NONE does not match
    // and so names no group.
    static const QRegularExpression group(
        QStringLiteral(R"re([:,](AUDIO|VIDEO|SUBTITLES|CLOSED-CAPTIONS)="([^"]*)")re"));
    static const QRegularExpression type(QStringLiteral(R"([:,]TYPE=([A-Z-]+))"));
    static const QRegularExpression groupId(QStringLiteral(R"re([:,]GROUP-ID="([^"]*)")re"));
    static const QRegularExpression uri(QStringLiteral(R"re([:,]URI="([^"]*)")re"));
    // Type and id are kept as a pair, since an AUDIO and a SUBTITLES group may share one id. The
    // variantTag read below is the parameter, which hides the constant of that name.
    QSet<std::pair<QString, QString>> groups;
    for (auto it = group.globalMatch(variantTag); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        groups.insert({match.captured(1), match.captured(2)});
    }
    QList<HlsRendition> renditions;
    for (const QString &tag : mediaTags) {
        // A tag lacking TYPE yields an empty type, which no stored pair has, so it is skipped.
        if (!groups.contains({type.match(tag).captured(1), groupId.match(tag).captured(1)}))
            continue;
        const QRegularExpressionMatch address = uri.match(tag);
        renditions.append(
            {tag, address.hasMatch() ? resolved(address.captured(1), base) : QString()});
    }
    return renditions;
}

} // namespace

HlsQuality::HlsQuality(QString url, int height, qint64 bandwidth, QString tag,
                       QList<HlsRendition> renditions)
    : m_label(QString::number(height) + QLatin1Char('p'))
    , m_url(std::move(url))
    , m_height(height)
    , m_bandwidth(bandwidth)
    , m_tag(std::move(tag))
    , m_renditions(std::move(renditions))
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
    // "a/b/master.m3u8" gives "a/b/", ready for a relative line to be appended.
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.left(slash + 1);
}

QList<HlsQuality> HlsQualityService::parseMasterPlaylist(const QString &text, const QString &base)
{
    QList<HlsQuality> qualities;
    if (!text.contains(variantTag))
        return qualities;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trimming drops the "\r" of CRLF line ends, which would otherwise stick to the addresses.
    for (QString &line : lines)
        line = line.trimmed();

    // Gathered beforehand because a media tag may stand after the variants that name its group.
    QStringList mediaTags;
    for (const QString &line : lines) {
        // The colon keeps out longer tag names such as #EXT-X-MEDIA-SEQUENCE.
        if (line.startsWith(QLatin1String("#EXT-X-MEDIA:")))
            mediaTags.append(line);
    }

    QSet<int> heights;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(variantTag))
            continue;
        const int height = heightOf(lines[i]);
        // A variant without a readable RESOLUTION, such as a sound-only one, is not offered.
        if (height < 1)
            continue;
        const auto address = std::find_if(lines.cbegin() + i + 1, lines.cend(), isAddressLine);
        // Later variants of a height already seen are skipped, whatever their bandwidth.
        if (address == lines.cend() || heights.contains(height))
            continue;
        heights.insert(height);
        const QString url = resolved(*address, base);
        // Only the scheme of the master matters to this check, so the base can stand in for its
        // full address.
        if (!isAllowedVariant(QUrl(url), QUrl(base)))
            continue;
        qualities.append(HlsQuality(url, height, bandwidthOf(lines[i]), lines[i],
                                    renditionsOf(lines[i], mediaTags, base)));
    }
    // Heights are distinct here, so the order is fully determined: 480, 1080, 720 becomes 1080,
    // 720, 480.
    std::sort(qualities.begin(), qualities.end(),
              [](const HlsQuality &a, const HlsQuality &b) { return a.height() > b.height(); });
    return qualities;
}

// The address is taken by value because it is read again after the suspension, when the caller's
// string may be gone.
QCoro::Task<QList<HlsQuality>> HlsQualityService::fetchQualities(QString masterUrl,
                                                                 std::stop_token stop)
{
    const Result<QString> text = co_await m_client.getText(QUrl(masterUrl), std::move(stop));
    if (!text.ok())
        co_return QList<HlsQuality> {};
    co_return parseMasterPlaylist(text.value(), baseAddress(masterUrl));
}
