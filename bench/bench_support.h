#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace BenchSupport {

struct Figures
{
    double median = 0;
    double mean = 0;
    double min = 0;
};

Figures summarise(std::vector<double> samples);

// The local service (zelvano-local-service, next to this program) in a child process, on the
// loopback port of the address the application is built for, over a fresh data folder, with the
// generated films and no media made at start. Stopped when destroyed.
class LocalServiceProcess
{
public:
    explicit LocalServiceProcess(int extraFilms);
    ~LocalServiceProcess();
    LocalServiceProcess(const LocalServiceProcess &) = delete;
    LocalServiceProcess &operator=(const LocalServiceProcess &) = delete;

    // Empty once it answers; otherwise why it does not (another program on the port, for one).
    [[nodiscard]] const QString &failure() const { return m_failure; }

private:
    QTemporaryDir m_dataDir;
    QProcess m_process;
    QString m_failure;
};

} // namespace BenchSupport
