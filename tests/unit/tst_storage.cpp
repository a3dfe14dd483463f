/*
 * Tests what is kept on the device: typed preferences in a JSON file, the session and playback
 * positions stored through them, rental copies made of a folder per film plus index keys in the
 * same store, and decoded images held in memory. Each test that touches the disk works in its own
 * temporary folder. Several open a second PreferenceStore on the same path, to see what reached
 * the file instead of what the first store may hold in memory. Expiry is tested by passing the
 * rental service a clock that the test controls.
 */
#include "decoded_image_cache.h"
#include "hls_quality_service.h"
#include "movie.h"
#include "preference_store.h"
#include "prefs_service.h"
#include "rental_download_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ARGB32 takes four bytes a pixel, so a side of 100 makes an image of 100 * 100 * 4 = 40,000
// bytes, the unit the cache limits below are counted in.
QImage imageOfBytes(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preferenceFileIsOwnerOnlyAndTyped()
    {
        QTemporaryDir dir;
        // The config folder does not exist yet, so the first write can succeed only if the store
        // creates it.
        const QString path = dir.filePath(QStringLiteral("config/preferences.json"));
        {
            PreferenceStore store(path);
            QVERIFY(store.writeInt(QStringLiteral("userId"), 42).ok());
            QVERIFY(store.writeText(QStringLiteral("name"), QStringLiteral("Awa")).ok());
            QVERIFY(store.writeBool(QStringLiteral("flag"), true).ok());
        }
        // Only the read and write bits of group and others are in the mask; the owner's bits drop
        // out of the comparison, and execute bits are not tested.
        const auto others
            = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());

        // A fresh store reads the values back with their types; a read with another type fails.
        PreferenceStore reread(path);
        QCOMPARE(reread.readInt(QStringLiteral("userId")).value(), std::optional<qint64>(42));
        QCOMPARE(reread.readText(QStringLiteral("name")).value(),
                 std::optional<QString>(QStringLiteral("Awa")));
        QCOMPARE(reread.readBool(QStringLiteral("flag")).value(), std::optional<bool>(true));
        // A value of another type makes the read fail, while a missing key, checked last, is a
        // successful read of an empty optional. Callers have to tell the two apart.
        QVERIFY(!reread.readText(QStringLiteral("userId")).ok());
        QVERIFY(!reread.readInt(QStringLiteral("name")).ok());
        QVERIFY(!reread.readBool(QStringLiteral("userId")).ok());
        QCOMPARE(reread.readInt(QStringLiteral("missing")).value(), std::optional<qint64>());
    }

    void clearSessionKeepsPositionsAndCopies()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        PrefsService prefs(store);
        // Saving, reading and clearing the session's token are coroutines, so they are run to
        // their end with waitFor(); the user id and the positions are answered directly.
        QVERIFY(QCoro::waitFor(prefs.saveSession(QStringLiteral("42"), 42)).ok());
        QVERIFY(prefs.savePlaybackPosition(7, 61'000).ok());
        QVERIFY(store.writeInt(RentalDownloadService::completionKey(7), 1).ok());
        QVERIFY(store.writeText(RentalDownloadService::titleKey(7), QStringLiteral("T")).ok());
        QCOMPARE(QCoro::waitFor(prefs.getToken()).value(),
                 std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(prefs.getUserId().value(), std::optional<qint64>(42));
        QVERIFY(prefs.isConnected().value());

        QVERIFY(QCoro::waitFor(prefs.clearSession()).ok());
        QCOMPARE(QCoro::waitFor(prefs.getToken()).value(), std::optional<QString>());
        QCOMPARE(prefs.getUserId().value(), std::optional<qint64>());
        QVERIFY(!prefs.isConnected().value());
        // What another run reads from the file.
        PreferenceStore reread(store.filePath());
        // The three keys left are film 7's position, its completion time and its title. A session
        // key left behind would raise the count, even one that the getters above do not look at.
        QCOMPARE(reread.keys().size(), 3);
        QCOMPARE(PrefsService(reread).getPlaybackPosition(7).value(), 61'000);
        // A film without a saved position reads as 0, not as an error.
        QCOMPARE(PrefsService(reread).getPlaybackPosition(8).value(), 0);
        QVERIFY(reread.readInt(RentalDownloadService::completionKey(7)).value().has_value());
    }

    // Positions are kept with the film's length and the moment they were left; a file of an
    // earlier version, with positions alone, still resumes them but lists none.
    void positionsKeepTheirLengthAndMoment()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.json"));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // A film of the service is keyed by its id after "pos_", a local file by its path
            // after "pos_file_". The enclosing block closes the file, so its content is written
            // out before the store reads it.
            earlier.write(R"({"pos_4": 12000, "pos_file_/films/a.mkv": 5000, "userId": 7})");
        }
        PreferenceStore store(path);
        PrefsService prefs(store);
        QCOMPARE(prefs.getPlaybackPosition(4).value(), 12'000);
        QCOMPARE(prefs.playbackPositions(), QList<PlaybackPosition>());

        const QDateTime leftAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000);
        int changes = 0;
        // Each save and each forget is expected to emit once: 2 after the two saves below, then 4
        // after film 9 is saved again and film 4 is forgotten.
        connect(&prefs, &PrefsService::playbackPositionsChanged, this, [&] { ++changes; });
        QVERIFY(prefs.savePlaybackPosition(4, 16'000, 40'000, leftAt).ok());
        QVERIFY(prefs.savePlaybackPosition(9, 3'000, 40'000, leftAt.addSecs(60)).ok());
        QCOMPARE(changes, 2);
        PreferenceStore reread(path);
        QList<PlaybackPosition> listed = PrefsService(reread).playbackPositions();
        // The listing's order is not part of what is tested, so it is sorted by film id to line up
        // with the expected list.
        std::sort(listed.begin(), listed.end(),
                  [](const auto &a, const auto &b) { return a.movieId < b.movieId; });
        QCOMPARE(listed,
                 (QList<PlaybackPosition> {{4, 16'000, 40'000, leftAt},
                                           {9, 3'000, 40'000, leftAt.addSecs(60)}}));

        // Saved again without a length, the film keeps its position but leaves the list.
        QVERIFY(prefs.savePlaybackPosition(9, 4'000).ok());
        QCOMPARE(prefs.getPlaybackPosition(9).value(), 4'000);
        // Film 4 is the one left: saving 9 without a length has to remove the length and moment
        // stored for it earlier, or it would still be listed with old values.
        QCOMPARE(prefs.playbackPositions().size(), 1);
        // Forgotten, it starts from its beginning; the other positions stay.
        QVERIFY(prefs.forgetPlaybackPosition(4).ok());
        QCOMPARE(changes, 4);
        QCOMPARE(prefs.getPlaybackPosition(4).value(), 0);
        QCOMPARE(prefs.playbackPositions(), QList<PlaybackPosition>());
        QCOMPARE(prefs.getPlaybackPosition(QStringLiteral("/films/a.mkv")).value(), 5'000);
        // The exact keys show that nothing stays behind: film 4 has none left, and film 9 has its
        // position alone.
        QCOMPARE(store.keys(), (QStringList {"pos_9", "pos_file_/films/a.mkv", "userId"}));
    }

    void offlineCopyExpiresAfterExactlyThreeDays()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-01T10:00:00"), Qt::ISODate);
        HlsQualityService qualities;
        // The lambda captures now by reference, so each later assignment to now moves the
        // service's clock without any waiting.
        RentalDownloadService rentals(store, qualities, dir.path(), [&] { return now; });
        QVERIFY(
            store.writeInt(RentalDownloadService::completionKey(3), now.toMSecsSinceEpoch()).ok());
        QVERIFY(store.writeText(RentalDownloadService::titleKey(3), QStringLiteral("Film")).ok());
        // Opening a file for writing does not create folders, so this relies on movieDir() having
        // made rentals/3. An empty playlist is enough for the copy to be found.
        QFile playlist(rentals.movieDir(3) + QStringLiteral("/playlist.m3u8"));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.close();

        const auto rental = rentals.getRental(3);
        QVERIFY(rental);
        // Three days are 3 * 86,400 = 259,200 seconds, counted from the completion time stored in
        // the index.
        QCOMPARE(rental->expiresAt(), now.addSecs(259'200));
        QCOMPARE(rental->playlistPath(), dir.path() + QStringLiteral("/rentals/3/playlist.m3u8"));
        // An index of an earlier version, with the title alone: a film for rent, of no known
        // account, every other field empty.
        QCOMPARE(rental->film(),
                 Movie(3, QStringLiteral("Film"), {}, {}, {}, {}, {}, {}, 0.0,
                       QStringLiteral("Location"), {}, {}, {}));
        QCOMPARE(rental->accountId(), 0);

        now = now.addSecs(259'200); // 10:00 three days later: still valid
        QVERIFY(rentals.isAvailable(3));
        QCOMPARE(rentals.listAll().size(), 1);
        // The limit itself still counts as valid: exactly 259,200 seconds after completion the
        // copy is available, and one millisecond later it is not.
        now = now.addMSecs(1);
        QVERIFY(rental->isExpired(now));
        // This question also cleans up: no cleanupExpired() is called here, yet the folder and the
        // index keys must be gone afterwards. Code that asks about an expired copy should expect
        // its files to disappear.
        QVERIFY(!rentals.isAvailable(3));
        QVERIFY(!QDir(dir.path() + QStringLiteral("/rentals/3")).exists());
        QVERIFY(!store.readInt(RentalDownloadService::completionKey(3)).value());
        QVERIFY(!store.readText(RentalDownloadService::titleKey(3)).value());
    }

    void listAllSkipsOddKeysAndCleansUp()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        const QDateTime now = QDateTime::currentDateTime();
        HlsQualityService qualities;
        RentalDownloadService rentals(store, qualities, dir.path(), [&] { return now; });
        // This key begins like a completion key but ends in letters instead of a film id. It must
        // be skipped by the listing and left alone by the cleanup.
        QVERIFY(store.writeInt(QStringLiteral("rental_dl_ts_abc"), now.toMSecsSinceEpoch()).ok());
        QVERIFY(
            store.writeInt(RentalDownloadService::completionKey(1), now.toMSecsSinceEpoch()).ok());
        // Four days old, so past the three-day limit, while film 1 was completed just now.
        QVERIFY(store
                    .writeInt(RentalDownloadService::completionKey(2),
                              now.addDays(-4).toMSecsSinceEpoch())
                    .ok());
        // Called for its effect: it creates the folder whose removal is checked below.
        rentals.movieDir(2);
        rentals.cleanupExpired();
        // Film 1 is the one counted. It has neither a title key nor a playlist here, so listing a
        // copy depends on its completion time and not on those.
        QCOMPARE(rentals.listAll().size(), 1);
        QVERIFY(!QDir(dir.path() + QStringLiteral("/rentals/2")).exists());
        QVERIFY(store.readInt(QStringLiteral("rental_dl_ts_abc")).value().has_value());
    }

    void deleteAndNeverCopied()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("p.json")));
        HlsQualityService qualities;
        RentalDownloadService rentals(store, qualities, dir.path());
        // Never copied: nothing, but an empty folder is left behind.
        QVERIFY(!rentals.getRental(9));
        QVERIFY(QDir(dir.path() + QStringLiteral("/rentals/9")).exists());
        QVERIFY(QDir(dir.path() + QStringLiteral("/rentals/9")).isEmpty());

        // The folder already gone: every key of the index still goes.
        QVERIFY(store.writeInt(RentalDownloadService::completionKey(5), 1).ok());
        QVERIFY(store.writeText(RentalDownloadService::titleKey(5), QStringLiteral("T")).ok());
        QVERIFY(store.writeText(RentalDownloadService::filmKey(5), QStringLiteral("{}")).ok());
        QVERIFY(store.writeInt(RentalDownloadService::accountKey(5), 7).ok());
        // No folder was made for film 5, so the deletion must carry on to the keys without one. A
        // copy is indexed by four of them: completion time, title, film and account.
        rentals.deleteRental(5);
        QVERIFY(!store.readInt(RentalDownloadService::completionKey(5)).value());
        QVERIFY(!store.readText(RentalDownloadService::titleKey(5)).value());
        QVERIFY(!store.readText(RentalDownloadService::filmKey(5)).value());
        QVERIFY(!store.readInt(RentalDownloadService::accountKey(5)).value());
    }

    void decodedImagesAreBoundedByCountAndBytes()
    {
        DecodedImageCache cache;
        // The default budget is 50 * 1024 * 1024 = 52,428,800 bytes, and the cache holds to the
        // count limit alongside it.
        QCOMPARE(cache.maxBytes(), 52'428'800);
        QCOMPARE(cache.maxCount(), 30);
        cache.setLimits(3 * 100 * 100 * 4, 30); // room for three 100x100 images
        cache.insert(QStringLiteral("a"), imageOfBytes(100));
        cache.insert(QStringLiteral("b"), imageOfBytes(100));
        cache.insert(QStringLiteral("c"), imageOfBytes(100));
        // A successful find() changes the order of eviction: from a, b, c, oldest first, it
        // becomes b, c, a.
        QVERIFY(cache.find(QStringLiteral("a"))); // a becomes the most recently used
        // A fourth image would bring the total to 160,000 bytes against a limit of 120,000, so the
        // oldest, b, has to go.
        cache.insert(QStringLiteral("d"), imageOfBytes(100));
        QVERIFY(!cache.find(QStringLiteral("b")));
        QVERIFY(cache.find(QStringLiteral("a")));
        QCOMPARE(cache.count(), 3);
        QCOMPARE(cache.bytes(), 3 * 100 * 100 * 4);

        // Lower limits apply at once, without waiting for an insert. The find() of a above made
        // the order c, d, a, so cutting the count to 2 drops c.
        cache.setLimits(52'428'800, 2);
        QCOMPARE(cache.count(), 2);
        QVERIFY(!cache.find(QStringLiteral("c")));
        // Too big for the whole budget: shown by the caller, never kept.
        cache.setLimits(100, 30);
        // The image's 40,000 bytes exceed the budget of 100 on their own, so evicting others could
        // not make room for it.
        cache.insert(QStringLiteral("huge"), imageOfBytes(100));
        QVERIFY(!cache.find(QStringLiteral("huge")));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
