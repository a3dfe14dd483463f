/*
 * Makes offline copies of films and keeps track of them through the preference store. download()
 * picks a variant, checks the disk, fetches the segments one after the other, writes a playlist
 * that names the local files, and only then stores the completion time. Lookups start from that
 * stored time: getRental derives the expiry from it, while isAvailable and listAll also delete
 * what has expired. Segments left by an interrupted download have no completion entry, so they
 * don't count as a copy, but the next attempt reuses them.
 */
#include "rental_download_service.h"

#include "data_size.h"
#include "hls_quality_service.h"
#include "json_read.h"
#include "movie.h"
#include "preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cmath>

namespace {

// completionKey builds its keys with this prefix and listAll finds copies by it, so entries stored
// under another prefix would no longer be listed or expire there.
const QString completionPrefix = QStringLiteral("rental_dl_ts_");

// Trimmed lines of a playlist; a line is a segment when it is neither empty nor a tag. Both the
// download and the local playlist pick segments by this one rule, so the local names match the
// saved files one for one.
QStringList trimmedLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

bool isSegmentLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char('#'));
}

Failure cannotWrite(const QString &path)
{
    return Failure {QStringLiteral("Impossible d'écrire ") + path};
}

} // namespace

DownloadedRental::DownloadedRental(QDateTime expiresAt, QString playlistPath)
    : m_expiresAt(std::move(expiresAt))
    , m_playlistPath(std::move(playlistPath))
{ }

std::chrono::milliseconds DownloadedRental::remaining(const QDateTime &now) const
{
    return std::chrono::milliseconds(now.msecsTo(m_expiresAt));
}

RentalDownloadService::RentalDownloadService(PreferenceStore &store, HlsQualityService &qualities,
                                             QString dataDir, Clock clock)
    : m_store(store)
    , m_qualities(qualities)
    , m_dataDir(std::move(dataDir))
    , m_clock(std::move(clock))
{ }

QString RentalDownloadService::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString RentalDownloadService::completionKey(qint64 movieId)
{
    return completionPrefix + QString::number(movieId);
}

QString RentalDownloadService::titleKey(qint64 movieId)
{
    return QStringLiteral("rental_dl_title_") + QString::number(movieId);
}

QString RentalDownloadService::movieDir(qint64 movieId)
{
    // The copies are the viewer's alone: the folders are the owner's only.
    constexpr auto ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QString root = m_dataDir + QStringLiteral("/rentals");
    const QString dir = root + QLatin1Char('/') + QString::number(movieId);
    // Both folders must exist before their permissions can be set; mkpath also makes the parents
    // and accepts a folder that is already there.
    QDir().mkpath(dir);
    QFile::setPermissions(root, ownerOnly);
    QFile::setPermissions(dir, ownerOnly);
    return dir;
}

std::optional<DownloadedRental> RentalDownloadService::getRental(qint64 movieId)
{
    // Looking a copy up makes its folder, so a later download finds it ready.
    const QString dir = movieDir(movieId);
    const auto completedAt = m_store.readInt(completionKey(movieId));
    // A store that cannot be read and a key that is not there both count as no copy.
    if (!completedAt.ok() || !completedAt.value())
        return std::nullopt;
    // The store holds the moment of completion, not the expiry, so a change to lifetimeSeconds
    // also applies to copies already made.
    const QDateTime expiresAt = QDateTime::fromMSecsSinceEpoch(*completedAt.value())
                                    .addSecs(lifetimeSeconds)
                                    .toLocalTime();
    return DownloadedRental(expiresAt, dir + QStringLiteral("/playlist.m3u8"));
}

bool RentalDownloadService::isAvailable(qint64 movieId)
{
    const auto rental = getRental(movieId);
    if (!rental)
        return false;
    // Expiry is tested before the playlist, so an expired copy loses its store entries even when
    // its files are already gone.
    if (rental->isExpired(now())) {
        deleteFiles(movieId);
        return false;
    }
    return QFileInfo::exists(rental->playlistPath());
}

