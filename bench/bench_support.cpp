/*
 * Shared groundwork for the benchmarks: it reduces samples to figures, reads a process's resident
 * memory, counts swapped frames and runs the local service as a child process. Both
 * LocalServiceProcess constructors go through start(), which settles the port, checks that nobody
 * answers on it, launches the child and blocks until its ready line. A failed start throws nothing
 * but leaves a message in m_failure, so callers check failure() before they use apiBaseUrl().
 */
#include "bench_support.h"

#include "mpv_video_item.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace BenchSupport {

MpvVideoItem *findVideoItem(QQuickItem *root)
{
    if (auto *item = qobject_cast<MpvVideoItem *>(root))
        return item;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (MpvVideoItem *item = findVideoItem(child))
            return item;
    }
    return nullptr;
}

// Needs at least one sample. The vector is a copy, so sorting leaves the caller's order alone: 4,
// 1, 3, 2 gives a median of (2 + 3) / 2 = 2.5, a mean of 2.5 and a minimum of 1.
Figures summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, std::accumulate(samples.begin(), samples.end(), 0.0) / double(n),
            samples.front()};
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status")
                     .arg(pid > 0 ? QString::number(pid) : QStringLiteral("self")));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The kernel gives the figure in kB: "VmRSS:   204800 kB" becomes 204800 once the label is
        // cut, then 200 MiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024;
    }
    return 0;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameCounter::FrameCounter(QQuickWindow *window)
    : m_window(window)
{
    // A direct connection runs this on the thread that swaps, so the time is the swap's own and
    // not that of a later event loop turn; hence the atomic members.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [this] {
            // Stored before the count, so whoever sees the new count reads a time at least as
            // recent.
            m_lastSwapNs = nowNs();
            ++m_frames;
        },
        Qt::DirectConnection);
}

bool FrameCounter::waitForTwo(int timeoutMs)
{
    const int target = m_frames + 2;
    m_window->update();
    return QTest::qWaitFor([&] { return m_frames >= target; }, timeoutMs);
}

LocalServiceProcess::LocalServiceProcess(int extraFilms, Port port)
{
    start(port, m_dataDir.path(), {"--extra-films", QString::number(extraFilms), "--no-media"});
}

LocalServiceProcess::LocalServiceProcess(const QString &dataDir, const QStringList &arguments)
{
    start(Port::Free, dataDir, arguments);
}

void LocalServiceProcess::start(Port port, const QString &dataDir, const QStringList &arguments)
{
    if (port == Port::Free) {
        // Listening without a port number lets the system pick a free one; the probe closes at the
        // end of this block, which leaves the port for the child to bind.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
    } else {
        m_port = quint16(QUrl(QString::fromLatin1(Settings::apiOrigin)).port(80));
    }
    {
        // The benchmark must talk to its own service, with its own catalogue.
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (probe.waitForConnected(1000)) {
            m_failure
                = QStringLiteral("something already listens on port %1; stop it first").arg(m_port);
            return;
        }
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + "/zelvano-local-service",
                    QStringList {"--port", QString::number(m_port), "--data-dir", dataDir}
                        + arguments);
    // Its one line on standard output says it listens; the films are made before that.
    if (!m_process.waitForReadyRead(180'000) || !m_process.readLine().startsWith("ZELVANO"))
        m_failure = QStringLiteral("the local service did not start");
}

QUrl LocalServiceProcess::apiBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/php/Api.php/").arg(m_port));
}

LocalServiceProcess::~LocalServiceProcess()
{
    // The child must have ended before the members go, since m_dataDir then removes the folder it
    // works in.
    m_process.terminate();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
    m_process.waitForFinished();
}

} // namespace BenchSupport
