#include "desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace DesktopNotifier {

void notify(const QString &summary)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return;
    QDBusMessage message
        = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                         service, QStringLiteral("Notify"));
    // Application, notification replaced (none), icon, summary, body, actions, hints, and the
    // server's own time-out (-1).
    message << QStringLiteral("ZELVANO") << uint(0) << QStringLiteral("zelvano") << summary
            << QString() << QStringList() << QVariantMap() << -1;
    bus.asyncCall(message);
}

} // namespace DesktopNotifier
