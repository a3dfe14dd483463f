#pragma once

#include "api_constants.h"
#include "media_client.h"
#include "movie.h"
#include "result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <stop_token>

class HlsQuality;
class HlsQualityService;
class PreferenceStore;

// The index entry of one offline copy of a rented film.
class DownloadedRental
{
    Q_GADGET
    QML_VALUE_TYPE(downloadedRental)
    Q_PROPERTY(QDateTime expiresAt READ expiresAt CONSTANT)
    Q_PROPERTY(QString playlistPath READ playlistPath CONSTANT)

public:
    DownloadedRental() = default;
    DownloadedRental(QDateTime expiresAt, QString playlistPath, Movie film = {},
                     qint64 accountId = 0);

    [[nodiscard]] const QDateTime &expiresAt() const { return m_expiresAt; }
    [[nodiscard]] const QString &playlistPath() const { return m_playlistPath; }
    // The film as the index kept it when the copy began, a film for rent; of a copy made by an
    // earlier version, only its id and title.
    [[nodiscard]] const Movie &film() const { return m_film; }
    // The account the copy was made for; 0 when an earlier version made it.
    [[nodiscard]] qint64 accountId() const { return m_accountId; }
    // Negative once expired.
    [[nodiscard]] std::chrono::milliseconds remaining(const QDateTime &now) const;
    // Expired only strictly after expiresAt: the last millisecond still counts.
    [[nodiscard]] bool isExpired(const QDateTime &now) const { return now > m_expiresAt; }
    // Whole days and the whole hours beyond them: "2 j 23 h", or "0 h" under a day.
    [[nodiscard]] static QString timeLeftText(std::chrono::milliseconds remaining);
    // "Disponible hors-ligne — expire dans 2 j 23 h".
    [[nodiscard]] static QString availableText(std::chrono::milliseconds remaining);

private:
    QDateTime m_expiresAt;
    QString m_playlistPath;
    Movie m_film;
    qint64 m_accountId = 0;
};

// Offline copies of rented films, kept 72 hours under the application's private data folder
// ("<data>/rentals/<id>") and indexed in the preference store. The completion key makes a copy
// exist; sign-out leaves copies alone.
class RentalDownloadService
{
public:
    using Clock = std::function<QDateTime()>;
    // Bytes free for a new file in a folder.
    using FreeSpaceProbe = std::function<qint64(const QString &dir)>;
    // The master playlist's address for a film's filename.
    using StreamAddress = std::function<QString(const QString &filename)>;
    // A fraction from 0 to 1, after each segment.
    using Progress = std::function<void(double)>;
    // Tells the viewer something about the copies.
    using Notice = std::function<void(const QString &text)>;

    // What a caller follows or stops of a copy besides its progress.
    struct CopyControl
    {
        // Called once, just before the first segment, with the estimated size of the copy in
        // bytes (0 when the playlists do not tell).
        std::function<void(qint64 estimatedBytes)> onPlanned;
        // A stop ends the copy at once with cancelledMessage(); what is saved stays.
        std::stop_token stop;
    };

    static constexpr qint64 lifetimeSeconds = 259'200;

    RentalDownloadService(PreferenceStore &store, HlsQualityService &qualities,
                          QString dataDir = defaultDataDir(),
                          Clock clock = &QDateTime::currentDateTime);

    // AppFolders::data().
    [[nodiscard]] static QString defaultDataDir();
    [[nodiscard]] static QString completionKey(qint64 movieId);
    [[nodiscard]] static QString titleKey(qint64 movieId);
    // The film's record (its JSON, as the service writes it) and the account's id, kept from the
    // moment the copy begins, like the title.
    [[nodiscard]] static QString filmKey(qint64 movieId);
    [[nodiscard]] static QString accountKey(qint64 movieId);
    // The latest time the application has seen, in milliseconds since the epoch (RentalClock).
    [[nodiscard]] static QString lastSeenKey();
    // The expiry, in milliseconds since the epoch, of the copy whose coming end the viewer was
    // told of: told once per copy, and a new copy of the film is told of again.
    [[nodiscard]] static QString expiryNoticeKey(qint64 movieId);
    [[nodiscard]] static QString clockWoundBackMessage();

    // Every look at the copies judges them all by the clock (RentalClock): those no longer
    // playable are deleted, and the time is recorded as the latest seen. A clock found wound back
    // expires every copy and tells the viewer; from then on the clock counts as it reads.

    // None when no copy was completed or when it is no longer playable. Creates the film's
    // folder.
    std::optional<DownloadedRental> getRental(qint64 movieId);
    // A playable copy whose playlist exists: the copy, or none.
    std::optional<DownloadedRental> availableRental(qint64 movieId);
    bool isAvailable(qint64 movieId) { return availableRental(movieId).has_value(); }
    // Every playable copy.
    QList<DownloadedRental> listAll();
    // A copy begun and never completed: a failure stopped it, or the process ended midway.
    struct BegunCopy
    {
        Movie film;
        qint64 accountId = 0;
    };
    // Those begun by this version (an earlier one indexed neither film nor account), in the
    // store's key order.
    [[nodiscard]] QList<BegunCopy> unfinishedCopies() const;
    // At start and hourly while the application runs.
    void cleanupExpired();
    void deleteRental(qint64 movieId);
    // "<data>/rentals/<id>", created when missing.
    QString movieDir(qint64 movieId);