QList<DownloadedRental> RentalDownloadService::listAll()
{
    QList<DownloadedRental> copies;
    // One reading of the clock serves the whole list, so that all copies are judged at the same
    // instant.
    const QDateTime current = now();
    // The loop runs over its own list of keys, because deleteFiles removes entries from the store
    // on the way.
    const QStringList keys = m_store.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(completionPrefix))
            continue;
        const auto movieId = JsonRead::parseWholeNumber(key.mid(completionPrefix.size()));
        if (!movieId)
            continue;
        const auto rental = getRental(*movieId);
        if (!rental)
            continue;
        if (rental->isExpired(current))
            deleteFiles(*movieId);
        else
            copies.append(*rental);
    }
    return copies;
}

void RentalDownloadService::cleanupExpired()
{
    // The list is dropped; the deletions made while building it are what is wanted.
    listAll();
}

void RentalDownloadService::deleteRental(qint64 movieId)
{
    deleteFiles(movieId);
}

void RentalDownloadService::deleteFiles(qint64 movieId)
{
    // The path is built here because movieDir would create the folder just to have it removed.
    QDir dir(m_dataDir + QStringLiteral("/rentals/") + QString::number(movieId));
    if (dir.exists())
        dir.removeRecursively();
    m_store.remove(completionKey(movieId));
    m_store.remove(titleKey(movieId));
}

QString RentalDownloadService::segmentName(qsizetype index)
{
    // Index 7 gives "seg_000007.ts". Six digits is a minimum width: an index of 1000000 simply
    // gets a longer name.
    return QStringLiteral("seg_%1.ts").arg(index, 6, 10, QLatin1Char('0'));
}

QString RentalDownloadService::cancelledMessage()
{
    return QStringLiteral("Téléchargement annulé");
}

