#pragma once

#include "movie.h"
#include "rental_download_service.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

// One film's offline copy in the making. It belongs to the download manager, not to a screen, so
// it runs on when the details screen that started it closes, and a screen opened later finds it.
class RentalDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppContext.downloads")
    Q_PROPERTY(qint64 movieId READ movieId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(State status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool running READ running NOTIFY statusChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(qint64 estimatedBytes READ estimatedBytes NOTIFY estimatedBytesChanged)
    Q_PROPERTY(QString estimatedSize READ estimatedSize NOTIFY estimatedBytesChanged)

public:
    enum class State {
        Preparing, // reading the playlists, checking the free space
        Downloading, // saving segments
        Completed, // the copy is whole and recorded
        Failed, // stopped by a failure; saved segments stay for the next attempt
        Cancelled, // stopped on request; saved segments stay too
    };
    Q_ENUM(State)

    RentalDownload(qint64 movieId, QString title, QObject *parent);

    [[nodiscard]] qint64 movieId() const { return m_movieId; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] State status() const { return m_status; }
    [[nodiscard]] bool running() const
    {
        return m_status == State::Preparing || m_status == State::Downloading;
    }
    // The fraction of segments done, 0 to 1.
    [[nodiscard]] double progress() const { return m_progress; }
    // The failure's message when Failed, empty otherwise.
    [[nodiscard]] const QString &error() const { return m_error; }
    // 0 until known, and when the playlists do not tell.
    [[nodiscard]] qint64 estimatedBytes() const { return m_estimatedBytes; }
    // "312 Mo", empty while unknown.
    [[nodiscard]] QString estimatedSize() const;

Q_SIGNALS:
    void statusChanged();
    void progressChanged();
    void estimatedBytesChanged();

private:
    friend class DownloadManager;

    // Back to the start for a new attempt; answers the stop the attempt watches.
    std::stop_token restart();
    void cancel() { m_stop.request_stop(); }
    void setProgress(double progress);
    void setPlanned(qint64 estimatedBytes);
    void finish(const Status &outcome);
    void setStatus(State status);

    qint64 m_movieId = 0;
    QString m_title;
    State m_status = State::Preparing;
    double m_progress = 0.0;
    QString m_error;
    qint64 m_estimatedBytes = 0;
    std::stop_source m_stop;
};

// Runs the offline copies of the process, at most one per film, and keeps each film's latest job
// for the rest of the run. QML reaches it as AppContext.downloads.
class DownloadManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use AppContext.downloads")

public:
    explicit DownloadManager(RentalDownloadService &rentals, QObject *parent = nullptr);
    // Stops the copies still running; they end before this returns.
    ~DownloadManager() override;

    // Starts copying the film for the account, or answers its copy already running. A finished
    // job of the film is started again: the same object, back in Preparing.
    Q_INVOKABLE RentalDownload *start(const Movie &movie, qint64 accountId);
    // The film's latest job this run, running or finished, or null.
    Q_INVOKABLE [[nodiscard]] RentalDownload *job(qint64 movieId) const;
    // Stops the film's running copy; nothing when none runs.
    Q_INVOKABLE void cancel(qint64 movieId);

Q_SIGNALS:
    // A film got its first job of the run: job(movieId) no longer answers null.
    void jobAdded(qint64 movieId);

private:
    QCoro::Task<> run(RentalDownload *job, Movie movie, qint64 accountId);

    RentalDownloadService &m_rentals;
    QHash<qint64, RentalDownload *> m_jobs;
};
