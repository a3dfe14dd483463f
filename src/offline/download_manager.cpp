/*
 * Runs offline copies and shows their state to QML. start() finds or makes the film's job and
 * launches the coroutine run(), which resets the job, hands its stop token and two callbacks to
 * the rental service, and waits. The callbacks move the job from Preparing to Downloading and
 * update its progress; the outcome then settles its final state.
 */
#include "download_manager.h"

#include "data_size.h"

#include <QPointer>

RentalDownload::RentalDownload(qint64 movieId, QString title, QObject *parent)
    : QObject(parent)
    , m_movieId(movieId)
    , m_title(std::move(title))
{ }

QString RentalDownload::estimatedSize() const
{
    return m_estimatedBytes > 0 ? DataSize::text(m_estimatedBytes) : QString();
}

std::stop_token RentalDownload::restart()
{
    // A requested stop cannot be withdrawn, so a job cancelled once needs a new source, or its
    // next attempt would end at once.
    m_stop = std::stop_source();
    m_error.clear();
    if (m_estimatedBytes != 0) {
        m_estimatedBytes = 0;
        Q_EMIT estimatedBytesChanged();
    }
    setProgress(0.0);
    setStatus(State::Preparing);
    return m_stop.get_token();
}

void RentalDownload::setProgress(double progress)
{
    // qFuzzyCompare is relative and of no use against 0.0; adding 1 brings both fractions between
    // 1 and 2.
    if (qFuzzyCompare(1.0 + m_progress, 1.0 + progress))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void RentalDownload::setPlanned(qint64 estimatedBytes)
{
    if (m_estimatedBytes != estimatedBytes) {
        m_estimatedBytes = estimatedBytes;
        Q_EMIT estimatedBytesChanged();
    }
    setStatus(State::Downloading);
}

void RentalDownload::finish(const Status &outcome)
{
    // Success is tested first: a stop requested too late to matter still leaves the copy
    // Completed. A failure after a stop counts as Cancelled, with no error text.
    if (outcome.ok()) {
        setStatus(State::Completed);
    } else if (m_stop.stop_requested()) {
        setStatus(State::Cancelled);
    } else {
        // Set before the status, because statusChanged is also what tells QML to read the error
        // again.
        m_error = outcome.failure().message;
        setStatus(State::Failed);
    }
}

void RentalDownload::setStatus(State status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

DownloadManager::DownloadManager(RentalDownloadService &rentals, QObject *parent)
    : QObject(parent)
    , m_rentals(rentals)
{ }

DownloadManager::~DownloadManager()
{
    // The jobs are children of this object, deleted only after this body, so they can still be
    // reached here.
    for (RentalDownload *job : std::as_const(m_jobs))
        job->cancel();
}

RentalDownload *DownloadManager::start(const Movie &movie, qint64 accountId)
{
    RentalDownload *job = m_jobs.value(movie.id());
    if (job && job->running())
        return job;
    const bool added = !job;
    if (added) {
        job = new RentalDownload(movie.id(), movie.title(), this);
        // Inserted before jobAdded is emitted, as its listeners look the job up through job().
        m_jobs.insert(movie.id(), job);
    }
    run(job, movie, accountId);
    if (added)
        Q_EMIT jobAdded(movie.id());
    return job;
}

RentalDownload *DownloadManager::job(qint64 movieId) const
{
    return m_jobs.value(movieId);
}

void DownloadManager::cancel(qint64 movieId)
{
    if (RentalDownload *job = m_jobs.value(movieId); job && job->running())
        job->cancel();
}

// The film is taken by value because start() returns at the first suspension, when the caller's
// reference may no longer hold.
QCoro::Task<> DownloadManager::run(RentalDownload *job, Movie movie, qint64 accountId)
{
    // Turns null when the job is deleted, which can happen while the copy is awaited; the
    // callbacks and the code after the wait test it before touching the job.
    const QPointer<RentalDownload> alive(job);
    RentalDownloadService::CopyControl control {
        .onPlanned =
            [alive](qint64 bytes) {
                if (alive)
                    alive->setPlanned(bytes);
            },
        .stop = job->restart(),
    };
    // Named, not written in the co_await below: GCC 12 destroys a capturing lambda written inside
    // a co_await operand twice.
    RentalDownloadService::Progress onProgress = [alive](double progress) {
        if (alive)
            alive->setProgress(progress);
    };
    const Status outcome = co_await m_rentals.download(std::move(movie), accountId,
                                                       std::move(onProgress), std::move(control));
    if (alive)
        alive->finish(outcome);
}
