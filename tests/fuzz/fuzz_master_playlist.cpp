// A stream's master playlist: the qualities offered, and the playlists an offline copy of the
// smallest would keep.

#include "fuzz_check.h"
#include "hls_quality_service.h"
#include "rental_download_service.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString masterUrl = QStringLiteral("https://media.test/movies/film/film.m3u8");
    // Only the playlist text comes from the input; the master's address stays fixed, so the
    // address checks below have a known origin to compare with.
    const QList<HlsQuality> qualities = HlsQualityService::parseMasterPlaylist(
        Fuzz::text(data, size), HlsQualityService::baseAddress(masterUrl));
    // Starting at the largest int lets the first height be anything below it. The strict
    // comparison then proves order and distinctness together: after 720, a second 720 fails just
    // as 1080 would.
    int previous = std::numeric_limits<int>::max();
    for (const HlsQuality &quality : qualities) {
        Fuzz::check(quality.height() > 0 && quality.height() < previous,
                    "heights are distinct, positive, greatest first");
        previous = quality.height();
        Fuzz::check(HlsQualityService::isAllowedVariant(QUrl(quality.url()), QUrl(masterUrl)),
                    "every variant is an allowed web address");
    }
    // An input that offers no quality is a normal outcome, and constLast() below needs a non-empty
    // list.
    if (qualities.isEmpty())
        return 0;

    // The last quality is the smallest, as the loop above has just checked the descending order.
    const auto copied = RentalDownloadService::planPlaylists(qualities.constLast(), masterUrl);
    if (!copied.ok())
        return 0;
    static const QRegularExpression localName(QStringLiteral("^(playlist|main|r[0-9]+)\\.m3u8$"));
    QSet<QString> names;
    for (const auto &playlist : copied.value().playlists) {
        Fuzz::check(localName.match(playlist.localName).hasMatch(), "local playlist names");
        Fuzz::check(!names.contains(playlist.localName), "one playlist per local name");
        names.insert(playlist.localName);
        Fuzz::check(HlsQualityService::isAllowedVariant(QUrl(playlist.url), QUrl(masterUrl)),
                    "every copied playlist is an allowed web address");
    }
    static const QRegularExpression uri(QStringLiteral("URI=\"([^\"]*)\""));
    const QString &master = copied.value().master;
    // An empty URI="" fails here too: it is captured as an empty name, which the pattern above
    // never lets into the set.
    for (auto it = uri.globalMatch(master); it.hasNext();) {
        const QString named = it.next().captured(1);
        Fuzz::check(names.contains(named), "the local master names local playlists only");
    }
    return 0;
}