    // Indexes the film for the account (title, record, account), copies the smallest variant of
    // its stream into its folder, one segment at a time, then writes the local playlist and, last,
    // the completion key: the copy exists only once it is whole. Segments already saved by an
    // earlier attempt, or left by an expired copy, are kept and not fetched again.
    QCoro::Task<Status> download(Movie movie, qint64 accountId, Progress onProgress,
                                 CopyControl control = {});
    // What a copy of the film would take, from its smallest variant's bandwidth and its
    // playlist's length; none when the stream does not tell.
    QCoro::Task<std::optional<qint64>> estimateBytes(Movie movie);
    [[nodiscard]] static qint64 estimatedBytes(qint64 bitsPerSecond, double seconds);

    // One file a copy holds: where it comes from and its name in the copy's folder.
    struct CopiedFile
    {
        QString url;
        QString localName;

        friend bool operator==(const CopiedFile &, const CopiedFile &) = default;
    };
    // Everything a media playlist plays with, and the playlist the copy keeps.
    struct CopyPlan
    {
        // In playlist order: init sections (#EXT-X-MAP), keys (#EXT-X-KEY) and segments.
        QList<CopiedFile> files;
        // The playlist with every address replaced by its local name; every line ends with a line
        // feed.
        QString playlist;
    };
    // Reads a media playlist. A segment line, or a tag's URI, is kept when it starts with "http"
    // and otherwise appended to `base`; its file is `prefix` then "seg_000042" (segments),
    // "init_000" or "key_000" followed by its own extension (".ts" when it has none a file name
    // can carry). Refused, with the reason: an encryption other than AES-128 or NONE, a key that is
    // not an http(s) address, byte ranges, and any address that climbs with "..".
    [[nodiscard]] static Result<CopyPlan> planCopy(const QString &text, const QString &base,
                                                   const QString &prefix = {});
    // The media playlists a copy of a variant keeps, under their local names; the first is the
    // variant's. A variant that plays with renditions of their own (a sound track, subtitles)
    // keeps theirs too ("r1.m3u8"…) and a master naming them all by those names, "playlist.m3u8",
    // the one to play; otherwise the variant's own is "playlist.m3u8". A rendition that is not a
    // web address allowed under `masterUrl`, or that climbs with "..", refuses the copy.
    struct CopiedPlaylists
    {
        QList<CopiedFile> playlists;
        // Empty when the variant's playlist is the one to play.
        QString master;
    };
    [[nodiscard]] static Result<CopiedPlaylists> planPlaylists(const HlsQuality &variant,
                                                               const QString &masterUrl);
    // The sum of the #EXTINF durations of a media playlist, in seconds.
    [[nodiscard]] static double playlistSeconds(const QString &text);
    [[nodiscard]] static QString cancelledMessage();
    // What QStorageInfo reports as available to this user; -1 when the volume cannot be read.
    [[nodiscard]] static qint64 freeBytes(const QString &dir);

    // Tests stand in for a full disk, and for the media store with a server of their own.
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
    // How long a transfer may receive nothing before it fails (30 s); tests shorten it.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_client.setTimeout(timeout); }
    void setStreamAddress(StreamAddress address) { m_streamAddress = std::move(address); }
    void setNotice(Notice notice) { m_notice = std::move(notice); }

    [[nodiscard]] QDateTime now() const { return m_clock(); }
    [[nodiscard]] PreferenceStore &store() { return m_store; }

    // How many files of a copy are fetched at once, at most. A copy starts with one transfer and
    // opens the others once a file spent most of its time, and at least `distantWait`, waiting
    // for its answer to start (a distant link); on a near one, more transfers would only cost
    // processor time.
    static constexpr int parallelTransfers = 4;
    static constexpr std::chrono::milliseconds distantWait {20};

private:
    // The files of one copy, shared by the transfers that fetch them side by side.
    struct CopyRun
    {
        const QList<CopiedFile> &files;
        const QString &dir;
        const Progress &onProgress;
        // What one file is expected to take, or the largest one seen when that is more.
        qint64 segmentBytes = 0;
        qsizetype next = 0;
        qsizetype done = 0;
        std::optional<Failure> failure {};
        std::stop_source stop {};
        // The transfers running side by side; a list, so that one added while another is awaited
        // leaves it in place.
        std::list<QCoro::Task<>> transfers {};
    };
    void addTransfer(CopyRun &run);
    // Fetches the next file not taken yet until none is left, the copy stops or one fails.
    QCoro::Task<> copyFiles(CopyRun &run);

    struct Copy
    {
        qint64 movieId = 0;
        DownloadedRental rental;
    };
    // The copies left playable, the others deleted.
    QList<Copy> judgeCopies();
    // The index entry, whatever the clock.
    std::optional<DownloadedRental> readEntry(qint64 movieId);
    [[nodiscard]] Movie indexedFilm(qint64 movieId) const;
    // Indexes the film for the account; an earlier copy of it no longer counts.
    Status beginCopy(const Movie &movie, qint64 accountId);
    void deleteFiles(qint64 movieId);
    // Refuses a copy that would not fit in what is left on the disk.
    [[nodiscard]] std::optional<Failure> checkFreeSpace(const QString &dir, qint64 estimatedBytes,
                                                        const QList<CopiedFile> &files) const;
    // Before each segment: the disk may have filled since the copy began.
    [[nodiscard]] std::optional<Failure> checkRoomForSegment(const QString &dir,
                                                             qint64 segmentBytes) const;

    PreferenceStore &m_store;
    HlsQualityService &m_qualities;
    QString m_dataDir;
    Clock m_clock;
    FreeSpaceProbe m_freeSpace = &RentalDownloadService::freeBytes;
    StreamAddress m_streamAddress = &ApiConstants::getMovieStreamUrl;
    Notice m_notice;
    // Made on first use: the media store's plain client, without the service's token.
    MediaClient m_client;
};
