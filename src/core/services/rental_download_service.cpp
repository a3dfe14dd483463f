#include "rental_download_service.h"

#include "json_read.h"
#include "preference_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString completionPrefix = QStringLiteral("rental_dl_ts_");
}

DownloadedRental::DownloadedRental(QDateTime expiresAt, QString playlistPath)
    : m_expiresAt(std::move(expiresAt))
    , m_playlistPath(std::move(playlistPath))
{ }

std::chrono::milliseconds DownloadedRental::remaining(const QDateTime &now) const
{
    return std::chrono::milliseconds(now.msecsTo(m_expiresAt));
}

RentalDownloadService::RentalDownloadService(PreferenceStore &store, QString dataDir, Clock clock)
    : m_store(store)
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
    const QString dir = m_dataDir + QStringLiteral("/rentals/") + QString::number(movieId);
    QDir().mkpath(dir);
    return dir;
}

std::optional<DownloadedRental> RentalDownloadService::getRental(qint64 movieId)
{
    // Looking a copy up makes its folder, so a later download finds it ready.
    const QString dir = movieDir(movieId);
    const auto completedAt = m_store.readInt(completionKey(movieId));
    if (!completedAt.ok() || !completedAt.value())
        return std::nullopt;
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
    if (rental->isExpired(now())) {
        deleteFiles(movieId);
        return false;
    }
    return QFileInfo::exists(rental->playlistPath());
}

QList<DownloadedRental> RentalDownloadService::listAll()
{
    QList<DownloadedRental> copies;
    const QDateTime current = now();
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
    listAll();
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
    m_store.remove(completionKey(movieId));
    m_store.remove(titleKey(movieId));
}
