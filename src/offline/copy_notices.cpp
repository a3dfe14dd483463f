/*
 * Gives notices about offline copies, driven by a single-shot timer. check() goes through the
 * recorded copies, gives the expiry notices that are due, finds when the next one falls and sets
 * the timer, whose timeout calls check() again. A finished download calls it too. The store keeps,
 * per film, the expiry last told of.
 */
#include "copy_notices.h"

#include "download_manager.h"
#include "preference_store.h"
#include "rental_download_service.h"

#include <algorithm>

namespace CopyNoticeRules {

QString availableText(const QString &title)
{
    return QStringLiteral("« %1 » est disponible hors ligne").arg(title);
}

QString expiryText(const QString &title, std::chrono::milliseconds remaining)
{
    // A begun hour counts as a whole one: 5 h 10 min gives 6, and 0 ms gives 0, which max lifts to
    // 1.
    const auto hours
        = std::max<qint64>(1, std::chrono::ceil<std::chrono::hours>(remaining).count());
    return QStringLiteral("« %1 » expire dans %2 h").arg(title, QString::number(hours));
}

QDateTime expiryNoticeAt(const QDateTime &expiresAt)
{
    return expiresAt.addDuration(
        -std::chrono::duration_cast<std::chrono::milliseconds>(expiryLead));
}

bool expiryNoticeDue(const QDateTime &expiresAt, const QDateTime &now,
                     const std::optional<QDateTime> &noticedExpiry)
{
    // For an end at 20:00 this holds from 14:00 to 20:00, both included. A film copied again has
    // another expiry, so the old record does not silence its notice.
    return now >= expiryNoticeAt(expiresAt) && now <= expiresAt && noticedExpiry != expiresAt;
}

} // namespace CopyNoticeRules

CopyNotices::CopyNotices(RentalDownloadService &rentals, DownloadManager &downloads, Notify notify,
                         QObject *parent)
    : QObject(parent)
    , m_rentals(rentals)
    , m_downloads(downloads)
    , m_notify(std::move(notify))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % early: minutes before a notice that waits hours.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CopyNotices::check);
}

void CopyNotices::start()
{
    // Call this once, before the first download: jobAdded comes once per film, so an earlier job
    // would not be followed, and a second call would double the notices.
    connect(&m_downloads, &DownloadManager::jobAdded, this, &CopyNotices::follow);
    check();
}

void CopyNotices::follow(qint64 movieId)
{
    RentalDownload *job = m_downloads.job(movieId);
    // One connection per film is enough, because the manager reuses the job object for later
    // attempts.
    connect(job, &RentalDownload::statusChanged, this, [this, job] {
        if (job->status() != RentalDownload::State::Completed)
            return;
        m_notify(CopyNoticeRules::availableText(job->title()));
        // The new copy's end is awaited too.
        check();
    });
}

void CopyNotices::check()
{
    PreferenceStore &store = m_rentals.store();
    const QDateTime now = m_rentals.now();
    QDateTime next = now.addDuration(longestWait);
    for (const DownloadedRental &copy : m_rentals.listAll()) {
        const qint64 movieId = copy.film().id();
        const QString key = RentalDownloadService::expiryNoticeKey(movieId);
        const auto noticed = store.readInt(key);
        std::optional<QDateTime> noticedExpiry;
        // A failed read or an empty value leaves noticedExpiry unset, and the copy then counts as
        // not yet told of.
        if (noticed.ok() && noticed.value())
            noticedExpiry = QDateTime::fromMSecsSinceEpoch(*noticed.value());
        if (CopyNoticeRules::expiryNoticeDue(copy.expiresAt(), now, noticedExpiry)) {
            // Given once recorded, so that it is never given twice.
            if (store.writeInt(key, copy.expiresAt().toMSecsSinceEpoch()).ok())
                m_notify(CopyNoticeRules::expiryText(copy.film().title(), copy.remaining(now)));
        } else if (noticedExpiry != copy.expiresAt()) {
            next = std::min(next, CopyNoticeRules::expiryNoticeAt(copy.expiresAt()));
        }
    }
    // At 12:00, a copy ending at 18:30 gives a wait of 30 minutes; one ending at 23:00 is due at
    // 17:00, so the one-hour limit wins. Starting a running timer replaces its wait, so there is
    // never more than one pending.
    m_timer.start(std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(next))));
}
