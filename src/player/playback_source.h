#pragma once

#include "movie.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the player plays and where it comes from. A film's `filename` comes from the service and
// is always the name of a stream on the media store, whatever it looks like: only the
// application's own offline copies and the files of the downloads folder play from the disk, and
// they say so by being built here as such, never by the look of their text.
class PlaybackSource
{
    Q_GADGET
    QML_VALUE_TYPE(playbackSource)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(Movie movie READ movie CONSTANT)
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(bool isLocal READ isLocal CONSTANT)

public:
    enum class Kind { Stream, OfflineCopy, DownloadedFile };
    Q_ENUM(Kind)

    PlaybackSource() = default;
    // `address` is a web address for a stream and an absolute path for a local file.
    PlaybackSource(Kind kind, Movie movie, QString address);

    // The film's stream on the media store.
    [[nodiscard]] static PlaybackSource stream(const Movie &movie);
    // The local playlist of a rented film's offline copy.
    [[nodiscard]] static PlaybackSource offlineCopy(const Movie &movie,
                                                    const QString &playlistPath);
    // A video file of the downloads folder: it is no film of the catalogue (id 0).
    [[nodiscard]] static PlaybackSource downloadedFile(const QString &path, const QString &title);

    // The player route's data: a `Movie` plays its stream, a source plays as it says. Anything
    // else, or a local source whose path is not absolute, cannot be played.
    [[nodiscard]] static std::optional<PlaybackSource> fromRouteData(const QVariant &data);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const Movie &movie() const { return m_movie; }
    [[nodiscard]] const QString &address() const { return m_address; }
    [[nodiscard]] bool isLocal() const { return m_kind != Kind::Stream; }
    // Only films of the catalogue count views; a file of the downloads folder is none.
    [[nodiscard]] bool reportsViews() const { return m_kind != Kind::DownloadedFile; }
    // Catalogue films resume by film id; files of the downloads folder each by their own path.
    [[nodiscard]] bool resumesByPath() const { return m_kind == Kind::DownloadedFile; }

    friend bool operator==(const PlaybackSource &, const PlaybackSource &) = default;

private:
    Kind m_kind = Kind::Stream;
    Movie m_movie;
    QString m_address;
};

Q_DECLARE_METATYPE(PlaybackSource)
