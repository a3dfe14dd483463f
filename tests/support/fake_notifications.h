#pragma once

#include "session_bus_name.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport {

// Stands for the desktop's notification service on the session bus, and keeps the summary of
// every notification it is asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // False when there is no session bus or the name is taken.
    bool registerOnSessionBus() { return m_name.offer(this); }

    [[nodiscard]] const QStringList &summaries() const { return m_summaries; }
    [[nodiscard]] const QString &lastApplication() const { return m_application; }
    // The desktop entry the last notification named in its hints.
    [[nodiscard]] const QString &lastDesktopEntry() const { return m_desktopEntry; }

public Q_SLOTS:
    uint Notify(const QString &application, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout);

private:
    QStringList m_summaries;
    QString m_application;
    QString m_desktopEntry;
    SessionBusName m_name {QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications")};
};

} // namespace TestSupport
