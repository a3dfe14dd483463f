// The offline copy's throughput against curl fetching the same segments, measured in the same
// run: one curl fetching them one after the other over one connection, and one fetching four at
// once (--parallel --parallel-max 4), as the copy does; with each one's CPU time per 100 MB: on
// plain loopback, and with every answer starting `delay` ms late, as on a distant link.
//
//   bench_offline_copy [segments=50] [segment-bytes=2000000] [rounds=5] [delay=100]
//
// The segments are served from memory by child processes (this program with --serve), so the
// CPU time measured here is the copy's own: the user-interface thread and Qt's network thread.
// Rounds change which client goes first; medians are reported.

#include "await_task.h"
#include "bench_goal.h"
#include "hls_quality_service.h"
#include "media_test_server.h"
#include "movie.h"
#include "preference_store.h"
#include "rental_download_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>

namespace {

const QString masterPath = QStringLiteral("/movies/bench/bench.m3u8");

// The path a segment is served under and curl asks for: index 3 gives /movies/bench/v/part_3.ts.
QString segmentPath(int index)
{
    return QStringLiteral("/movies/bench/v/part_%1.ts").arg(index);
}

// The child's side of the benchmark. Every segment is built in memory before the server listens,
// so generating them never falls inside a measurement. It then runs until the parent kills it, or
// returns 1 if it cannot listen.
int serve(int segments, int bytes, int delay)
{
    TestSupport::MediaTestServer server;
    server.setDelay(delay);
    server.setFile(masterPath,
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=8000000,RESOLUTION=854x480\n"
                   "v/index.m3u8\n");
    QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (int i = 0; i < segments; ++i) {
        QByteArray body(bytes, Qt::Uninitialized);
        // Fills whole 32-bit words only, so `bytes` has to be a multiple of four for the
        // uninitialised buffer to be covered; main() rounds it down.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(body.data()), bytes / 4);
        server.setFile(segmentPath(i), body);
        // Only the file name goes in the playlist, as in part_3.ts; it resolves against the folder
        // of index.m3u8, which is the one segmentPath() uses.
        playlist += "#EXTINF:2.0,\n" + segmentPath(i).section('/', -1).toUtf8() + '\n';
    }
    // The end tag marks the playlist as complete; without it a client would take it for a live
    // stream still growing.
    server.setFile("/movies/bench/v/index.m3u8", playlist + "#EXT-X-ENDLIST\n");
    if (!server.listen())
        return 1;
    // The parent blocks on this line to learn the port, so it is flushed, and written only once
    // the server listens.
    QTextStream(stdout) << server.port() << Qt::endl;
    return QCoreApplication::exec();
}

struct Run
{
    double seconds = 0;
    double cpuSeconds = 0;
};

// User plus system time. RUSAGE_SELF covers all threads of this process; RUSAGE_CHILDREN covers
// only children that have ended and been waited for.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds
        = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Empties the folder left by the client's previous round, so that each run starts with no files in
// place.
QString freshDir(const QTemporaryDir &root, const QString &name)
{
    QDir dir(root.filePath(name));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// One curl for every address: serial, it keeps the connection alive from one to the next;
// parallel, it fetches four at once over as many connections.
Run runCurl(const QString &origin, int segments, const QString &dir, bool parallel)
{
    QStringList arguments {"--silent", "--show-error", "--fail"};
    if (parallel)
        arguments << "--parallel"
                  << "--parallel-max"
                  << "4";
    for (int i = 0; i < segments; ++i)
        arguments << origin + segmentPath(i) << "-o" << dir + QStringLiteral("/seg_%1.ts").arg(i);
    QProcess curl;
    // The segment server is still running, so its time is not in this total; the difference across
    // the run is curl's alone, earlier curls being subtracted.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    curl.start("curl", arguments);
    curl.waitForFinished(-1);
    const Run run {clock.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
    // With --fail an HTTP error also gives a non-zero exit code. Stopping here keeps an incomplete
    // fetch from being counted as a fast one.
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        qFatal("curl failed: %s", curl.readAllStandardError().constData());
    return run;
}

// The copy is given only the master playlist's address, where curl is handed every segment's. The
// store and services are built before the clock starts, so their set-up is not timed.
Run runCopy(const QString &origin, const QString &dir)
{
    PreferenceStore store(dir + "/preferences.json");
    HlsQualityService qualities;
    RentalDownloadService rentals(store, qualities, dir);
    rentals.setStreamAddress([&](const QString &) { return origin + masterPath; });
    const Movie movie(1, "Banc d'essai", "Film", {}, {}, {}, {}, {}, 0.0, "Location", "bench.m3u8",
                      {}, {});
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    const Status status = TestSupport::awaitTask(rentals.download(movie, 7, {}));
    const Run run {clock.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpuBefore};
    if (!status.ok())
        qFatal("copy failed: %s", qPrintable(status.failure().message));
    return run;
}

// Needs at least one value, hence at least one round. For an even count it takes the upper of the
// middle two: 1, 2, 3, 4 gives 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three clients over the segments of one server, `rounds` times each.
enum Client { SerialCurl, ParallelCurl, Copy, Clients };

// Indexed by Client: rate in MB/s, cpu in milliseconds per 100 MB.
struct Medians
{
    double rate[Clients] {};
    double cpu[Clients] {};
};

Medians compare(const QString &origin, int segments, double megabytes, int rounds)
{
    QTemporaryDir root;
    QList<double> rates[Clients];
    QList<double> cpu[Clients];
    const auto measure = [&](int client) {
        const QString dir = freshDir(root, QString::number(client));
        const Run run = client == Copy ? runCopy(origin, dir)
                                       : runCurl(origin, segments, dir, client == ParallelCurl);
        rates[client] << megabytes / run.seconds;
        // Scaled to a fixed volume so that runs of other sizes compare: 0.05 CPU seconds over 100
        // MB is 50 ms, and over 50 MB it is 100 ms.
        cpu[client] << run.cpuSeconds * 1000 * 100 / megabytes;
    };
    // Rotates the order: round 0 runs clients 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0,
    // 1.
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < Clients; ++k)
            measure((round + k) % Clients);
    }
    Medians m;
    for (int client = 0; client < Clients; ++client) {
        m.rate[client] = median(rates[client]);
        m.cpu[client] = median(cpu[client]);
    }
    return m;
}

} // namespace

