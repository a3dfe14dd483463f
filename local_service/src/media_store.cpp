/*
 * Makes the demo media and keeps it on disk: HLS streams and MP4 trailers through ffmpeg, posters,
 * event pictures and a logo through QPainter. Each stream or trailer is a job that goes from
 * Missing to Queued, Running, and then Ready or Failed. prepareAll() and ensure() queue jobs,
 * startNext() runs one ffmpeg at a time, and finishJob() answers those waiting and has the next
 * one started. Results are made under a ".part" name and then renamed, so a finished name on disk
 * means a finished job. The queue needs a running event loop; pictures bypass it and are drawn
 * during the call that asks for them.
 */
#include "media_store.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QStandardPaths>
#include <QTimer>

namespace zelvano::ls {

namespace {

// Five minutes, 300000 ms, for one ffmpeg run. A run that takes longer is killed and its job ends
// as Failed.
constexpr int kJobTimeoutMs = 5 * 60 * 1000;
// In every picture's file name: another version has the pictures kept on disk drawn again.
const char kImageVersion[] = "v2";

// What sets one stream or trailer apart; both tables below use it. The label is placed between
// single quotes in an ffmpeg filter without escaping, so it must not contain a quote.
struct StreamLook
{
    // The two tables differ in form, because the argument builders append differently. A stream
    // entry already has an option and gets ":r=8:d=960" added; a trailer entry is a bare name and
    // gets "=s=640x360:r=25:d=6". Moving an entry between the tables unchanged would break the
    // filter syntax.
    const char *source; // lavfi video source, without size/rate/duration
    int seconds;
    int frequency;
    const char *label;
};

// Films as long as films: made at a low frame rate with the fastest preset, so that the three
// of them (three variants each) are ready within three minutes on two cores. The gradients are
// drawn small and scaled up, which looks the same and costs a tenth.
const StreamLook kStreams[MediaStore::kStreamCount] = {
    {"testsrc2=s=854x480", 16 * 60, 440, "ZELVANO - Flux A"},
    {"smptebars=s=854x480", 17 * 60, 554, "ZELVANO - Flux B"},
    {"gradients=speed=0.03:s=214x120", 16 * 60, 659, "ZELVANO - Flux C"},
};
// The length of each stream when short ones are asked for (tests that need them fast).
const int kShortStreamSeconds[MediaStore::kStreamCount] = {12, 15, 12};
// Frames per second. The key frame distance in streamArguments() is computed from it, so changing
// it keeps the segments at two seconds.
constexpr int kStreamFrameRate = 8;

const StreamLook kTrailers[MediaStore::kTrailerCount] = {
    {"testsrc2", 6, 523, "Bande-annonce A"},
    {"smptebars", 6, 587, "Bande-annonce B"},
    {"rgbtestsrc", 6, 392, "Evenement ZELVANO"},
};

// The search runs once, on the first call, and its result is kept for the life of the process; a
// font installed later is noticed after a restart. An empty result means that streams and trailers
// are made without any text.
QString fontFile()
{
    static const QString found = [] {
        const QStringList candidates = {
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
            QStringLiteral("/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"),
            QStringLiteral("/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"),
        };
        for (const QString &c : candidates) {
            if (QFileInfo::exists(c))
                return c;
        }
        return QString();
    }();
    return found;
}

// Builds one drawtext filter, or an empty string when there is no font, in which case callers must
// leave out the filter and its comma. `extra` is joined on directly, so it has to be empty or
// begin with ':'.
QString drawText(const QString &text, const QString &position, int size, const QString &extra)
{
    const QString font = fontFile();
    if (font.isEmpty())
        return QString();
    // The three strings are put in by one arg() call, so a '%' in one is not taken for a marker of
    // another. The running time "%{pts\:hms}" also survives the later arg() calls, because "%{" is
    // not a numbered marker.
    return QStringLiteral("drawtext=fontfile=%1:text='%2':%3:fontsize=%4:fontcolor=white%5")
        .arg(font, text, position)
        .arg(size)
        .arg(extra);
}

quint32 stableHash(const QString &text)
{
    // FNV-1a over UTF-8: the same colours on every run and machine.
    quint32 h = 2166136261u;
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        // The cast matters for accented letters: where char is signed, bytes from 0x80 up would be
        // extended with one-bits and give another hash than on a machine where char is unsigned.
        h ^= static_cast<unsigned char>(c);
        // Meant to overflow: unsigned arithmetic wraps modulo 2^32, as the hash requires.
        h *= 16777619u;
    }
    return h;
}

QByteArray toJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

QFont makeFont(int pixelSize, bool bold, bool italic = false)
{
    // Sizes are in pixels, not points, so that text fills the fixed boxes of the pictures the same
    // way whatever resolution the platform reports.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Largest font size (down to minSize) at which `text` fits `rect` with word wrap.
QFont fittingFont(const QString &text, const QRect &rect, int maxSize, int minSize)
{
    // Tries sizes in steps of two: for 48 and 22 it measures 48, 46 and so on down to 24.
    for (int size = maxSize; size > minSize; size -= 2) {
        const QFont f = makeFont(size, true);
        const QRect needed
            = QFontMetrics(f).boundingRect(rect, Qt::TextWordWrap | Qt::AlignCenter, text);
        // The width is tested too, because word wrap cannot break a single long word: such a text
        // may be low enough and still stick out at the sides.
        if (needed.height() <= rect.height() && needed.width() <= rect.width())
            return f;
    }
    // The smallest size is returned without being measured, so a very long text can still exceed
    // the box.
    return makeFont(minSize, true);
}

// The colour of a film's tier, along the top of its poster.
QColor tierColour(const QString &forfait)
{
    // The first match wins, so the order counts: "Location PREMIUM" gets the rental purple, not
    // the gold. "gratuit" and "location" match in any letter case, the other two only in capitals;
    // a tier that matches nothing is grey.
    const QString lower = forfait.toLower();
    if (lower.contains(QLatin1String("gratuit")))
        return QColor(0x2E, 0x7D, 0x32);
    if (lower.contains(QLatin1String("location")))
        return QColor(0x7B, 0x1F, 0xA2);
    if (forfait.contains(QLatin1String("PREMIUM")))
        return QColor(0xD4, 0xA0, 0x17);
    if (forfait.contains(QLatin1String("CLASSIQUE")))
        return QColor(0xE5, 0x09, 0x14);
    return QColor(0x55, 0x55, 0x55);
}

// Derives every choice from the seed, so equal seeds give equal pictures, and places everything by
// fractions of the size, so it serves upright and wide pictures alike. It covers the whole area
// and must therefore be painted first.
void paintBackdrop(QPainter &p, const QSize &size, quint32 seed)
{
    // Different bits of the seed feed the values, so they vary separately. Saturation stays within
    // 150 to 229 and brightness within 150 to 209. The hash of an empty title, 2166136261, gives
    // hue 61, saturation 164 and brightness 176.
    const int hue = int(seed % 360);
    const QColor base
        = QColor::fromHsv(hue, 150 + int((seed >> 9) % 80), 150 + int((seed >> 17) % 60));
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, base);
    // A factor of 320 divides the brightness by 3.2, so 176 at the top becomes 55 at the bottom.
    g.setColorAt(1.0, base.darker(320));
    p.fillRect(QRect(QPoint(0, 0), size), g);

    // A low sun and a few bands, like a horizon at dusk.
    const QPointF centre(size.width() * (0.25 + ((seed >> 5) % 50) / 100.0), size.height() * 0.42);
    // The centre lies between 25% and 74% of the width. On a poster 400 wide that is x from 100 to
    // 296, with a radius of 128.
    const qreal radius = size.width() * 0.32;
    QRadialGradient sun(centre, radius);
    sun.setColorAt(0.0, QColor(255, 220, 150, 200));
    sun.setColorAt(1.0, QColor(255, 220, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(centre, radius, radius);

    // Three to five bands, each turned 40 degrees further in hue. They start at 68% of the height,
    // 5% apart and 2.5% high, so a fifth one ends at 90.5%, still inside the picture.
    const int bands = 3 + int(seed % 3);
    for (int i = 0; i < bands; ++i) {
        const QColor band = QColor::fromHsv((hue + 40 * (i + 1)) % 360, 180, 120, 110);
        const qreal y = size.height() * (0.68 + 0.05 * i);
        p.fillRect(QRectF(0, y, size.width(), size.height() * 0.025), band);
    }
    // Hills
    QPainterPath hills;
    // A curve closed along the lower corners. It is filled last, in half-transparent black, and so
    // darkens the bands it covers.
    hills.moveTo(0, size.height() * 0.78);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.66, size.width() * 0.6,
                  size.height() * 0.86, size.width(), size.height() * 0.74);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    hills.closeSubpath();
    p.fillPath(hills, QColor(0, 0, 0, 120));
}

// Draws the letter as a filled outline of ten points, so it needs no font and works where
// canDrawText() is false. The slanted stroke joins the right 30% of the top bar to the left 30% of
// the bottom bar.
void paintZ(QPainter &p, const QRectF &box, const QColor &colour)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal t = h * 0.18; // thickness of the bars
    QPainterPath z;
    z.moveTo(box.left(), box.top());
    z.lineTo(box.left() + w, box.top());
    z.lineTo(box.left() + w, box.top() + t);
    z.lineTo(box.left() + w * 0.30, box.top() + h - t);
    z.lineTo(box.left() + w, box.top() + h - t);
    z.lineTo(box.left() + w, box.top() + h);
    z.lineTo(box.left(), box.top() + h);
    z.lineTo(box.left(), box.top() + h - t);
    z.lineTo(box.left() + w * 0.70, box.top() + t);
    z.lineTo(box.left(), box.top() + t);
    z.closeSubpath();
    p.fillPath(z, colour);
}

// The start of an ffmpeg command whose inputs are the picture of lavfi source `source` and a
// tone of `frequency` Hz lasting `seconds`.
QStringList lavfiInputs(const QString &source, int frequency, int seconds)
{
    // The order of the inputs is relied on: the picture is input 0 and the tone input 1, which
    // streamArguments() addresses as "0:v" and "1:a". "-f lavfi" applies to the next "-i" only,
    // hence twice. "-nostdin" and "-y" keep ffmpeg from waiting for an answer nobody gives, and
    // "-loglevel error" keeps the output short enough to quote in a failure message.
    return {
        QStringLiteral("-nostdin"),
        QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"),
        QStringLiteral("error"),
        QStringLiteral("-y"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        source,
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2")
            .arg(frequency)
            .arg(seconds),
    };
}

} // namespace

MediaStore::MediaStore(const QString &rootDir, StreamLength length, QObject *parent)
    : QObject(parent)
    , m_root(rootDir)
    , m_length(length)
{
    // Streams of twelve seconds were kept under these names before films got their length.
    for (int i = 0; i < kStreamCount; ++i)
        QDir(m_root + QStringLiteral("/streams/stream_%1").arg(i)).removeRecursively();
    // The job list is filled here and must not grow later: the queue, m_running and the process
    // callbacks hold pointers to its elements, which an append could move. Streams come before
    // trailers, and prepareAll() queues them in that order.
    for (int i = 0; i < kStreamCount; ++i)
        m_jobs.append(Job {QStringLiteral("stream_%1").arg(i), true, i, State::Missing, {}});
    for (int i = 0; i < kTrailerCount; ++i)
        m_jobs.append(Job {QStringLiteral("trailer_%1").arg(i), false, i, State::Missing, {}});
    for (Job &j : m_jobs) {
        const QString path = j.isStream ? streamDir(j.index) : trailerFile(j.index);
        // Files left by an earlier run count as done, so ffmpeg is not run again for them. For a
        // stream the master playlist stands for the whole folder.
        if (j.isStream ? QFileInfo::exists(path + QStringLiteral("/master.m3u8"))
                       : QFileInfo::exists(path)) {
            j.state = State::Ready;
        }
    }
}

MediaStore::~MediaStore()
{
    if (m_process) {
        // Disconnected first, so that the end of the killed process does not call finishJob() on
        // an object being destroyed. The ".part" output it leaves is cleared when that job is next
        // started.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
        delete m_process;
        m_process = nullptr;
    }
    for (Job &j : m_jobs) {
        // Whoever still waits is told false, so each callback given to ensure() is called even
        // when the store goes away first. The list is emptied before the calls, so none is called
        // twice.
        const auto waiters = std::exchange(j.waiters, {});
        for (const auto &w : waiters)
            w(false);
    }
}

// The two lengths have separate folders, so a short stream kept on disk is never taken for one of
// film length, and both can exist side by side.
QString MediaStore::streamDir(int index) const
{
    return m_root
        + (m_length == StreamLength::Film ? QStringLiteral("/streams/film_%1")
                                          : QStringLiteral("/streams/short_%1"))
              .arg(index);
}

QString MediaStore::trailerFile(int index) const
{
    return m_root + QStringLiteral("/trailers/trailer_%1.mp4").arg(index);
}

int MediaStore::streamIndexFor(qint64 movieId)
{
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. With three streams, film 7 gives 1, and -1 gives -1, then 2, which is
    // a usable index.
    return int(((movieId % kStreamCount) + kStreamCount) % kStreamCount);
}

int MediaStore::trailerIndexFor(qint64 movieId)
{
    // Films share the first two trailers only; the third entry of the table is never chosen here.
    // -3 gives -1, then 1.
    return int(((movieId % 2) + 2) % 2);
}

// False when the application object is a plain QCoreApplication or there is none. The pictures
// then show the drawn letter instead of text and are kept under other file names.
bool MediaStore::canDrawText()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Jobs that are ready, queued or running are left alone, while failed ones are tried again.
// Nothing is started within this call; see enqueue().
void MediaStore::prepareAll()
{
    for (Job &j : m_jobs) {
        if (j.state == State::Missing || j.state == State::Failed)
            enqueue(&j);
    }
}

// A failed job counts as not ready, so this can stay false after allJobsFinished() has been
// emitted.
bool MediaStore::allReady() const
{
    for (const Job &j : m_jobs) {
        if (j.state != State::Ready)
            return false;
    }
    return true;
}

bool MediaStore::busy() const
{
    return m_running != nullptr || !m_queue.isEmpty();
}

// The pointer stays valid because the list does not change size after construction. An unknown
// index gives null, which ensure() answers with false.
MediaStore::Job *MediaStore::job(bool stream, int index)
{
    for (Job &j : m_jobs) {
        if (j.isStream == stream && j.index == index)
            return &j;
    }
    return nullptr;
}

void MediaStore::ensureStream(int index, std::function<void(bool)> done)
{
    ensure(job(true, index), std::move(done));
}

void MediaStore::ensureTrailer(int index, std::function<void(bool)> done)
{
    ensure(job(false, index), std::move(done));
}

// Calls `done` once: before returning when the file is ready or the job unknown, otherwise later
// from finishJob() or the destructor. Callers must cope with both. A failed job is tried again on
// each new request, and a running one just gains a waiter.
void MediaStore::ensure(Job *j, std::function<void(bool)> done)
{
    if (!j) {
        done(false);
        return;
    }
    if (j->state == State::Ready) {
        done(true);
        return;
    }
    j->waiters.append(std::move(done));
    if (j->state == State::Missing || j->state == State::Failed) {
        enqueue(j);
    } else if (j->state == State::Queued) {
        // Someone is waiting for it: move it to the front of the queue.
        m_queue.removeAll(j);
        // With stream_1, stream_2 and trailer_0 queued, a request for trailer_0 gives trailer_0,
        // stream_1, stream_2. The running job is not interrupted.
        m_queue.prepend(j);
    }
}

void MediaStore::enqueue(Job *j)
{
    j->state = State::Queued;
    if (!m_queue.contains(j))
        m_queue.append(j);
    // Started from the event loop, so no callback runs before the caller has returned. Several
    // jobs queued in a row post several calls, of which startNext() ignores the surplus. When a
    // job is running, finishJob() sees to the next one.
    if (!m_running)
        QTimer::singleShot(0, this, &MediaStore::startNext);
}

QStringList MediaStore::streamArguments(const Job &j, const QString &outDir) const
{
    const StreamLook &look = kStreams[j.index];
    const int seconds
        = m_length == StreamLength::Film ? look.seconds : kShortStreamSeconds[j.index];
    const QString source = QStringLiteral("%1:r=%2:d=%3")
                               .arg(QLatin1String(look.source))
                               .arg(kStreamFrameRate)
                               .arg(seconds);
    // At 8 frames a second this is 16 frames. Minimum and maximum distance are set equal and
    // scene-cut detection is off, so the variants have their key frames at the same moments and
    // their segments line up, which lets a player switch between them. A stream of 16 minutes has
    // 480 segments per variant, within the three digits of the file names.
    const QString keyFrames = QString::number(2 * kStreamFrameRate); // one per 2-s segment
    // Title and running time burnt into the picture, then each variant's name.
    QString graph = QStringLiteral("[0:v]scale=854:480,");
    const QString title = drawText(QLatin1String(look.label), QStringLiteral("x=(w-tw)/2:y=h*0.30"),
                                   44, QStringLiteral(":borderw=3"));
    // Both texts use the same font, so when the title is not empty the running time is not either,
    // and no stray comma gets into the graph.
    if (!title.isEmpty()) {
        graph += title + QLatin1Char(',')
            + drawText(QStringLiteral("%{pts\\:hms}"), QStringLiteral("x=(w-tw)/2:y=h*0.55"), 40,
                       QStringLiteral(":borderw=3"))
            + QLatin1Char(',');
    }
    // One picture is generated and split three ways, so the variants show the same moment. Each
    // branch then ends in its own output: the first becomes ";[a]scale=426:240,drawtext=...[v0]",
    // or without a font ";[a]scale=426:240[v0]". The third uses "null", which passes the picture
    // on, as it already has its size.
    graph += QStringLiteral("split=3[a][b][c]");
    const char *const names[] = {"240p", "360p", "480p"};
    const char *const scales[] = {"scale=426:240", "scale=640:360", "null"};
    const int sizes[] = {16, 22, 28};
    const char *const inputs[] = {"a", "b", "c"};
    for (int v = 0; v < 3; ++v) {
        graph += QStringLiteral(";[%1]%2").arg(QLatin1String(inputs[v]), QLatin1String(scales[v]));
        const QString label
            = drawText(QLatin1String(names[v]), QStringLiteral("x=10:y=10"), sizes[v],
                       QStringLiteral(":box=1:boxcolor=black@0.6:boxborderw=6"));
        if (!label.isEmpty())
            graph += QLatin1Char(',') + label;
        graph += QStringLiteral("[v%1]").arg(v);
    }
    // The tone is mapped three times because each variant in "-var_stream_map" needs an audio
    // stream of its own, a:0 to a:2. The names given there replace "%v" in the paths and must
    // match the folders made in startNext().
    return lavfiInputs(source, look.frequency, seconds)
        + QStringList {
            QStringLiteral("-filter_complex"),
            graph,
            QStringLiteral("-map"),
            QStringLiteral("[v0]"),
            QStringLiteral("-map"),
            QStringLiteral("[v1]"),
            QStringLiteral("-map"),
            QStringLiteral("[v2]"),
            QStringLiteral("-map"),
            QStringLiteral("1:a"),
            QStringLiteral("-map"),
            QStringLiteral("1:a"),
            QStringLiteral("-map"),
            QStringLiteral("1:a"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-profile:v"),
            QStringLiteral("main"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-g"),
            keyFrames,
            QStringLiteral("-keyint_min"),
            keyFrames,
            QStringLiteral("-sc_threshold"),
            QStringLiteral("0"),
            QStringLiteral("-b:v:0"),
            QStringLiteral("400k"),
            QStringLiteral("-b:v:1"),
            QStringLiteral("800k"),
            QStringLiteral("-b:v:2"),
            QStringLiteral("1400k"),
            // MP3 sound: the same for every variant, and made ten times faster than AAC.
            QStringLiteral("-c:a"),
            QStringLiteral("libmp3lame"),
            QStringLiteral("-b:a"),
            QStringLiteral("96k"),
            QStringLiteral("-ac"),
            QStringLiteral("2"),
            QStringLiteral("-f"),
            QStringLiteral("hls"),
            QStringLiteral("-hls_time"),
            QStringLiteral("2"),
            QStringLiteral("-hls_playlist_type"),
            QStringLiteral("vod"),
            QStringLiteral("-hls_segment_type"),
            QStringLiteral("mpegts"),
            QStringLiteral("-hls_segment_filename"),
            outDir + QStringLiteral("/%v/seg_%03d.ts"),
            QStringLiteral("-master_pl_name"),
            QStringLiteral("master.m3u8"),
            QStringLiteral("-var_stream_map"),
            QStringLiteral("v:0,a:0,name:240p v:1,a:1,name:360p v:2,a:2,name:480p"),
            outDir + QStringLiteral("/%v/index.m3u8"),
        };
}

QStringList MediaStore::trailerArguments(const Job &j, const QString &outFile) const
{
    const StreamLook &look = kTrailers[j.index];
    const QString source = QStringLiteral("%1=s=640x360:r=25:d=%2")
                               .arg(QLatin1String(look.source))
                               .arg(look.seconds);
    QString filter = drawText(QLatin1String(look.label), QStringLiteral("x=(w-tw)/2:y=h*0.40"), 34,
                              QStringLiteral(":borderw=3"));
    // "-vf" needs a filter, so without a font the one that changes nothing is used.
    if (filter.isEmpty())
        filter = QStringLiteral("null");
    // "-f mp4" has to be given because the output name ends in ".part", from which ffmpeg could
    // not tell the format. "+faststart" moves the index to the front of the file, so playing can
    // begin before all of it has arrived.
    return lavfiInputs(source, look.frequency, look.seconds)
        + QStringList {
            QStringLiteral("-vf"),       filter,
            QStringLiteral("-c:v"),      QStringLiteral("libx264"),
            QStringLiteral("-preset"),   QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"),  QStringLiteral("yuv420p"),
            QStringLiteral("-b:v"),      QStringLiteral("600k"),
            QStringLiteral("-c:a"),      QStringLiteral("aac"),
            QStringLiteral("-b:a"),      QStringLiteral("96k"),
            QStringLiteral("-movflags"), QStringLiteral("+faststart"),
            QStringLiteral("-shortest"), QStringLiteral("-f"),
            QStringLiteral("mp4"),       outFile,
        };
}

void MediaStore::startNext()
{
    // Makes surplus calls harmless and keeps ffmpeg to one run at a time.
    if (m_running || m_queue.isEmpty())
        return;
    Job *j = m_queue.takeFirst();
    m_running = j;
    j->state = State::Running;

    const QString finalPath = j->isStream ? streamDir(j->index) : trailerFile(j->index);
    // Lies beside the final path, so the rename at the end stays within one folder. A run that is
    // cut off leaves only this name behind, which the constructor does not take for a finished
    // file.
    const QString partPath = finalPath + QStringLiteral(".part");
    QStringList args;
    if (j->isStream) {
        // Segments of an interrupted run are removed first, or they would end up among the new
        // ones.
        QDir(partPath).removeRecursively();
        for (const char *v : {"240p", "360p", "480p"})
            QDir().mkpath(partPath + QLatin1Char('/') + QLatin1String(v));
        args = streamArguments(*j, partPath);
    } else {
        QDir().mkpath(QFileInfo(finalPath).absolutePath());
        QFile::remove(partPath);
        args = trailerArguments(*j, partPath);
    }

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        // No process exists yet, so the job is finished directly. Jobs behind it fail the same
        // way, one per turn of the event loop, and their waiters get false.
        finishJob(j, false, QStringLiteral("ffmpeg not found in PATH"));
        return;
    }
    m_process = new QProcess(this);
    // ffmpeg reports errors on standard error; merged, they are part of what readAll() returns for
    // the failure message.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *process = m_process;
    // A child of the process, so it is deleted along with it and cannot fire into a later job. The
    // kill ends in finished() with a crash status, which counts as failure.
    auto timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, process, [process] { process->kill(); });
    timeout->start(kJobTimeoutMs);
    connect(process, &QProcess::finished, this,
            [this, j, process, partPath, finalPath](int exitCode, QProcess::ExitStatus status) {
                const QByteArray output = process->readAll();
                // Deleted later, not here, because this code runs inside a signal of that very
                // object.
                process->deleteLater();
                m_process = nullptr;
                bool ok = status == QProcess::NormalExit && exitCode == 0;
                if (ok) {
                    if (j->isStream) {
                        // The old result has to go first: QDir::rename() and QFile::rename() do
                        // not replace something that exists.
                        QDir(finalPath).removeRecursively();
                        ok = QDir().rename(partPath, finalPath)
                            && QFileInfo::exists(finalPath + QStringLiteral("/master.m3u8"));
                    } else {
                        QFile::remove(finalPath);
                        ok = QFile::rename(partPath, finalPath);
                    }
                }
                // The last 400 characters are kept, since ffmpeg's final lines usually name the
                // reason.
                finishJob(j, ok,
                          ok ? QString()
                             : QStringLiteral("ffmpeg failed (%1): %2")
                                   .arg(exitCode)
                                   .arg(QString::fromLocal8Bit(output).trimmed().right(400)));
            });
    connect(process, &QProcess::errorOccurred, this, [this, j, process](QProcess::ProcessError e) {
        // finished() does not follow a failed start, so only that case is cleaned up here.
        // Handling the other errors too would finish the same job twice.
        if (e != QProcess::FailedToStart)
            return; // crashes and kills also end in finished()
        process->deleteLater();
        m_process = nullptr;
        finishJob(j, false, QStringLiteral("ffmpeg could not be started"));
    });
    process->start(ffmpeg, args);
}

void MediaStore::finishJob(Job *j, bool ok, const QString &message)
{
    // State and m_running are settled before the waiters are called, so one that asks again at
    // once sees the outcome and can queue a new try.
    j->state = ok ? State::Ready : State::Failed;
    if (!ok)
        qWarning("zelvano-local-service: cannot make %s: %s", qPrintable(j->key),
                 qPrintable(message));
    if (m_running == j)
        m_running = nullptr;
    // Taken out of the job first: a waiter may call ensure() for the same job and append to the
    // list, which must not change while it is being walked.
    const auto waiters = std::exchange(j->waiters, {});
    for (const auto &w : waiters)
        w(ok);
    // Tested after the waiters have run, as they may have queued more. The signal means that
    // nothing is left to do, not that all went well: it also comes after failures, and again after
    // each later job that empties the queue.
    if (!m_queue.isEmpty()) {
        QTimer::singleShot(0, this, &MediaStore::startNext);
    } else if (!m_running) {
        Q_EMIT allJobsFinished();
    }
}

// ---------------------------------------------------------------- pictures

QByteArray MediaStore::cachedImage(const QString &name, const std::function<QByteArray()> &draw)
{
    const QString dir = m_root + QStringLiteral("/images");
    // Gives for example "images/v2_film_7.jpg", or "images/v2_film_7_plain.jpg" where text cannot
    // be drawn. With separate names, a picture without text is not served once text is available.
    const QString path = QStringLiteral("%1/%2_%3%4.jpg")
                             .arg(dir, QLatin1String(kImageVersion), name,
                                  canDrawText() ? QString() : QStringLiteral("_plain"));
    QFile cached(path);
    if (cached.open(QIODevice::ReadOnly))
        return cached.readAll();
    const QByteArray bytes = draw();
    QDir().mkpath(dir);
    // Written under a temporary name and renamed when complete, so half a picture is not found
    // under the final name. If writing fails, the caller still gets the picture and it is drawn
    // again next time.
    QFile out(path + QStringLiteral(".tmp"));
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
        // Closed before the rename so that buffered bytes reach the file; the old file is removed
        // because rename() does not overwrite.
        out.close();
        QFile::remove(path);
        out.rename(path);
    }
    return bytes;
}

