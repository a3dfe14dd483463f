#pragma once

#include <QProcess>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <vector>

class MpvVideoItem;
class QQuickItem;

namespace BenchSupport {

// The video item of the player screen under `root`, searched through the item tree (the screens
// on the router's stack belong to it by the tree only); null when there is none.
MpvVideoItem *findVideoItem(QQuickItem *root);

struct Figures
{
    double median = 0;
    double mean = 0;
    double min = 0;
};

Figures summarise(std::vector<double> samples);

// A process' resident memory in MiB, from /proc: this process' unless `pid` is given; 0 when it
// cannot be read.
double residentMiB(qint64 pid = 0);
// The steady clock, in nanoseconds.
qint64 nowNs();

// Counts the frames a window swaps, to wait until one drawn after a change is on screen.
class FrameCounter
{
public:
    explicit FrameCounter(QQuickWindow *window);

    // Two frames: the one under way may have been synchronised before the change.
    bool waitForTwo(int timeoutMs = 30'000);
    [[nodiscard]] int frames() const { return m_frames; }
    // When the last frame was swapped, on the steady clock, in nanoseconds.
    [[nodiscard]] qint64 lastSwapNs() const { return m_lastSwapNs; }

private:
    QQuickWindow *m_window;
    std::atomic<int> m_frames {0};
    std::atomic<qint64> m_lastSwapNs {0};
};

// The local service (zelvano-local-service, next to this program) in a child process over a
// fresh data folder, with the generated films and no media made at start. Stopped when destroyed.
class LocalServiceProcess
{
public:
    enum class Port {
        Application, // the loopback port of the address the application is built for
        Free, // any free loopback port, for a benchmark that tells its context the address
    };

    explicit LocalServiceProcess(int extraFilms, Port port = Port::Application);
    // Over `dataDir`, kept by the caller (the films missing there are made after start, which
    // takes minutes), on a free port, with `arguments` added (a link's rate, for one).
    LocalServiceProcess(const QString &dataDir, const QStringList &arguments);
    ~LocalServiceProcess();
    LocalServiceProcess(const LocalServiceProcess &) = delete;
    LocalServiceProcess &operator=(const LocalServiceProcess &) = delete;

    // Empty once it answers; otherwise why it does not (another program on the port, for one).
    [[nodiscard]] const QString &failure() const { return m_failure; }
    // http://127.0.0.1:<port>/api/php/Api.php/
    [[nodiscard]] QUrl apiBaseUrl() const;

private:
    void start(Port port, const QString &dataDir, const QStringList &arguments);

    QTemporaryDir m_dataDir;
    QProcess m_process;
    QString m_failure;
    quint16 m_port = 0;
};

} // namespace BenchSupport
