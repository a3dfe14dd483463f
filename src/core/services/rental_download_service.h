#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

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
    DownloadedRental(QDateTime expiresAt, QString playlistPath);

    [[nodiscard]] const QDateTime &expiresAt() const { return m_expiresAt; }
    [[nodiscard]] const QString &playlistPath() const { return m_playlistPath; }
    // Negative once expired.
    [[nodiscard]] std::chrono::milliseconds remaining(const QDateTime &now) const;
    // Expired only strictly after expiresAt: the last millisecond still counts.
    [[nodiscard]] bool isExpired(const QDateTime &now) const { return now > m_expiresAt; }

private:
    QDateTime m_expiresAt;
    QString m_playlistPath;
};

// Offline copies of rented films, kept 72 hours under the application's private data folder
// ("<data>/rentals/<id>") and indexed in the preference store. The completion key makes a copy
// exist; sign-out leaves copies alone.
class RentalDownloadService
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 lifetimeSeconds = 259'200;

    explicit RentalDownloadService(PreferenceStore &store, QString dataDir = defaultDataDir(),
                                   Clock clock = &QDateTime::currentDateTime);

    // QStandardPaths::AppDataLocation.
    [[nodiscard]] static QString defaultDataDir();
    [[nodiscard]] static QString completionKey(qint64 movieId);
    [[nodiscard]] static QString titleKey(qint64 movieId);

    // None when no copy was completed; expiry is not tested. Creates the film's folder.
    std::optional<DownloadedRental> getRental(qint64 movieId);
    // An unexpired copy whose playlist exists; an expired copy is deleted on the way.
    bool isAvailable(qint64 movieId);
    // Every unexpired copy, deleting the expired ones.
    QList<DownloadedRental> listAll();
    void cleanupExpired();
    void deleteRental(qint64 movieId);
    // "<data>/rentals/<id>", created when missing.
    QString movieDir(qint64 movieId);

    [[nodiscard]] QDateTime now() const { return m_clock(); }
    [[nodiscard]] PreferenceStore &store() { return m_store; }

private:
    void deleteFiles(qint64 movieId);

    PreferenceStore &m_store;
    QString m_dataDir;
    Clock m_clock;
};
