#include "bench_support.h"

#include "settings.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <numeric>

namespace BenchSupport {

Figures summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, std::accumulate(samples.begin(), samples.end(), 0.0) / double(n),
            samples.front()};
}

LocalServiceProcess::LocalServiceProcess(int extraFilms)
{
    const int port = QUrl(QString::fromLatin1(Settings::apiOrigin)).port(80);
    {
        // The benchmark must talk to its own service, with its own catalogue.
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (probe.waitForConnected(1000)) {
            m_failure
                = QStringLiteral("something already listens on port %1; stop it first").arg(port);
            return;
        }
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + "/zelvano-local-service",
                    {"--port", QString::number(port), "--data-dir", m_dataDir.path(),
                     "--extra-films", QString::number(extraFilms), "--no-media"});
    // Its one line on standard output says it listens; the films are made before that.
    if (!m_process.waitForReadyRead(180'000) || !m_process.readLine().startsWith("ZELVANO"))
        m_failure = QStringLiteral("the local service did not start");
}

LocalServiceProcess::~LocalServiceProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
    m_process.waitForFinished();
}

} // namespace BenchSupport
