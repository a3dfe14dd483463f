#include "native_parts.h"

#include "app_folders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>

namespace NativeParts {

void report(const QString &part, const QString &reason)
{
    QTextStream(stderr) << "ZELVANO: " << part << " unavailable: " << reason << '\n';
}

namespace {

void requireFolder(const QString &part, const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        report(part, path.isEmpty() ? QStringLiteral("no such folder") : path);
}

} // namespace

void prepareGraphics()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void registerAll()
{
    requireFolder(QStringLiteral("documents folder"),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    requireFolder(QStringLiteral("preference store"), AppFolders::config());
    requireFolder(QStringLiteral("image cache"), AppFolders::cache());
    requireFolder(QStringLiteral("offline copies"), AppFolders::data());
    if (!QDBusConnection::sessionBus().isConnected())
        report(QStringLiteral("screen wake lock"), QStringLiteral("no session bus"));
}

} // namespace NativeParts
