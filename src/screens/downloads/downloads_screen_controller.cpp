#include "downloads_screen_controller.h"

#include "app_context.h"
#include "playback_source.h"
#include "router.h"

#include <QDir>
#include <QFile>

DownloadsScreenController::DownloadsScreenController(QObject *parent)
    : DownloadsScreenController(AppContext::instance()->documentsDir(),
                                *AppContext::instance()->router(), parent)
{ }

DownloadsScreenController::DownloadsScreenController(const QString &documentsDir, Router &router,
                                                     QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_folder(folderPath(documentsDir))
{ }

QString DownloadsScreenController::folderPath(const QString &documentsDir)
{
    return documentsDir + QStringLiteral("/zelvano_downloads");
}

std::optional<QStringList> DownloadsScreenController::listVideos(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    // Name filters would match ".MP4" too on some systems: the extension test is done here.
    QStringList videos;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        if (path.endsWith(QLatin1String(".mp4")) || path.endsWith(QLatin1String(".mkv"))
            || path.endsWith(QLatin1String(".avi")))
            videos.append(path);
    }
    return videos;
}

QString DownloadsScreenController::fileName(const QString &path)
{
    return path.section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' '));
}

void DownloadsScreenController::loadDownloads()
{
    setLoading(true);
    if (auto videos = listVideos(m_folder); videos && *videos != m_files) {
        m_files = std::move(*videos);
        Q_EMIT filesChanged();
    }
    setLoading(false);
}

void DownloadsScreenController::playLocal(const QString &path) const
{
    // The file's own path travels beside the record: its resume position is kept under that
    // path, and a file that is not a film of the catalogue sends no view report.
    m_router.open(QStringLiteral("/player"),
                  QVariant::fromValue(PlaybackSource::downloadedFile(path, fileName(path))));
}

void DownloadsScreenController::deleteFile(const QString &path)
{
    // Only what this screen listed may be deleted through it.
    if (!m_files.contains(path) || !QFile::remove(path))
        return;
    loadDownloads();
}

void DownloadsScreenController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}
