#pragma once

#include "session_bus_name.h"

#include <QList>
#include <QObject>
#include <QString>

namespace TestSupport {

// Stands for the desktop's screen-saver service on the session bus, and counts the requests
// that keep the display awake.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // False when there is no session bus or the name is taken.
    bool registerOnSessionBus() { return m_name.offer(this); }

    // Cookies of the requests not released yet.
    [[nodiscard]] const QList<uint> &held() const { return m_held; }
    [[nodiscard]] int requests() const { return m_requests; }

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason);
    void UnInhibit(uint cookie);

private:
    QList<uint> m_held;
    uint m_next = 0;
    int m_requests = 0;
    SessionBusName m_name {QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("/org/freedesktop/ScreenSaver")};
};

} // namespace TestSupport
