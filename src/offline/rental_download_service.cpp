#include "rental_download_service.h"

#include "app_folders.h"
#include "data_size.h"
#include "hls_quality_service.h"
#include "json_reader.h"
#include "json_scalar.h"
#include "preference_store.h"
#include "rental_clock.h"
#include "web_origin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>

#include <cmath>

namespace {

const QString completionPrefix = QStringLiteral("rental_dl_ts_");
const QString accountPrefix = QStringLiteral("rental_dl_account_");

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

// Writes a whole file or nothing under its name.
Status writeWhole(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return cannotWrite(path);
    return {};
}

Failure refused(const QString &why)
{
    return Failure {QStringLiteral("Copie hors ligne impossible : ") + why};
}

// An address with a ".." step, in its path or after it, could lead a copy out of its folder.
bool climbs(const QString &address)
{
    static const QRegularExpression separators(QStringLiteral("[/\\?#]"));
    return address.split(separators).contains(QStringLiteral(".."));
}

const QString playlistName = QStringLiteral("playlist.m3u8");

const QRegularExpression &uriAttribute()
{
    static const QRegularExpression uri(QStringLiteral("URI=\"([^\"]*)\""));
    return uri;
}

// A tag's address is rewritten to a local name only when the tag names one, plainly: a second
// address, or one without its closing quote, would stay in the copy as it is.
bool addressUnclear(const QString &tag)
{
    const qsizetype written = tag.count(QLatin1String("URI="));
    return written > 1 || (written == 1 && !uriAttribute().match(tag).hasMatch());
}

} // namespace

DownloadedRental::DownloadedRental(QDateTime expiresAt, QString playlistPath, Movie film,
                                   qint64 accountId)
    : m_expiresAt(std::move(expiresAt))
    , m_playlistPath(std::move(playlistPath))
    , m_film(std::move(film))
    , m_accountId(accountId)
{ }

std::chrono::milliseconds DownloadedRental::remaining(const QDateTime &now) const
{
    return std::chrono::milliseconds(now.msecsTo(m_expiresAt));
}

QString DownloadedRental::timeLeftText(std::chrono::milliseconds remaining)
{
    const auto days = std::chrono::duration_cast<std::chrono::days>(remaining).count();
    const auto hours
        = std::chrono::duration_cast<std::chrono::hours>(remaining).count() - 24 * days;
    if (days == 0)
        return QStringLiteral("%1 h").arg(hours);
    return QStringLiteral("%1 j %2 h").arg(days).arg(hours);
}

QString DownloadedRental::availableText(std::chrono::milliseconds remaining)
{
    return QStringLiteral("Disponible hors-ligne — expire dans ") + timeLeftText(remaining);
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
    return AppFolders::data();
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
    QDir().mkpath(dir);
    QFile::setPermissions(root, ownerOnly);
    QFile::setPermissions(dir, ownerOnly);
    return dir;
}

QString RentalDownloadService::filmKey(qint64 movieId)
{
    return QStringLiteral("rental_dl_film_") + QString::number(movieId);
}

QString RentalDownloadService::accountKey(qint64 movieId)
{
    return accountPrefix + QString::number(movieId);
}

QString RentalDownloadService::lastSeenKey()
{
    return QStringLiteral("rental_clock_last_seen");
}

QString RentalDownloadService::expiryNoticeKey(qint64 movieId)
{
    return QStringLiteral("rental_dl_expiry_notice_") + QString::number(movieId);
}

QString RentalDownloadService::clockWoundBackMessage()
{
    return QStringLiteral(
        "L'horloge de l'ordinateur a reculé : les copies hors ligne sont expirées.");
}

