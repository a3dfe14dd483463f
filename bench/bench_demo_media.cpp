// The local service's demo media made from nothing, as at its first start: the time until every
// stream and trailer is ready (goal: within three minutes on two cores), each film's length as
// its playlist gives it, and the room they take.
#include "bench_goal.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zelvano/local_service.h>

#include <cstdio>

namespace {

// The sum of a media playlist's segment durations, in seconds.
double playlistSeconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression extinf(QStringLiteral("^#EXTINF:([0-9.]+)"),
                                           QRegularExpression::MultilineOption);
    double total = 0;
    for (auto it = extinf.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

qint64 folderBytes(const QString &path)
{
    qint64 bytes = 0;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    zelvano::LocalServiceOptions options;
    options.dataDir = data.path();
    options.prepareMedia = false;
    zelvano::LocalService service(options);
    if (service.start() == 0) {
        std::fprintf(stderr, "the local service did not start: %s\n",
                     qPrintable(service.errorString()));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const bool ready = service.prepareMediaAndWait(15 * 60 * 1000);
    const double seconds = clock.elapsed() / 1000.0;
    if (!ready) {
        std::fprintf(stderr, "the demo media were not made (after %.0f s)\n", seconds);
        return 1;
    }
    std::printf(
        "demo media ready in %.1f s\n%s\n", seconds,
        qPrintable(BenchGoal::atMost(QStringLiteral("demo media ready, s"), seconds, 180, 1)));
    const QString streams = service.dataDir() + QStringLiteral("/media/streams");
    for (int i = 0;; ++i) {
        const QString film = streams + QStringLiteral("/film_%1").arg(i);
        if (!QFile::exists(film + QStringLiteral("/master.m3u8")))
            break;
        const double length = playlistSeconds(film + QStringLiteral("/480p/index.m3u8"));
        std::printf("film %d: %d min %02d s, %.0f MiB\n", i, int(length) / 60, int(length) % 60,
                    folderBytes(film) / 1048576.0);
    }
    std::printf("all media: %.0f MiB\n",
                folderBytes(service.dataDir() + QStringLiteral("/media")) / 1048576.0);
    return 0;
}
