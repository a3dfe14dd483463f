// From process start to the home screen's first frame showing the catalogue (the local service
// serving 10,000 generated films), against a bare Qt Quick Material window's start to its first
// frame, both measured the same way in the same run. Run it on a display (Xvfb does):
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bin/bench_app_start [runs=5]
//
// Neither program is changed for the measure: both load this benchmark's first-frame probe, a Qt
// generic plugin named through the environment, which writes the steady-clock time of the frame
// that counts. The clock starts just before the process is started. Each program keeps its
// settings and caches in a temporary folder of its own; one uncounted start of each warms them
// (and the system's file cache), as on any start but the very first. Runs alternate which
// program goes first. The home screen and the bare window are also weighed at rest: their
// resident memory three seconds after that frame (the posters on screen loaded by then).

#include "bench_goal.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr int waitMs = 60'000;
constexpr unsigned long restMs = 3000;

struct Start
{
    double shownMs = 0; // from the process' start to the frame that counts
    double restMiB = 0; // resident memory at rest, when asked for
};

// Starts the program and waits for the probe's line; with `weigh`, then waits for the program
// to come to rest and reads its resident memory.
std::optional<Start> timeStart(const QString &program, const QString &probe,
                               const QTemporaryDir &home, bool weigh)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + "/bench-plugins");
    environment.insert("QT_QPA_GENERIC_PLUGINS", probe);
    for (const char *place : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(place, home.filePath(place));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);

    const auto started = std::chrono::steady_clock::now().time_since_epoch();
    process.start(QCoreApplication::applicationDirPath() + '/' + program);
    QByteArray output;
    std::optional<double> shown;
    while (!shown && process.state() != QProcess::NotRunning && process.waitForReadyRead(waitMs)) {
        output += process.readAll();
        const qsizetype at = output.indexOf("first-frame ");
        const qsizetype end = output.indexOf('\n', at);
        if (at >= 0 && end > at) {
            const std::chrono::nanoseconds frame(output.mid(at + 12, end - at - 12).toLongLong());
            shown = std::chrono::duration<double, std::milli>(frame - started).count();
        }
    }
    if (!shown) {
        process.kill();
        process.waitForFinished();
        QTextStream(stderr) << program << " showed no first frame:\n" << output << Qt::endl;
        return std::nullopt;
    }
    Start start {.shownMs = *shown};
    if (weigh) {
        QThread::msleep(restMs);
        start.restMiB = BenchSupport::residentMiB(process.processId());
    }
    process.kill();
    process.waitForFinished();
    return start;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    BenchSupport::LocalServiceProcess service(10'000);
    if (!service.failure().isEmpty()) {
        out << service.failure() << Qt::endl;
        return 1;
    }

    // The application twice, once to its first frame of any kind, to tell the cost of starting
    // from the cost of reaching the catalogue.
    struct Side
    {
        Side(const char *label, const char *program, const char *probe, bool weigh)
            : label(label)
            , program(program)
            , probe(probe)
            , weigh(weigh)
        { }

        const char *label;
        QString program;
        QString probe;
        bool weigh;
        QTemporaryDir home;
        std::vector<double> samples;
        std::vector<double> resident;
    };
    Side sides[] = {
        {"ZELVANO, home screen with its catalogue:", "zelvano", "zelvanofirstframe:home", true},
        {"ZELVANO, its window's first frame:      ", "zelvano", "zelvanofirstframe", false},
        {"bare Qt Quick Material window:          ", "bench_material_window", "zelvanofirstframe",
         true},
    };
    // Each run starts the three in turn, from another one each time.
    for (int i = -1; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            Side &side = sides[(i + 1 + k) % 3];
            const auto start = timeStart(side.program, side.probe, side.home, side.weigh);
            if (!start)
                return 1;
            if (i >= 0) {
                side.samples.push_back(start->shownMs);
                side.resident.push_back(start->restMiB);
            }
        }
    }

    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "process start to first frame, " << runs << " runs each, 10,000 films served"
        << Qt::endl;
    for (const Side &side : sides) {
        const BenchSupport::Figures figures = BenchSupport::summarise(side.samples);
        out.setRealNumberPrecision(1);
        out << "  " << side.label << " median " << figures.median << " ms, mean " << figures.mean
            << " ms, best " << figures.min << " ms" << Qt::endl;
    }
    const auto median
        = [](const std::vector<double> &values) { return BenchSupport::summarise(values).median; };
    out.setRealNumberPrecision(1);
    out << "resident memory at rest (median): home screen " << median(sides[0].resident)
        << " MiB, bare window " << median(sides[2].resident) << " MiB" << Qt::endl;
    out.setRealNumberPrecision(2);
    out << BenchGoal::atMost(QStringLiteral("home screen / bare window"),
                             median(sides[0].samples) / median(sides[2].samples), 1.5)
        << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("first frame / bare window"),
                             median(sides[1].samples) / median(sides[2].samples), 1.2)
        << Qt::endl;
    out << BenchGoal::atMost(QStringLiteral("memory at rest, home screen / bare window"),
                             median(sides[0].resident) / median(sides[2].resident), 1.45)
        << Qt::endl;
    return 0;
}
