// Media of the local service: HLS streams and trailers made once with ffmpeg, posters,
// event images and the logo drawn with QPainter and cached on disk.
#pragma once

#include "database.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QProcess;

namespace zelvano::ls {

class MediaStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStreamCount = 3;
    static constexpr int kTrailerCount = 3; // 0 and 1 for films, 2 for events

    // Films last 16 minutes and more; short streams a few seconds.
    enum class StreamLength { Film, Short };

    MediaStore(const QString &rootDir, StreamLength length, QObject *parent = nullptr);
    ~MediaStore() override;

    // Queues every stream and trailer that is not made yet.
    void prepareAll();
    bool allReady() const;
    bool busy() const;

    // Calls `done(true)` once the stream or trailer exists (at once when it does), or
    // `done(false)` when it cannot be made. Starts making it when needed.
    void ensureStream(int index, std::function<void(bool)> done);
    void ensureTrailer(int index, std::function<void(bool)> done);

    QString streamDir(int index) const;
    QString trailerFile(int index) const;

    static int streamIndexFor(qint64 movieId);
    static int trailerIndexFor(qint64 movieId);

    // JPEG bytes (drawn once, then read from the disk cache).
    QByteArray poster(const MovieRow &movie);
    QByteArray eventImage(const EventRow &event);
    QByteArray logo();

    // Text is drawn only when a QGuiApplication exists (fonts need one); without it the
    // pictures are made of shapes only.
    static bool canDrawText();

Q_SIGNALS:
    void allJobsFinished();

private:
    enum class State { Missing, Queued, Running, Ready, Failed };
    struct Job
    {
        QString key; // "stream_0", "trailer_1", ...
        bool isStream = false;
        int index = 0;
        State state = State::Missing;
        QList<std::function<void(bool)>> waiters;
    };

    Job *job(bool stream, int index);
    void ensure(Job *job, std::function<void(bool)> done);
    void enqueue(Job *job);
    void startNext();
    void finishJob(Job *job, bool ok, const QString &message);
    QStringList streamArguments(const Job &job, const QString &outDir) const;
    QStringList trailerArguments(const Job &job, const QString &outFile) const;
    QByteArray cachedImage(const QString &name, const std::function<QByteArray()> &draw);

    QString m_root;
    StreamLength m_length;
    QList<Job> m_jobs;
    QList<Job *> m_queue;
    Job *m_running = nullptr;
    QProcess *m_process = nullptr;
};

} // namespace zelvano::ls