// Plays both roles: with --serve it is the segment server, otherwise the benchmark that starts
// itself again as that server, once for each delay.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == "--serve")
        return serve(args.value(2).toInt(), args.value(3).toInt(), args.value(4).toInt());

    const int segments = args.value(1, "50").toInt();
    // Rounded down to a multiple of four for serve(): 2000003 becomes 2000000.
    const int bytes = args.value(2, "2000000").toInt() / 4 * 4;
    const int rounds = args.value(3, "5").toInt();
    const int delay = args.value(4, "100").toInt();
    // Decimal megabytes, multiplied as doubles so that large runs do not overflow an int: 50
    // segments of 2000000 bytes are 100 MB.
    const double megabytes = double(segments) * bytes / 1e6;

    QTextStream out(stdout);
    out << QStringLiteral("%1 segments of %2 bytes (%3 MB), %4 rounds, medians\n")
               .arg(segments)
               .arg(bytes)
               .arg(megabytes, 0, 'f', 1)
               .arg(rounds);
    // The delay is fixed when a server starts, so each case gets its own process.
    for (const int answerDelay : {0, delay}) {
        QProcess server;
        server.start(QCoreApplication::applicationFilePath(),
                     {"--serve", QString::number(segments), QString::number(bytes),
                      QString::number(answerDelay)});
        // The wait is long because the port is printed only after all segments have been
        // generated.
        if (!server.waitForReadyRead(120'000))
            qFatal("the segment server did not start");
        const QString origin
            = "http://127.0.0.1:" + QString::fromLatin1(server.readLine().trimmed());
        const Medians m = compare(origin, segments, megabytes, rounds);
        server.kill();
        server.waitForFinished();

        const QString link = answerDelay == 0 ? QStringLiteral("loopback")
                                              : QStringLiteral("%1 ms late").arg(answerDelay);
        out << (answerDelay == 0 ? QStringLiteral("loopback\n")
                                 : QStringLiteral("every answer %1 ms late\n").arg(answerDelay));
        // In the order of Client, padded to one width so that the columns line up.
        const char *labels[Clients] = {"curl, one after the other", "curl --parallel-max 4    ",
                                       "offline copy             "};
        for (int client = 0; client < Clients; ++client)
            out << QStringLiteral("  %1  %2 MB/s   CPU %3 ms per 100 MB\n")
                       .arg(QLatin1String(labels[client]))
                       .arg(m.rate[client], 7, 'f', 1)
                       .arg(m.cpu[client], 6, 'f', 0);
        // Late answers cost a serial client one delay per segment: 50 at 100 ms add 5 s, while
        // four at once need 13 turns, about 1.3 s. Hence the goal of 3 there and only 1 on
        // loopback.
        out << BenchGoal::atLeast("copy / serial curl, " + link, m.rate[Copy] / m.rate[SerialCurl],
                                  answerDelay == 0 ? 1 : 3)
            << '\n';
        out << BenchGoal::atLeast("copy / parallel curl, " + link,
                                  m.rate[Copy] / m.rate[ParallelCurl], 1)
            << '\n';
        // The limit is not a fixed number but what parallel curl used in this same comparison, so
        // it moves with the machine.
        out << BenchGoal::atMost("copy CPU ms per 100 MB, " + link, m.cpu[Copy],
                                 m.cpu[ParallelCurl], 0)
            << '\n';
        // Shows the loopback results before the slower case begins, and keeps them if qFatal()
        // ends the program there.
        out.flush();
    }
    return 0;
}