std::optional<DownloadedRental> RentalDownloadService::readEntry(qint64 movieId)
{
    // Looking a copy up makes its folder, so a later download finds it ready.
    const QString dir = movieDir(movieId);
    const auto completedAt = m_store.readInt(completionKey(movieId));
    if (!completedAt.ok() || !completedAt.value())
        return std::nullopt;
    const QDateTime expiresAt = QDateTime::fromMSecsSinceEpoch(*completedAt.value())
                                    .addSecs(lifetimeSeconds)
                                    .toLocalTime();
    const auto account = m_store.readInt(accountKey(movieId));
    return DownloadedRental(expiresAt, dir + QLatin1Char('/') + playlistName, indexedFilm(movieId),
                            account.ok() ? account.value().value_or(0) : 0);
}

Movie RentalDownloadService::indexedFilm(qint64 movieId) const
{
    const auto record = m_store.readText(filmKey(movieId));
    if (record.ok() && record.value()) {
        const QByteArray text = record.value()->toUtf8();
        JsonReader json(text);
        const std::optional<Movie> film = Movie::fromJson(json);
        if (film && json.finish() && film->id() == movieId)
            return *film;
    }
    // An earlier version kept the title alone, and made copies of films for rent only.
    const auto title = m_store.readText(titleKey(movieId));
    return Movie(movieId, title.ok() ? title.value().value_or(QString()) : QString(), {}, {}, {},
                 {}, {}, {}, 0.0, QStringLiteral("Location"), {}, {}, {});
}

Status RentalDownloadService::beginCopy(const Movie &movie, qint64 accountId)
{
    const qint64 movieId = movie.id();
    // An earlier copy of the film, expired, is a partial copy now: its segments serve the new one,
    // and no look at the copies deletes them under it.
    Status kept = m_store.remove(completionKey(movieId));
    if (kept.ok())
        kept = m_store.writeText(titleKey(movieId), movie.title());
    if (kept.ok())
        kept = m_store.writeText(filmKey(movieId), QString::fromUtf8(movie.toJson()));
    if (kept.ok())
        kept = m_store.writeInt(accountKey(movieId), accountId);
    return kept;
}

QList<RentalDownloadService::Copy> RentalDownloadService::judgeCopies()
{
    const QDateTime current = now();
    const auto stored = m_store.readInt(lastSeenKey());
    std::optional<QDateTime> lastSeen;
    if (stored.ok() && stored.value())
        lastSeen = QDateTime::fromMSecsSinceEpoch(*stored.value());
    QList<Copy> copies;
    const QStringList keys = m_store.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(completionPrefix))
            continue;
        const auto movieId = JsonRead::parseWholeNumber(key.mid(completionPrefix.size()));
        if (!movieId)
            continue;
        if (auto rental = readEntry(*movieId)) {
            // A copy completed later than the latest time recorded tells the clock read that late.
            const QDateTime completedAt = rental->expiresAt().addSecs(-lifetimeSeconds);
            lastSeen = std::max(lastSeen.value_or(completedAt), completedAt);
            copies.append({*movieId, std::move(*rental)});
        }
    }

    bool cutShort = false;
    QList<Copy> playable;
    for (Copy &copy : copies) {
        const auto verdict = RentalClock::judge(lastSeen, current, copy.rental.expiresAt()).verdict;
        if (verdict == RentalClock::Judgement::Verdict::Playable) {
            playable.append(std::move(copy));
        } else {
            deleteFiles(copy.movieId);
            cutShort = cutShort || verdict == RentalClock::Judgement::Verdict::ClockWoundBack;
        }
    }
    // Once the copies it would have lengthened are gone, a clock wound back counts as it reads:
    // the copies made from now on are not held to a time it may never show again.
    const QDateTime latest = RentalClock::woundBack(lastSeen, current)
        ? current
        : std::max(lastSeen.value_or(current), current);
    if (latest != lastSeen)
        m_store.writeInt(lastSeenKey(), latest.toMSecsSinceEpoch());
    if (cutShort && m_notice)
        m_notice(clockWoundBackMessage());
    return playable;
}

std::optional<DownloadedRental> RentalDownloadService::getRental(qint64 movieId)
{
    movieDir(movieId);
    for (Copy &copy : judgeCopies()) {
        if (copy.movieId == movieId)
            return std::move(copy.rental);
    }
    return std::nullopt;
}

