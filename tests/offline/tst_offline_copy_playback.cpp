// The whole road of an offline copy: a rented film copied from the local service's media store,
// the service stopped, the local playlist played by libmpv to its end from disk; the same for
// streams as other packagers write them (fMP4 with an init section, AES-128 with its key, sound
// and subtitles in playlists of their own).

#include "await_task.h"
#include "media_server.h"
#include "movie.h"
#include "mpv_player.h"
#include "rental_download_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>
#include <zelvano/local_service.h>

#include <clocale>
#include <memory>

namespace {

// Makes offline copies of HLS streams, takes the server away, then plays the copies with libmpv.
// One test copies a film through a running local service; the other has ffmpeg package a short
// film in several ways and copies it from a plain media server. Both hand the local playlist to
// playToEnd, which runs a player without output and gathers what its events report into a
// Playback. The server must be gone before playToEnd is called, otherwise a playlist still
// pointing at it could play unnoticed.
struct MpvDeleter
{
    void operator()(mpv_handle *handle) const { mpv_terminate_destroy(handle); }
};

struct Playback
{
    // The defaults describe a failed playback, so the early returns of playToEnd, on a failed
    // start or a minute of silence, fail the caller's first check.
    bool reachedEnd = false;
    int error = 0;
    double duration = 0.0;
    // The greatest position reported, in seconds. Compared with the duration, it shows whether
    // playback really got to the last segment.
    double lastPosition = 0.0;
    // The kinds of the tracks the file opened with: "video audio".
    QStringList tracks;
};

// Plays a local file without picture or sound, as fast as it decodes, opening local files only
// (as the player does for a copy).
Playback playToEnd(const QString &path)
{
    Playback playback;
    // libmpv refuses a numeric locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    const std::unique_ptr<mpv_handle, MpvDeleter> mpv(mpv_create());
    // Held in a named variable because the option list below keeps only a pointer into its bytes.
    const QByteArray lavf = MpvPlayer::demuxerOptions(path);
    // These are set between creation and mpv_initialize, so they are in force before the player
    // starts. With null outputs and "untimed", a film takes as long as its decoding, not its
    // running time.
    for (const auto &[name, value] :
         {std::pair {"vo", "null"}, std::pair {"ao", "null"}, std::pair {"untimed", "yes"},
          std::pair {"hwdec", "no"}, std::pair {"demuxer-lavf-o", lavf.constData()}})
        mpv_set_option_string(mpv.get(), name, value);
    if (mpv_initialize(mpv.get()) < 0)
        return playback;
    // Observed before the file is loaded, so that early values are not missed. Both use the reply
    // id 0, which is why the loop tells them apart by name.
    mpv_observe_property(mpv.get(), 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv.get(), 0, "duration", MPV_FORMAT_DOUBLE);
    const QByteArray file = path.toUtf8();
    const char *command[] = {"loadfile", file.constData(), nullptr};
    mpv_command(mpv.get(), command);
    for (;;) {
        // The 60 seconds bound the silence between two events, not the whole playback: each event
        // starts the wait afresh.
        const mpv_event *event = mpv_wait_event(mpv.get(), 60);
        if (event->event_id == MPV_EVENT_NONE)
            return playback; // nothing for a minute: stuck
        if (event->event_id == MPV_EVENT_FILE_LOADED) {
            // The string belongs to the caller and is released with mpv_free, once the JSON has
            // been parsed out of it.
            char *list = mpv_get_property_string(mpv.get(), "track-list");
            const QJsonArray tracks = QJsonDocument::fromJson(list).array();
            mpv_free(list);
            for (const QJsonValue &track : tracks)
                playback.tracks.append(track[QLatin1String("type")].toString());
        } else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto *property = static_cast<const mpv_event_property *>(event->data);
            // A property with no value yet, or none any more, is announced with another format and
            // no data to read. Skipping it avoids reading through a null pointer and keeps the
            // last good value.
            if (property->format != MPV_FORMAT_DOUBLE)
                continue;
            const double value = *static_cast<const double *>(property->data);
            if (qstrcmp(property->name, "duration") == 0)
                playback.duration = value;
            else
                playback.lastPosition = std::max(playback.lastPosition, value);
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            // A file can also end on an error or a stop, so only the end-of-file reason counts as
            // having played through.
            playback.reachedEnd = end->reason == MPV_END_FILE_REASON_EOF;
            playback.error = end->error;
            return playback;
        }
    }
}

} // namespace

class TestOfflineCopyPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedFilmPlaysWithTheServiceStopped();
    void copiesOfOtherPackagersPlayOffline_data();
    void copiesOfOtherPackagersPlayOffline();
};

void TestOfflineCopyPlayback::copiedFilmPlaysWithTheServiceStopped()
{
    QTemporaryDir serviceData;
    zelvano::LocalServiceOptions options;
    options.dataDir = serviceData.path();
    options.prepareMedia = false;
    options.shortStreams = true;
    // Held by pointer so that the test can destroy the service halfway, while the application
    // context lives on.
    auto service = std::make_unique<zelvano::LocalService>(options);
    QVERIFY2(service->start(), qPrintable(service->errorString()));

    // Built after the service has started, since it takes the address the service answers on.
    TestSupport::TestContext context(AppContext::Options {.apiBaseUrl = service->apiBaseUrl()});
    AppContext &app = context.context();
    const QList<Movie> rentals = TestSupport::awaitTask(app.movieService().getRentalMovies());
    QVERIFY(!rentals.isEmpty());
    const Movie film = rentals.constFirst();

    // The stream is made by ffmpeg on its first request: allow for it.
    RentalDownload *job = app.downloads()->start(film, 7);
    QTRY_VERIFY_WITH_TIMEOUT(!job->running(), 100'000);
    QCOMPARE(job->status(), RentalDownload::State::Completed);
    QVERIFY(job->estimatedBytes() > 0);

    // From here on nothing answers at the service's address: the availability check and the
    // playback have only the disk to rely on.
    service.reset();
    QVERIFY(app.rentals().isAvailable(film.id()));
    const Playback playback = playToEnd(app.rentals().getRental(film.id())->playlistPath());
    QVERIFY(playback.reachedEnd);
    QCOMPARE(playback.error, 0);
    // The service's streams run 12 or 15 s; every segment decodes, up to the last.
    QVERIFY2(playback.duration >= 11.5, qPrintable(QString::number(playback.duration)));
    // Half a second of slack, as the last reported position falls a little short of the end: for a
    // film of 12 s, 11.5 s is enough.
    QVERIFY2(playback.lastPosition >= playback.duration - 0.5,
             qPrintable(QString::number(playback.lastPosition)));
}

// Each row's options are appended to a common ffmpeg command, so they may add streams to those
// already mapped. In the last row "%v" is the variant's number: picture and subtitles go to
// out_0.m3u8, sound to out_1.m3u8, and index.m3u8 is the master naming both. Every row must end up
// with an index.m3u8, the name the copy is asked for.
void TestOfflineCopyPlayback::copiesOfOtherPackagersPlayOffline_data()
{
    // The muxer's options, "%1" standing for the stream's folder, the output last.
    QTest::addColumn<QStringList>("options");
    QTest::newRow("fMP4 segments after an init section") << QStringList {
        "-pix_fmt",        "yuv444p",      "-hls_segment_type", "fmp4", "-hls_segment_filename",
        "%1/seg_%03d.m4s", "%1/index.m3u8"};
    QTest::newRow("AES-128 with a relative key") << QStringList {"-pix_fmt",
                                                                 "yuv420p",
                                                                 "-hls_key_info_file",
                                                                 "%1/keyinfo",
                                                                 "-hls_segment_filename",
                                                                 "%1/seg_%03d.ts",
                                                                 "%1/index.m3u8"};
    // The sound and the subtitles in playlists of their own, grouped by the master.
    QTest::newRow("sound and subtitles as renditions")
        << QStringList {"-map",
                        "2:s",
                        "-c:s",
                        "webvtt",
                        "-master_pl_name",
                        "index.m3u8",
                        "-var_stream_map",
                        "v:0,s:0,agroup:aud,sgroup:subs a:0,agroup:aud,language:fr,default:yes",
                        "-hls_segment_filename",
                        "%1/seg_%v_%03d.ts",
                        "%1/out_%v.m3u8"};
}

void TestOfflineCopyPlayback::copiesOfOtherPackagersPlayOffline()
{
    QFETCH(QStringList, options);
    QTemporaryDir media;
    const QString stream = media.filePath(QStringLiteral("movies/pack"));
    QVERIFY(QDir().mkpath(stream));
    // The file is closed when the lambda returns, so its content is on disk before ffmpeg starts.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(stream + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Sixteen bytes, the key length AES-128 requires.
    write(QStringLiteral("enc.key"), QByteArray("0123456789abcdef"));
    // The first line is the key's address as written in the playlist, here relative to it; the
    // second is the path where ffmpeg reads the key.
    write(QStringLiteral("keyinfo"), "enc.key\n" + stream.toUtf8() + "/enc.key\n");
    // An input of every ffmpeg run, though only the row that maps "2:s" puts it in the stream.
    write(QStringLiteral("sub.vtt"), "WEBVTT\n\n00:00:00.500 --> 00:00:05.000\nBonjour\n");
    // Only the lowest-numbered marker is replaced, so "%1/seg_%03d.ts" gets its folder and keeps
    // "%03d" for ffmpeg to number the segments. Options without a marker come out unchanged.
    for (QString &option : options)
        option = option.arg(stream);
    QProcess ffmpeg;
    // At 25 frames a second, a key frame every 50 frames falls every 2 s, matching the segment
    // length: 6 s give three segments. The row's options come last because they end with the
    // output file.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList {"-y",
                              "-loglevel",
                              "error",
                              "-f",
                              "lavfi",
                              "-i",
                              "testsrc2=size=320x180:rate=25:duration=6",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=48000:duration=6",
                              "-i",
                              stream + QStringLiteral("/sub.vtt"),
                              "-map",
                              "0:v",
                              "-map",
                              "1:a",
                              "-c:v",
                              "libx264",
                              "-preset",
                              "veryfast",
                              "-g",
                              "50",
                              "-c:a",
                              "aac",
                              "-b:a",
                              "64k",
                              "-f",
                              "hls",
                              "-hls_time",
                              "2",
                              "-hls_playlist_type",
                              "vod"}
                     + options);
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());

    auto server = std::make_unique<TestSupport::MediaServer>(media.path());
    TestSupport::TestContext context;
    RentalDownloadService &rentals = context.context().rentals();
    // Whatever stream is asked for, the answer is the packaged one, so the film's own stream name
    // plays no part. The server is captured by reference and must exist for as long as the copy
    // runs.
    rentals.setStreamAddress([&server](const QString &) {
        return server->url(QStringLiteral("/media/movies/pack/index.m3u8"));
    });
    const Movie film(77, "Copie", "Film", {}, {}, {}, {}, {}, 1500.0, "Location", "pack.m3u8", {},
                     {});
    const Status copied = TestSupport::awaitTask(rentals.download(film, 7, {}));
    QVERIFY2(copied.ok(), qPrintable(copied.ok() ? QString() : copied.failure().message));
    // Stopped only after the copy has succeeded and before the playlist is opened, so the playback
    // cannot fetch a missing key, init section or rendition.
    server.reset();

    // Everything it plays with is in the folder, under local names only.
    const QString playlistPath = rentals.getRental(film.id())->playlistPath();
    QFile playlist(playlistPath);
    QVERIFY(playlist.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(playlist.readAll());
    // No absolute web address and no step out of the folder may remain. The whole text is shown on
    // failure, to reveal which line kept one.
    QVERIFY2(!text.contains(QStringLiteral("http")) && !text.contains(QStringLiteral("..")),
             qPrintable(text));
    const Playback playback = playToEnd(playlistPath);
    QVERIFY(playback.reachedEnd);
    QCOMPARE(playback.error, 0);
    // The source lasts 6 s; the half second allows for rounding at the segments' ends, while
    // losing one 2 s segment would fail.
    QVERIFY2(playback.duration >= 5.5, qPrintable(QString::number(playback.duration)));
    // Picture and sound, whichever playlist carries the sound.
    QVERIFY2(playback.tracks.contains("video") && playback.tracks.contains("audio"),
             qPrintable(playback.tracks.join(' ')));
    QVERIFY2(playback.lastPosition >= playback.duration - 0.5,
             qPrintable(QString::number(playback.lastPosition)));
}

QTEST_MAIN(TestOfflineCopyPlayback)
#include "tst_offline_copy_playback.moc"
