#include "api_constants.h"

#include "settings.h"

QString ApiConstants::apiBaseUrl()
{
    return QLatin1String(Settings::apiOrigin) + QStringLiteral("/api/php/Api.php/");
}

QString ApiConstants::streamBaseUrl()
{
    return QLatin1String(Settings::mediaOutputOrigin) + QStringLiteral("/movies/");
}

QString ApiConstants::imageBaseUrl()
{
    return QLatin1String(Settings::mediaSourceOrigin) + QStringLiteral("/images/");
}

QString ApiConstants::trailerBaseUrl()
{
    return QLatin1String(Settings::mediaSourceOrigin) + QStringLiteral("/annonces/");
}

QString ApiConstants::eventImageBaseUrl()
{
    return QLatin1String(Settings::mediaSourceOrigin) + QStringLiteral("/events/images/");
}

QString ApiConstants::eventTrailerBaseUrl()
{
    return QLatin1String(Settings::mediaSourceOrigin) + QStringLiteral("/events/annonces/");
}

QString ApiConstants::logoUrl()
{
    return imageBaseUrl() + QStringLiteral("logo_zelvano.jpg");
}

QString ApiConstants::paymentPageUrl()
{
    return QLatin1String(Settings::paymentOrigin) + QStringLiteral("/src/index.php");
}

QString ApiConstants::termsPageUrl()
{
    return QLatin1String(Settings::termsPageUrl);
}

QString ApiConstants::getMovieStreamUrl(const QString &filename)
{
    if (filename.isEmpty())
        return {};
    const QString suffix = QStringLiteral(".m3u8");
    const QString folder = filename.endsWith(suffix) ? filename.chopped(suffix.size()) : filename;
    return streamBaseUrl() + folder + QLatin1Char('/') + filename;
}

QString ApiConstants::posterUrl(const QString &image)
{
    return imageBaseUrl() + image;
}

QString ApiConstants::trailerUrl(const QString &annonce)
{
    return trailerBaseUrl() + annonce;
}

QString ApiConstants::eventImageUrl(const QString &image)
{
    return eventImageBaseUrl() + image;
}

QString ApiConstants::eventTrailerUrl(const QString &annonce)
{
    return eventTrailerBaseUrl() + annonce;
}