std::optional<DownloadedRental> RentalDownloadService::availableRental(qint64 movieId)
{
    auto rental = getRental(movieId);
    if (rental && !QFileInfo::exists(rental->playlistPath()))
        rental.reset();
    return rental;
}

QList<DownloadedRental> RentalDownloadService::listAll()
{
    QList<DownloadedRental> copies;
    for (Copy &copy : judgeCopies())
        copies.append(std::move(copy.rental));
    return copies;
}

QList<RentalDownloadService::BegunCopy> RentalDownloadService::unfinishedCopies() const
{
    QList<BegunCopy> copies;
    for (const QString &key : m_store.keys()) {
        if (!key.startsWith(accountPrefix))
            continue;
        const auto movieId = JsonRead::parseWholeNumber(key.mid(accountPrefix.size()));
        if (!movieId)
            continue;
        const auto completedAt = m_store.readInt(completionKey(*movieId));
        const auto account = m_store.readInt(key);
        const Movie film = indexedFilm(*movieId);
        // A record that no longer reads leaves the film's filename unknown: nothing to fetch.
        if (!completedAt.ok() || completedAt.value() || !account.ok() || !account.value()
            || film.filename().isEmpty())
            continue;
        copies.append({film, *account.value()});
    }
    return copies;
}

void RentalDownloadService::cleanupExpired()
{
    judgeCopies();
}

void RentalDownloadService::deleteRental(qint64 movieId)
{
    deleteFiles(movieId);
}

void RentalDownloadService::deleteFiles(qint64 movieId)
{
    QDir dir(m_dataDir + QStringLiteral("/rentals/") + QString::number(movieId));
    if (dir.exists())
        dir.removeRecursively();
    for (const QString &key : {completionKey(movieId), titleKey(movieId), filmKey(movieId),
                               accountKey(movieId), expiryNoticeKey(movieId)})
        m_store.remove(key);
}

QString RentalDownloadService::cancelledMessage()
{
    return QStringLiteral("Téléchargement annulé");
}

