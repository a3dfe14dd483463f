#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Router;

// The downloads screen: the video files the user put in "<documents>/zelvano_downloads", to play
// or delete. Nothing in the application writes there; offline copies of rented films live
// elsewhere.
class DownloadsScreenController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList files READ files NOTIFY filesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // On the process's documents folder and router, as QML makes it.
    explicit DownloadsScreenController(QObject *parent = nullptr);
    DownloadsScreenController(const QString &documentsDir, Router &router,
                              QObject *parent = nullptr);

    // Full paths of the videos found, by name.
    [[nodiscard]] const QStringList &files() const { return m_files; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }

    // Reads the folder again. A folder that is missing or cannot be read leaves the list as it was.
    Q_INVOKABLE void loadDownloads();
    // Opens the player on the file.
    Q_INVOKABLE void playLocal(const QString &path) const;
    // Deletes one of the listed files (the screen has asked for confirmation), then reads the
    // folder again. A failed deletion is not reported and leaves the list as it was.
    Q_INVOKABLE void deleteFile(const QString &path);

    // The name after the last "/", with every "_" shown as a space; the extension stays.
    Q_INVOKABLE [[nodiscard]] static QString fileName(const QString &path);
    [[nodiscard]] static QString folderPath(const QString &documentsDir);
    // The folder's own video files (".mp4", ".mkv", ".avi", case as written), by name.
    [[nodiscard]] static std::optional<QStringList> listVideos(const QString &folder);

    void classBegin() override { }
    void componentComplete() override { loadDownloads(); }

Q_SIGNALS:
    void filesChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    Router &m_router;
    QString m_folder;
    QStringList m_files;
    bool m_isLoading = true;
};
