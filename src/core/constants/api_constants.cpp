/*
 * Builds every address on demand from an origin and a path, so a single override of the origin
 * moves them all at once. Streams, pictures with trailers, and payment pages each have their own
 * built-in origin until then, and nothing is stored but the override.
 */
#include "api_constants.h"

#include "settings.h"

#include <QUrl>

namespace {

QString s_servedFrom;

// The paths appended to the result start with a slash, so an origin is given without a trailing
// one.
QString servedOrigin(const char *built)
{
    return s_servedFrom.isEmpty() ? QLatin1String(built) : s_servedFrom;
}

// A record without a file name has no picture or trailer: no address, rather than the folder's.
QString mediaFileUrl(const QString &base, const QString &name)
{
    return name.isEmpty() ? QString() : base + name;
}

} // namespace

// Addresses handed out earlier keep their old origin, and the QML properties are CONSTANT, so
// bindings are not told: call this before they are read.
void ApiConstants::serveFrom(const QString &origin)
{
    s_servedFrom = origin;
}

QString ApiConstants::apiBaseUrl()
{
    return servedOrigin(Settings::apiOrigin) + QStringLiteral("/api/php/Api.php/");
}

QString ApiConstants::streamBaseUrl()
{
    return servedOrigin(Settings::mediaOutputOrigin) + QStringLiteral("/movies/");
}

QString ApiConstants::imageBaseUrl()
{
    return servedOrigin(Settings::mediaSourceOrigin) + QStringLiteral("/images/");
}

QString ApiConstants::trailerBaseUrl()
{
    return servedOrigin(Settings::mediaSourceOrigin) + QStringLiteral("/annonces/");
}

QString ApiConstants::eventImageBaseUrl()
{
    return servedOrigin(Settings::mediaSourceOrigin) + QStringLiteral("/events/images/");
}

QString ApiConstants::eventTrailerBaseUrl()
{
    return servedOrigin(Settings::mediaSourceOrigin) + QStringLiteral("/events/annonces/");
}

QString ApiConstants::logoUrl()
{
    return imageBaseUrl() + QStringLiteral("logo_zelvano.jpg");
}

QString ApiConstants::paymentPageUrl()
{
    return servedOrigin(Settings::paymentOrigin) + QStringLiteral("/src/index.php");
}

QString ApiConstants::paymentSuccessUrl()
{
    const QLatin1String path(Settings::paymentSuccessPath);
    // Without the check, a missing path would yield the bare payment origin.
    return path.isEmpty() ? QString() : servedOrigin(Settings::paymentOrigin) + path;
}

QString ApiConstants::termsPageUrl()
{
    if (s_servedFrom.isEmpty())
        return QLatin1String(Settings::termsPageUrl);
    // Only the path moves to the other origin: "/a/b?x=1" keeps "/a/b", without its query.
    return s_servedFrom + QUrl(QLatin1String(Settings::termsPageUrl)).path();
}

QString ApiConstants::getMovieStreamUrl(const QString &filename)
{
    if (filename.isEmpty())
        return {};
    const QString suffix = QStringLiteral(".m3u8");
    // "film.m3u8" gives "film/film.m3u8" under the stream base. The suffix match is
    // case-sensitive, and a name without it serves as its own folder: "film" gives "film/film".
    const QString folder = filename.endsWith(suffix) ? filename.chopped(suffix.size()) : filename;
    return streamBaseUrl() + folder + QLatin1Char('/') + filename;
}

QString ApiConstants::posterUrl(const QString &image)
{
    return mediaFileUrl(imageBaseUrl(), image);
}

QString ApiConstants::trailerUrl(const QString &annonce)
{
    return mediaFileUrl(trailerBaseUrl(), annonce);
}

QString ApiConstants::eventImageUrl(const QString &image)
{
    return mediaFileUrl(eventImageBaseUrl(), image);
}

QString ApiConstants::eventTrailerUrl(const QString &annonce)
{
    return mediaFileUrl(eventTrailerBaseUrl(), annonce);
}
