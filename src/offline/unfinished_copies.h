#pragma once

#include "movie.h"
#include "result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class AuthNotifier;
class DownloadManager;
class RentalDownloadService;

// Finishes the offline copies an earlier run left unfinished (a failure, or the process ended
// midway). Once an account is signed in and the service has answered its rented films, each of
// its copies still rented is resumed through the download manager, one at a time, fetching only
// what it lacks, so that the film's details screen shows its progress; a copy whose rental ended
// is deleted. Without an answer from the service nothing is touched, and the next sign-in tries
// again.
class UnfinishedCopies : public QObject
{
    Q_OBJECT

public:
    // The account's rented films; a failure when the service did not answer with a list.
    using RentedMovies = std::function<QCoro::Task<Result<QList<Movie>>>(qint64 accountId)>;

    UnfinishedCopies(RentalDownloadService &rentals, DownloadManager &downloads,
                     RentedMovies rentedMovies, QObject *parent = nullptr);

    // Resumes the copies of whoever is signed in, now and at every change of the session.
    void follow(AuthNotifier &auth);
    // Resumes the account's copies, once per account and run; none: nobody is signed in.
    void resumeFor(std::optional<qint64> accountId);

Q_SIGNALS:
    // The account's copies were all resumed to their end or deleted, or the service could not
    // tell which ones are still rented.
    void passEnded(qint64 accountId);

private:
    QCoro::Task<> resume(qint64 accountId);

    RentalDownloadService &m_rentals;
    DownloadManager &m_downloads;
    RentedMovies m_rentedMovies;
    // The account signed in now.
    std::optional<qint64> m_account;
    // Accounts whose copies were settled this run, or are being.
    QSet<qint64> m_passes;
};
