// The application's folders in a home of the test's own: the plain XDG folders, and the move of
// an earlier version's deeper layout into them.

#include "app_folders.h"
#include "hls_quality_service.h"
#include "network_image_provider.h"
#include "preference_store.h"
#include "prefs_service.h"
#include "rental_download_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 copiedFilm = 42;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Preferences as an earlier version wrote them: a session and the index entry of one copy,
// completed an hour ago.
QByteArray formerPreferences()
{
    const qint64 completedAt = QDateTime::currentDateTime().addSecs(-3600).toMSecsSinceEpoch();
    return QStringLiteral(R"({"isConnected": true, "userId": 7, "token": "jeton-7", )"
                          R"("%1": %2, "%3": "Kora"})")
        .arg(RentalDownloadService::completionKey(copiedFilm))
        .arg(completedAt)
        .arg(RentalDownloadService::titleKey(copiedFilm))
        .toUtf8();
}

} // namespace

class TestAppFolders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

    QString home(const QString &path) const { return m_home->filePath(path); }

private Q_SLOTS:
    // A home of its own for each case, as the XDG variables name it.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home(QStringLiteral(".config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home(QStringLiteral(".local/share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home(QStringLiteral(".cache"))));
    }

    void aFreshStartUsesThePlainFolders()
    {
        AppFolders::moveFormerLayout();
        QCOMPARE(PreferenceStore::defaultFilePath(), home(".config/zelvano/preferences.json"));
        QCOMPARE(RentalDownloadService::defaultDataDir(), home(".local/share/zelvano"));
        QCOMPARE(NetworkImageProvider::defaultDiskCacheDir(), home(".cache/zelvano/images"));

        PreferenceStore store;
        QVERIFY(store.writeInt(QStringLiteral("userId"), 7).ok());
        HlsQualityService qualities;
        RentalDownloadService rentals(store, qualities);
        QCOMPARE(rentals.movieDir(copiedFilm), home(".local/share/zelvano/rentals/42"));
        QVERIFY(QFile::exists(home(".config/zelvano/preferences.json")));
        QVERIFY(!QFile::exists(home(".config/zelvano/zelvano")));
        QVERIFY(!QFile::exists(home(".local/share/zelvano/zelvano")));
    }

    void theFormerLayoutIsMovedAndStillRead()
    {
        writeFile(home(".config/zelvano/zelvano/preferences.json"), formerPreferences());
        writeFile(home(".local/share/zelvano/zelvano/rentals/42/playlist.m3u8"), "#EXTM3U\n");
        writeFile(home(".local/share/zelvano/zelvano/rentals/42/seg_000000.ts"), "segment");
        writeFile(home(".cache/zelvano/zelvano/images/data8/poster"), "picture");

        AppFolders::moveFormerLayout();

        for (const char *former :
             {".config/zelvano/zelvano", ".local/share/zelvano/zelvano", ".cache/zelvano/zelvano"})
            QVERIFY2(!QFile::exists(home(former)), former);
        QCOMPARE(readFile(home(".local/share/zelvano/rentals/42/seg_000000.ts")), "segment");
        QCOMPARE(readFile(home(".cache/zelvano/images/data8/poster")), "picture");

        // The session and the copy, as the application reads them from the plain folders.
        PreferenceStore store;
        PrefsService prefs(store);
        QVERIFY(prefs.isConnected().value());
        QCOMPARE(prefs.getUserId().value(), std::optional<qint64>(7));
        QCOMPARE(QCoro::waitFor(prefs.getToken()).value(),
                 std::optional<QString>(QStringLiteral("jeton-7")));
        HlsQualityService qualities;
        RentalDownloadService rentals(store, qualities);
        QVERIFY(rentals.isAvailable(copiedFilm));
        const QList<DownloadedRental> copies = rentals.listAll();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.constFirst().playlistPath(),
                 home(".local/share/zelvano/rentals/42/playlist.m3u8"));
        QCOMPARE(store.readText(RentalDownloadService::titleKey(copiedFilm)).value(),
                 std::optional<QString>(QStringLiteral("Kora")));
    }

    // Once the plain folders are in use, a former folder (an earlier version started again) is
    // neither moved over them nor deleted.
    void aPlainFolderInUseIsLeftAlone()
    {
        writeFile(home(".config/zelvano/preferences.json"), R"({"userId": 8})");
        writeFile(home(".config/zelvano/zelvano/preferences.json"), R"({"userId": 7})");
        writeFile(home(".local/share/zelvano/rentals/1/playlist.m3u8"), "current");
        writeFile(home(".local/share/zelvano/zelvano/rentals/2/playlist.m3u8"), "former");
        // What Qt itself kept under the former names: none of it is mixed into a folder in use.
        writeFile(home(".local/share/zelvano/zelvano/QtWebEngine/Default/state"), "former");

        AppFolders::moveFormerLayout();

        QCOMPARE(readFile(home(".config/zelvano/preferences.json")), R"({"userId": 8})");
        QCOMPARE(readFile(home(".config/zelvano/zelvano/preferences.json")), R"({"userId": 7})");
        QCOMPARE(
            QDir(home(".local/share/zelvano/rentals")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList {"1"});
        QCOMPARE(
            QDir(home(".local/share/zelvano")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList {"rentals", "zelvano"}));
        QCOMPARE(readFile(home(".local/share/zelvano/zelvano/rentals/2/playlist.m3u8")), "former");
    }
};

QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_app_folders.moc"