qint64 RentalDownloadService::freeBytes(const QString &dir)
{
    const QStorageInfo volume(dir);
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

Result<RentalDownloadService::CopiedPlaylists>
RentalDownloadService::planPlaylists(const HlsQuality &variant, const QString &masterUrl)
{
    if (variant.tag().contains(QLatin1String("URI=")))
        return refused(QStringLiteral("variante à adresse supplémentaire"));
    CopiedPlaylists copied;
    copied.playlists.append({variant.url(), playlistName});
    QString renditionTags;
    for (const HlsRendition &rendition : variant.renditions()) {
        QString tag = rendition.tag;
        if (addressUnclear(tag) || (rendition.url.isEmpty() && tag.contains(QLatin1String("URI="))))
            return refused(QStringLiteral("piste à l'adresse ambiguë"));
        if (!rendition.url.isEmpty()) {
            if (!HlsQualityService::isAllowedVariant(QUrl(rendition.url), QUrl(masterUrl))
                || climbs(rendition.url))
                return refused(QStringLiteral("piste refusée « ") + rendition.url
                               + QStringLiteral(" »"));
            const QString localName = QStringLiteral("r%1.m3u8").arg(copied.playlists.size());
            const QRegularExpressionMatch uri = uriAttribute().match(tag);
            tag.replace(uri.capturedStart(1), uri.capturedLength(1), localName);
            copied.playlists.append({rendition.url, localName});
        }
        renditionTags += tag + QLatin1Char('\n');
    }
    if (copied.playlists.size() == 1)
        return copied;
    copied.playlists.first().localName = QStringLiteral("main.m3u8");
    copied.master = QStringLiteral("#EXTM3U\n") + renditionTags + variant.tag()
        + QStringLiteral("\nmain.m3u8\n");
    return copied;
}

Result<RentalDownloadService::CopyPlan>
RentalDownloadService::planCopy(const QString &text, const QString &base, const QString &prefix)
{
    static const QRegularExpression methodAttribute(QStringLiteral("METHOD=([A-Z0-9-]+)"));
    static const QRegularExpression keyFormat(QStringLiteral("KEYFORMAT=\"([^\"]*)\""));
    CopyPlan plan;
    int segments = 0;
    int inits = 0;
    int keys = 0;
    // An address of the playlist as the copy fetches it, and its name in the copy.
    const auto take = [&](const QString &address, const QString &stem,
                          const QString &fallbackSuffix) -> std::optional<QString> {
        const bool absolute = address.startsWith(QLatin1String("http"));
        const QString url = absolute ? address : base + address;
        const QUrl parsed(url);
        // An address of another scheme ("skd://", "data:") is not made relative to the base.
        if ((!absolute && !QUrl(address).scheme().isEmpty()) || !WebOrigin::isWebAddress(parsed)
            || climbs(address))
            return std::nullopt;
        // A file name's own extension, when it reads as one.
        static const QRegularExpression extension(QStringLiteral("^[a-z0-9]{1,5}$"));
        const QString suffix = QFileInfo(parsed.path()).suffix().toLower();
        const QString localName = prefix + stem + QLatin1Char('.')
            + (extension.match(suffix).hasMatch() ? suffix : fallbackSuffix);
        plan.files.append({url, localName});
        return localName;
    };
    for (const QString &line : trimmedLines(text)) {
        QString local = line;
        if (isSegmentLine(line)) {
            const auto name
                = take(line, QStringLiteral("seg_%1").arg(segments++, 6, 10, QLatin1Char('0')),
                       QStringLiteral("ts"));
            if (!name)
                return refused(QStringLiteral("adresse refusée « ") + line + QStringLiteral(" »"));
            local = *name;
        } else if (line.startsWith(QLatin1Char('#')) && addressUnclear(line)) {
            return refused(QStringLiteral("adresse ambiguë dans « ")
                           + line.section(QLatin1Char(':'), 0, 0) + QStringLiteral(" »"));
        } else if (line.startsWith(QLatin1String("#EXT-X-BYTERANGE"))) {
            return refused(QStringLiteral("segments par plages d'octets"));
        } else if (line.startsWith(QLatin1String("#EXT-X-KEY:"))) {
            const QString method = methodAttribute.match(line).captured(1);
            const auto format = keyFormat.match(line);
            if (method != QLatin1String("NONE") && method != QLatin1String("AES-128"))
                return refused(QStringLiteral("chiffrement « ") + method
                               + QStringLiteral(" » non pris en charge"));
            if (format.hasMatch() && format.captured(1) != QLatin1String("identity"))
                return refused(QStringLiteral("clé « ") + format.captured(1)
                               + QStringLiteral(" » non prise en charge"));
            if (const auto uri = uriAttribute().match(line); uri.hasMatch()) {
                const auto name = take(
                    uri.captured(1), QStringLiteral("key_%1").arg(keys++, 3, 10, QLatin1Char('0')),
                    QStringLiteral("key"));
                if (!name)
                    return refused(QStringLiteral("clé inaccessible « ") + uri.captured(1)
                                   + QStringLiteral(" »"));
                local.replace(uri.capturedStart(1), uri.capturedLength(1), *name);
            } else if (method == QLatin1String("AES-128")) {
                return refused(QStringLiteral("clé de chiffrement sans adresse"));
            }
        } else if (line.startsWith(QLatin1String("#EXT-X-MAP:"))) {
            const auto uri = uriAttribute().match(line);
            const auto name = uri.hasMatch()
                ? take(uri.captured(1),
                       QStringLiteral("init_%1").arg(inits++, 3, 10, QLatin1Char('0')),
                       QStringLiteral("mp4"))
                : std::nullopt;
            if (!name)
                return refused(QStringLiteral("section d'initialisation refusée"));
            local.replace(uri.capturedStart(1), uri.capturedLength(1), *name);
        } else if (line.startsWith(QLatin1Char('#')) && uriAttribute().match(line).hasMatch()) {
            // Any other tag naming a file would leave a remote address in the copy.
            return refused(QStringLiteral("étiquette non prise en charge « ")
                           + line.section(QLatin1Char(':'), 0, 0) + QStringLiteral(" »"));
        }
        plan.playlist += local + QLatin1Char('\n');
    }
    return plan;
}

double RentalDownloadService::playlistSeconds(const QString &text)
{
    const QString tag = QStringLiteral("#EXTINF:");
    double seconds = 0.0;
    for (const QString &line : trimmedLines(text)) {
        if (line.startsWith(tag))
            seconds += line.mid(tag.size()).section(QLatin1Char(','), 0, 0).toDouble();
    }
    return seconds;
}

std::optional<Failure> RentalDownloadService::checkFreeSpace(const QString &dir,
                                                             qint64 estimatedBytes,
                                                             const QList<CopiedFile> &files) const
{
    if (estimatedBytes <= 0)
        return std::nullopt;
    // Files saved by an earlier attempt are already on the disk.
    qint64 needed = estimatedBytes;
    for (const CopiedFile &file : files)
        needed -= QFileInfo(dir + QLatin1Char('/') + file.localName).size();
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

void RentalDownloadService::addTransfer(CopyRun &run)
{
    run.transfers.push_back(copyFiles(run));
}

QCoro::Task<> RentalDownloadService::copyFiles(CopyRun &run)
{
    while (!run.stop.stop_requested() && run.next < run.files.size()) {
        const CopiedFile &file = run.files[run.next++];
        // A file under its final name is whole: transfers write elsewhere until complete.
        const QString target = run.dir + QLatin1Char('/') + file.localName;
        if (!QFileInfo::exists(target)) {
            // The files already whole stay for the next attempt.
            std::optional<Failure> failure = checkRoomForSegment(run.dir, run.segmentBytes);
            if (!failure) {
                const Result<MediaClient::Saved> saved = co_await m_client.downloadToFile(
                    QUrl(file.url), target, run.stop.get_token());
                if (saved.ok()) {
                    run.segmentBytes = std::max(run.segmentBytes, saved.value().bytes);
                    // Waiting for the answer was most of it: the link is distant, use every
                    // transfer. (Near, a whole file can arrive as its headers are read.)
                    if (saved.value().waited >= distantWait
                        && saved.value().waited * 2 > saved.value().took) {
                        while (std::ssize(run.transfers) < parallelTransfers)
                            addTransfer(run);
                    }
                } else {
                    failure = saved.failure();
                }
            }
            if (failure) {
                // The first failure is the copy's; the other transfers stop with it.
                if (!run.failure && !run.stop.stop_requested())
                    run.failure = std::move(failure);
                run.stop.request_stop();
                co_return;
            }
        }
        ++run.done;
        if (run.onProgress)
            run.onProgress(static_cast<double>(run.done) / static_cast<double>(run.files.size()));
    }
}

qint64 RentalDownloadService::estimatedBytes(qint64 bitsPerSecond, double seconds)
{
    return static_cast<qint64>(std::llround(static_cast<double>(bitsPerSecond) / 8.0 * seconds));
}

QCoro::Task<std::optional<qint64>> RentalDownloadService::estimateBytes(Movie movie)
{
    const QString streamUrl = m_streamAddress(movie.filename());
    const QList<HlsQuality> qualities = co_await m_qualities.fetchQualities(streamUrl, {});
    if (qualities.isEmpty() || qualities.constLast().bandwidth() <= 0)
        co_return std::nullopt;
    const Result<QString> text = co_await m_client.getText(QUrl(qualities.constLast().url()));
    const double seconds = text.ok() ? playlistSeconds(text.value()) : 0.0;
    if (seconds <= 0.0)
        co_return std::nullopt;
    co_return estimatedBytes(qualities.constLast().bandwidth(), seconds);
}

QCoro::Task<Status> RentalDownloadService::download(Movie movie, qint64 accountId,
                                                    Progress onProgress, CopyControl control)
{
    const std::stop_token &stop = control.stop;
    const QString dir = movieDir(movie.id());
    // From the start: the rentals list shows the film offline from what the index keeps.
    if (Status begun = beginCopy(movie, accountId); !begun.ok())
        co_return begun;
    const QString streamUrl = m_streamAddress(movie.filename());

    // The last variant is the one with the smallest picture; a stream without variants is read
    // as the media playlist itself.
    const QList<HlsQuality> qualities = co_await m_qualities.fetchQualities(streamUrl, stop);
    const HlsQuality variant
        = qualities.isEmpty() ? HlsQuality(streamUrl, 0, 0) : qualities.constLast();
    if (stop.stop_requested())
        co_return Failure {cancelledMessage()};
    const Result<CopiedPlaylists> playlists = planPlaylists(variant, streamUrl);
    if (!playlists.ok())
        co_return playlists.failure();

    // Every file the playlists play with (segments, init sections, keys) is fetched, and the copy
    // names them all by local names: nothing in it leads back to the network. A rendition's files
    // carry its playlist's name ("r1_seg_000000.ts").
    QList<CopiedFile> files;
    QStringList localPlaylists;
    double seconds = 0.0;
    QElapsedTimer playlistClock;
    for (const CopiedFile &source : playlists.value().playlists) {
        playlistClock.start();
        const Result<QString> text = co_await m_client.getText(QUrl(source.url), stop);
        if (stop.stop_requested())
            co_return Failure {cancelledMessage()};
        if (!text.ok())
            co_return text.failure();
        const bool first = localPlaylists.isEmpty();
        const Result<CopyPlan> plan
            = planCopy(text.value(), HlsQualityService::baseAddress(source.url),
                       first ? QString()
                             : source.localName.section(QLatin1Char('.'), 0, 0) + QLatin1Char('_'));
        if (!plan.ok())
            co_return plan.failure();
        if (first)
            seconds = playlistSeconds(text.value());
        files += plan.value().files;
        localPlaylists.append(plan.value().playlist);
    }

    const qint64 estimatedBytes
        = RentalDownloadService::estimatedBytes(variant.bandwidth(), seconds);
    if (auto refusal = checkFreeSpace(dir, estimatedBytes, files))
        co_return *refusal;
    if (control.onPlanned)
        control.onPlanned(estimatedBytes);

    // On a distant link, a few files at once, each over a kept-alive connection: one after the
    // other, a copy would spend most of its time waiting for each answer to start.
    CopyRun run {.files = files,
                 .dir = dir,
                 .onProgress = onProgress,
                 .segmentBytes = files.isEmpty() ? 0 : estimatedBytes / files.size()};
    const std::stop_callback forwardStop(stop, [&run] { run.stop.request_stop(); });
    // A playlist that was long in coming already tells of a distant link.
    const bool distant = std::chrono::milliseconds(playlistClock.elapsed()) >= distantWait;
    for (int i = 0; i < (distant ? parallelTransfers : 1); ++i)
        addTransfer(run);
    for (QCoro::Task<> &transfer : run.transfers)
        co_await transfer;
    if (stop.stop_requested())
        co_return Failure {cancelledMessage()};
    if (run.failure)
        co_return *run.failure;

    // The playlist to play is written last of all the copy's files.
    const QList<CopiedFile> &names = playlists.value().playlists;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (Status written
            = writeWhole(dir + QLatin1Char('/') + names[i].localName, localPlaylists[i]);
            !written.ok())
            co_return written;
    }
    if (const QString &master = playlists.value().master; !master.isEmpty()) {
        if (Status written = writeWhole(dir + QLatin1Char('/') + playlistName, master);
            !written.ok())
            co_return written;
    }

    // Last, so that the copy counts only once it is whole, and its three days start now.
    co_return m_store.writeInt(completionKey(movie.id()), now().toMSecsSinceEpoch());
}
