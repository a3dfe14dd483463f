/*
 * Each factory fixes the kind along with the address, and fromRouteData sends a bare film through
 * the stream factory but returns a ready-made source unchanged once its path passes.
 */
#include "playback_source.h"

#include "api_constants.h"

#include <QDir>

PlaybackSource::PlaybackSource(Kind kind, Movie movie, QString address)
    : m_kind(kind)
    , m_movie(std::move(movie))
    , m_address(std::move(address))
{ }

PlaybackSource PlaybackSource::stream(const Movie &movie)
{
    return {Kind::Stream, movie, ApiConstants::getMovieStreamUrl(movie.filename())};
}

PlaybackSource PlaybackSource::offlineCopy(const Movie &movie, const QString &playlistPath)
{
    return {Kind::OfflineCopy, movie, playlistPath};
}

PlaybackSource PlaybackSource::downloadedFile(const QString &path, const QString &title)
{
    const Movie file(0, title, QStringLiteral("Film"), {}, {}, {}, {}, {}, 0.0,
                     QStringLiteral("Gratuit"), path, {}, {});
    return {Kind::DownloadedFile, file, path};
}

std::optional<PlaybackSource> PlaybackSource::fromRouteData(const QVariant &data)
{
    if (data.metaType() == QMetaType::fromType<Movie>())
        return stream(data.value<Movie>());
    // Types are compared exactly because value() would turn a mismatch, such as a plain string,
    // into a default source instead of failing.
    if (data.metaType() != QMetaType::fromType<PlaybackSource>())
        return std::nullopt;
    auto source = data.value<PlaybackSource>();
    // A relative path like "films/a.m3u8" would depend on the working directory; an empty one is
    // refused too.
    if (source.isLocal() && !QDir::isAbsolutePath(source.address()))
        return std::nullopt;
    return source;
}