QByteArray MediaStore::poster(const MovieRow &movie)
{
    // `movie` can be captured by reference because cachedImage() calls the function before it
    // returns, if at all.
    return cachedImage(QStringLiteral("film_%1").arg(movie.id), [&movie] {
        const QSize size(400, 600);
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The image starts with undefined pixels, and the backdrop covers them all. The seed is
        // the title alone, so episodes with the same title share a backdrop.
        paintBackdrop(p, size, stableHash(movie.title));
        p.fillRect(QRect(0, 0, size.width(), 8), tierColour(movie.forfait));
        if (canDrawText()) {
            // Title
            const QRect titleBox(24, 150, size.width() - 48, 230);
            p.setFont(fittingFont(movie.title, titleBox, 48, 22));
            p.setPen(QColor(0, 0, 0, 160));
            // A dark copy two pixels down and to the right goes first, then the white text over
            // it, so the title stays legible on bright parts.
            p.drawText(titleBox.translated(2, 2), Qt::TextWordWrap | Qt::AlignCenter, movie.title);
            p.setPen(Qt::white);
            p.drawText(titleBox, Qt::TextWordWrap | Qt::AlignCenter, movie.title);
            // Episode line
            if (!movie.saison.isEmpty() || !movie.episode.isEmpty()) {
                p.setFont(makeFont(22, true));
                p.setPen(QColor(0xF5, 0xC5, 0x18));
                p.drawText(
                    QRect(24, 390, size.width() - 48, 34), Qt::AlignCenter,
                    QStringLiteral("Saison %1 · Épisode %2").arg(movie.saison, movie.episode));
            }
            // Author and category
            p.setFont(makeFont(18, false, true));
            p.setPen(QColor(235, 235, 235));
            p.drawText(QRect(24, 470, size.width() - 48, 28), Qt::AlignCenter,
                       QStringLiteral("Un film de %1").arg(movie.auteur));
            p.setFont(makeFont(15, false));
            p.drawText(QRect(24, 500, size.width() - 48, 24), Qt::AlignCenter, movie.categorie);
            // Brand
            QFont brand = makeFont(18, true);
            brand.setLetterSpacing(QFont::AbsoluteSpacing, 3);
            p.setFont(brand);
            p.setPen(QColor(0xE5, 0x09, 0x14));
            p.drawText(QRect(0, size.height() - 44, size.width(), 30), Qt::AlignCenter,
                       QStringLiteral("ZELVANO"));
        } else {
            paintZ(p, QRectF(size.width() / 2.0 - 40, size.height() - 110, 80, 80),
                   QColor(0xE5, 0x09, 0x14));
        }
        // Painting must be finished before the image is encoded.
        p.end();
        return toJpeg(image);
    });
}