qint64 RentalDownloadService::freeBytes(const QString &dir)
{
    const QStorageInfo volume(dir);
    // The room checks take a negative figure from m_freeSpace as unknown and refuse nothing.
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

QStringList RentalDownloadService::extractSegmentUrls(const QString &text, const QString &base)
{
    QStringList urls;
    for (const QString &line : trimmedLines(text)) {
        if (isSegmentLine(line))
            urls.append(line.startsWith(QLatin1String("http")) ? line : base + line);
    }
    return urls;
}

QString RentalDownloadService::buildLocalPlaylist(const QString &text)
{
    QString local;
    qsizetype segment = 0;
    for (const QString &line : trimmedLines(text)) {
        // The counter moves on segment lines only, which keeps it in step with the index
        // download() uses to name the files. Tags and blank lines pass through, and the bare names
        // resolve beside the playlist.
        local += isSegmentLine(line) ? segmentName(segment++) : line;
        local += QLatin1Char('\n');
    }
    return local;
}

double RentalDownloadService::playlistSeconds(const QString &text)
{
    const QString tag = QStringLiteral("#EXTINF:");
    double seconds = 0.0;
    for (const QString &line : trimmedLines(text)) {
        // "#EXTINF:9.5,title" adds 9.5; a duration that does not read adds 0.
        if (line.startsWith(tag))
            seconds += line.mid(tag.size()).section(QLatin1Char(','), 0, 0).toDouble();
    }
    return seconds;
}

std::optional<Failure> RentalDownloadService::checkFreeSpace(const QString &dir,
                                                             qint64 estimatedBytes,
                                                             const QStringList &segmentUrls) const
{
    // Without a known bandwidth the estimate is 0 and there is nothing to compare; free space is
    // then only tested for each segment.
    if (estimatedBytes <= 0)
        return std::nullopt;
    // Segments saved by an earlier attempt are already on the disk.
    qint64 needed = estimatedBytes;
    // A missing file has size 0, so only saved segments lower the need: 900 MB estimated with 300
    // MB saved leaves 600 MB to find.
    for (qsizetype i = 0; i < segmentUrls.size(); ++i)
        needed -= QFileInfo(dir + QLatin1Char('/') + segmentName(i)).size();
    const qint64 available = m_freeSpace(dir);
    if (available < 0 || needed <= available)
        return std::nullopt;
    return Failure {QStringLiteral("Espace disque insuffisant (il faut environ %1, il reste %2).")
                        .arg(DataSize::text(needed), DataSize::text(available))};
}

std::optional<Failure> RentalDownloadService::checkRoomForSegment(const QString &dir,
                                                                  qint64 segmentBytes) const
{
    const qint64 available = m_freeSpace(dir);
    if (available < 0 || available >= segmentBytes)
        return std::nullopt;
    return Failure {
        QStringLiteral("Espace disque insuffisant (il reste %1).").arg(DataSize::text(available))};
}

QCoro::Task<Status> RentalDownloadService::download(Movie movie, Progress onProgress,
                                                    CopyControl control)
{
    // The reference stays valid across every co_await because control is a by-value parameter,
    // kept in the coroutine's frame.
    const std::stop_token &stop = control.stop;
    const QString dir = movieDir(movie.id());
    const QString streamUrl = m_streamAddress(movie.filename());

    // The last variant is the one with the smallest picture; a stream without variants is read
    // as the media playlist itself.
    const QList<HlsQuality> qualities = co_await m_qualities.fetchQualities(streamUrl, stop);
    const QString playlistUrl = qualities.isEmpty() ? streamUrl : qualities.constLast().url();
    const qint64 bitsPerSecond = qualities.isEmpty() ? 0 : qualities.constLast().bandwidth();
    // An empty list can also come from a failed fetch, so a stop is tested before the stream
    // address is read in its place.
    if (stop.stop_requested())
        co_return Failure {cancelledMessage()};

    const Result<QString> playlist = co_await m_client.getText(QUrl(playlistUrl), stop);
    // Tested before the result, so that a cancelled download reports the cancellation whatever the
    // client answered.
    if (stop.stop_requested())
        co_return Failure {cancelledMessage()};
    if (!playlist.ok())
        co_return playlist.failure();
    const QString &text = playlist.value();
    const QStringList segments
        = extractSegmentUrls(text, HlsQualityService::baseAddress(playlistUrl));

    // Bits per second become bytes, times the running time: 800000 bit/s over 6000 s gives
    // 600000000 bytes.
    const auto estimatedBytes = static_cast<qint64>(
        std::llround(static_cast<double>(bitsPerSecond) / 8.0 * playlistSeconds(text)));
    if (auto refusal = checkFreeSpace(dir, estimatedBytes, segments))
        co_return *refusal;
    // Announced only once the disk check has passed; 0 means that the size could not be estimated.
    if (control.onPlanned)
        control.onPlanned(estimatedBytes);

    // With no segments the loop does not run, so this zero is never divided by.
    const auto count = static_cast<double>(segments.size());
    // What one segment is expected to take, or the largest one seen when that is more.
    qint64 segmentBytes = segments.isEmpty() ? 0 : estimatedBytes / segments.size();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // A segment under its final name is whole: transfers write elsewhere until complete.
        const QString target = dir + QLatin1Char('/') + segmentName(i);
        if (!QFileInfo::exists(target)) {
            // The segments already whole stay for the next attempt.
            if (auto full = checkRoomForSegment(dir, segmentBytes))
                co_return *full;
            const Result<qint64> saved
                = co_await m_client.downloadToFile(QUrl(segments[i]), target, stop);
            if (stop.stop_requested())
                co_return Failure {cancelledMessage()};
            if (!saved.ok())
                co_return saved.failure();
            // The figure only grows, so one segment larger than the estimate makes the room check
            // stricter for those that follow.
            segmentBytes = std::max(segmentBytes, saved.value());
        }
        // Segments already on the disk count too, so a resumed download moves quickly to where it
        // stopped.
        if (onProgress)
            onProgress(static_cast<double>(i + 1) / count);
    }

    const QString playlistPath = dir + QStringLiteral("/playlist.m3u8");
    // QSaveFile replaces the target only on commit, so a failed write leaves no half-written
    // playlist under the final name.
    QSaveFile local(playlistPath);
    if (!local.open(QIODevice::WriteOnly) || local.write(buildLocalPlaylist(text).toUtf8()) < 0
        || !local.commit())
        co_return cannotWrite(playlistPath);

    // Last, so that the copy counts only once it is whole, and its three days start now.
    if (Status stored = m_store.writeInt(completionKey(movie.id()), now().toMSecsSinceEpoch());
        !stored.ok())
        co_return stored;
    co_return m_store.writeText(titleKey(movie.id()), movie.title());
}
