// A variant's media playlist as an offline copy rewrites it: every file it names is fetched from
// the web and kept under a local name; nothing in the copy leads back to the network.

#include "fuzz_check.h"
#include "rental_download_service.h"
#include "web_origin.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    (void)RentalDownloadService::playlistSeconds(text);
    const auto plan = RentalDownloadService::planCopy(
        text, QStringLiteral("https://media.test/movies/film/360/"), QStringLiteral("r1_"));
    if (!plan.ok())
        return 0;
    static const QRegularExpression localName(
        QStringLiteral("^r1_(seg_[0-9]{6}|init_[0-9]{3}|key_[0-9]{3})\\.[a-z0-9]{1,5}$"));
    QSet<QString> names;
    for (const auto &file : plan.value().files) {
        Fuzz::check(localName.match(file.localName).hasMatch(), "local file names");
        Fuzz::check(!names.contains(file.localName), "one file per local name");
        names.insert(file.localName);
        Fuzz::check(WebOrigin::isWebAddress(QUrl(file.url)), "files come from the web");
    }
    // Every line of the copy is a tag, a blank or one of its files; every URI a local file.
    static const QRegularExpression uri(QStringLiteral("URI=\"([^\"]*)\""));
    for (const QString &line : plan.value().playlist.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#'))) {
            for (auto it = uri.globalMatch(line); it.hasNext();)
                Fuzz::check(names.contains(it.next().captured(1)), "tags name local files");
        } else {
            Fuzz::check(line.isEmpty() || names.contains(line), "segments are local files");
        }
    }
    return 0;
}
