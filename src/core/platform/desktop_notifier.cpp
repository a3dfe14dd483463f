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
    // Application, notification replaced (none), icon, summary, body, actions, hints (the
    // desktop entry, so that the desktop files it under the application), and the server's own
    // time-out (-1).
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral("zelvano")}};
    message << QStringLiteral("ZELVANO") << uint(0) << QStringLiteral("zelvano") << summary
            << QString() << QStringList() << hints << -1;
    bus.asyncCall(message);
}

} // namespace DesktopNotifier
