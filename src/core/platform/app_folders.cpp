/*
 * Builds the folder paths by adding one fixed name to the generic locations, and lifts the
 * contents of a nested folder of that same name one level up. Asking for a path creates nothing on
 * disk. The move works on each folder separately, so one that is skipped does not hold back the
 * others.
 */
#include "app_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace AppFolders {
namespace {

const QString name = QStringLiteral("zelvano");

QString plain(QStandardPaths::StandardLocation generic)
{
    return QStandardPaths::writableLocation(generic) + QLatin1Char('/') + name;
}

void moveUp(const QString &folder)
{
    QDir plainDir(folder);
    const QString former = plainDir.filePath(name);
    const QDir formerDir(former);
    if (!formerDir.exists())
        return;
    constexpr auto everything
        = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // A plain folder already in use is left as it is, and the former one inside it too.
    if (plainDir.entryList(everything) != QStringList {name})
        return;
    const QStringList entries = formerDir.entryList(everything);
    for (const QString &entry : entries) {
        if (!plainDir.rename(formerDir.filePath(entry), plainDir.filePath(entry)))
            qWarning("ZELVANO: %s stays where it was: it could not be moved to %s",
                     qPrintable(formerDir.filePath(entry)), qPrintable(folder));
    }
    // Removes the nested folder only if it is empty: an entry that could not be moved keeps it in
    // place.
    plainDir.rmdir(name);
}

} // namespace

QString config()
{
    return plain(QStandardPaths::GenericConfigLocation);
}

QString data()
{
    return plain(QStandardPaths::GenericDataLocation);
}

QString cache()
{
    return plain(QStandardPaths::GenericCacheLocation);
}

void moveFormerLayout()
{
    for (const QString &folder : {config(), data(), cache()})
        moveUp(folder);
}

} // namespace AppFolders
