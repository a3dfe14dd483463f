/*
 * Restarts an account's interrupted copies, one at a time, whenever the session changes.
 * resumeFor() lets one pass per account through, and resume() is the coroutine that carries it: it
 * fetches the rented films, then deletes or restarts each copy. A pass outlives many session
 * changes, so it rereads m_account before each copy and withdraws from m_passes when it gives up
 * early.
 */
#include "unfinished_copies.h"

#include "auth_notifier.h"
#include "download_manager.h"
#include "rental_download_service.h"
#include "signal_wait.h"

#include <QPointer>

#include <algorithm>

UnfinishedCopies::UnfinishedCopies(RentalDownloadService &rentals, DownloadManager &downloads,
                                   RentedMovies rentedMovies, QObject *parent)
    : QObject(parent)
    , m_rentals(rentals)
    , m_downloads(downloads)
    , m_rentedMovies(std::move(rentedMovies))
{ }

void UnfinishedCopies::follow(AuthNotifier &auth)
{
    const auto signedIn = [&auth]() -> std::optional<qint64> {
        return auth.state().isConnected() ? auth.state().userId() : std::nullopt;
    };
    connect(&auth, &AuthNotifier::stateChanged, this, [this, signedIn] { resumeFor(signedIn()); });
    resumeFor(signedIn());
}

void UnfinishedCopies::resumeFor(std::optional<qint64> accountId)
{
    // Updated even when no pass starts, because a suspended pass compares it with its own account
    // before going on.
    m_account = accountId;
    if (accountId && !m_passes.contains(*accountId)) {
        // Marked before the coroutine runs, so a session change during its waits cannot start a
        // second pass for the same account.
        m_passes.insert(*accountId);
        resume(*accountId);
    }
}

QCoro::Task<> UnfinishedCopies::resume(qint64 accountId)
{
    QPointer<UnfinishedCopies> self(this);
    const auto theirs = [this, accountId] {
        QList<RentalDownloadService::BegunCopy> copies = m_rentals.unfinishedCopies();
        copies.removeIf([accountId](const auto &copy) { return copy.accountId != accountId; });
        return copies;
    };
    if (theirs().isEmpty()) {
        Q_EMIT passEnded(accountId);
        co_return;
    }
    // A local copy keeps the callable alive in the coroutine frame even if this object is
    // destroyed during the wait.
    const RentedMovies rentedMovies = m_rentedMovies;
    const Result<QList<Movie>> rented = co_await rentedMovies(accountId);
    if (!self)
        co_return;
    if (!rented.ok()) {
        // Asked again at the account's next sign-in.
        m_passes.remove(accountId);
        Q_EMIT passEnded(accountId);
        co_return;
    }

    // Listed afresh, since copies may have been completed or deleted while the service was
    // answering.
    for (const RentalDownloadService::BegunCopy &copy : theirs()) {
        // Another account signed in meanwhile: the rest waits for this one's return.
        if (m_account != accountId) {
            m_passes.remove(accountId);
            break;
        }
        const qint64 movieId = copy.film.id();
        const bool stillRented
            = std::any_of(rented.value().cbegin(), rented.value().cend(),
                          [movieId](const Movie &film) { return film.id() == movieId; });
        if (!stillRented) {
            m_rentals.deleteRental(movieId);
            continue;
        }
        // The film as its copy began: its segments are that stream's.
        const QPointer<RentalDownload> job = m_downloads.start(copy.film, accountId);
        // A status change need not be the end, hence the loop; the job may also vanish, which
        // clears the pointer.
        while (job && job->running())
            co_await nextSignal(job.data(), &RentalDownload::statusChanged);
        if (!self)
            co_return;
    }
    Q_EMIT passEnded(accountId);
}