QByteArray MediaStore::eventImage(const EventRow &event)
{
    return cachedImage(QStringLiteral("event_%1").arg(event.id), [&event] {
        const QSize size(800, 450);
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The suffix changes the seed, so an event and a film of the same title do not get the
        // same backdrop.
        paintBackdrop(p, size, stableHash(event.title + QStringLiteral("#event")));
        // Spotlights
        for (int i = 0; i < 3; ++i) {
            // Centred on the top edge at x 160, 400 and 640, with a radius of 405, so the three
            // overlap. Each is filled over the whole picture, because the gradient is fully
            // transparent beyond its radius.
            QRadialGradient spot(QPointF(size.width() * (0.2 + 0.3 * i), 0), size.height() * 0.9);
            spot.setColorAt(0.0, QColor(255, 255, 255, 70));
            spot.setColorAt(1.0, QColor(255, 255, 255, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(spot);
            p.drawRect(QRect(QPoint(0, 0), size));
        }
        if (canDrawText()) {
            p.setFont(makeFont(18, true));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE5, 0x09, 0x14));
            p.drawRoundedRect(QRect(28, 26, 150, 32), 16, 16);
            p.setPen(Qt::white);
            p.drawText(QRect(28, 26, 150, 32), Qt::AlignCenter, QStringLiteral("ÉVÉNEMENT"));
            const QRect titleBox(40, 110, size.width() - 80, 180);
            // Measured against the same box and alignment as the drawing below; otherwise the size
            // found would not hold.
            p.setFont(fittingFont(event.title, titleBox, 52, 24));
            p.setPen(QColor(0, 0, 0, 160));
            p.drawText(titleBox.translated(2, 2), Qt::TextWordWrap | Qt::AlignCenter, event.title);
            p.setPen(Qt::white);
            p.drawText(titleBox, Qt::TextWordWrap | Qt::AlignCenter, event.title);
            p.setFont(makeFont(22, true));
            p.setPen(QColor(0xF5, 0xC5, 0x18));
            p.drawText(QRect(40, 310, size.width() - 80, 34), Qt::AlignCenter, event.date);
            p.setFont(makeFont(20, false));
            p.setPen(QColor(240, 240, 240));
            p.drawText(QRect(40, 350, size.width() - 80, 30), Qt::AlignCenter, event.lieu);
        } else {
            // Without text the letter stands alone in the middle, from 350 to 450 across and from
            // 175 to 275 down.
            paintZ(p, QRectF(size.width() / 2.0 - 50, size.height() / 2.0 - 50, 100, 100),
                   QColor(0xE5, 0x09, 0x14));
        }
        p.end();
        return toJpeg(image);
    });
}

QByteArray MediaStore::logo()
{
    return cachedImage(QStringLiteral("logo"), [] {
        const QSize size(512, 512);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red(0xE5, 0x09, 0x14);
        if (canDrawText()) {
            // Leaves room for the name: the letter ends at y 300 and the text box starts at 330.
            paintZ(p, QRectF(156, 70, 200, 230), red);
            QFont f = makeFont(64, true);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
            p.setFont(f);
            p.setPen(red);
            p.drawText(QRect(0, 330, size.width(), 90), Qt::AlignCenter, QStringLiteral("ZELVANO"));
        } else {
            // Larger and centred when there is no name below: margins of 131 at the sides and 121
            // above and below make up the 512 pixels.
            paintZ(p, QRectF(131, 121, 250, 270), red);
        }
        p.end();
        return toJpeg(image);
    });
}

} // namespace zelvano::ls
