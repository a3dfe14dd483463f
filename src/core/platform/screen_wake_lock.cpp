#include "screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

ScreenWakeLock::~ScreenWakeLock()
{
    release();
}

void ScreenWakeLock::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        inhibit();
    else
        release();
}

void ScreenWakeLock::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_cookie || m_requesting || !bus.isConnected())
        return;
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QStringLiteral("ZELVANO") << QStringLiteral("Lecture d'une vidéo");
    m_requesting = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        m_requesting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        // Playback may have stopped while the service answered.
        if (!m_active)
            release();
    });
}

void ScreenWakeLock::release()
{
    if (!m_cookie)
        return;
    QDBusMessage message = call(QStringLiteral("UnInhibit"));
    message << *m_cookie;
    m_cookie.reset();
    QDBusConnection::sessionBus().asyncCall(message);
}
