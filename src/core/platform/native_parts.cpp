#include "native_parts.h"

#include "app_folders.h"

#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <mpv/client.h>

namespace NativeParts {
namespace {

void report(const QString &part, const QString &reason)
{
    QTextStream(stderr) << "ZELVANO: " << part << " unavailable: " << reason << '\n';
}

void requireFolder(const QString &part, const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        report(part, path.isEmpty() ? QStringLiteral("no such folder") : path);
}

} // namespace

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

bool initialiseVideoLibrary()
{
    const unsigned long version = mpv_client_api_version();
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        report(QStringLiteral("libmpv"),
               QStringLiteral("client API %1 does not match %2")
                   .arg(version >> 16)
                   .arg(MPV_CLIENT_API_VERSION >> 16));
        return false;
    }
    return true;
}

} // namespace NativeParts
