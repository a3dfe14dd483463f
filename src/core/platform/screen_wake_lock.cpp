/*
 * Asks the desktop's screen saver service, over the session bus, to keep the display on.
 * setActive() records the wish, inhibit() sends a request whose answer brings a cookie, and
 * release() hands that cookie back. Since the answer comes later, m_requesting marks the wait and
 * m_active is read again when it arrives, so one lock holds at most one cookie.
 */
#include "screen_wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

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
    // A second request during the wait would bring a second cookie and overwrite the first. If the
    // lock is switched off and on again meanwhile, the pending answer serves, as m_active is true
    // once more.
    if (m_cookie || m_requesting || !bus.isConnected())
        return;
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QStringLiteral("ZELVANO") << QStringLiteral("Lecture d'une vidéo");
    m_requesting = true;
    // The answer may come after this lock is gone: the watcher lives on its own until then, so
    // that the display is never left held.
    auto *watcher
        = new QDBusPendingCallWatcher(bus.asyncCall(message), QCoreApplication::instance());
    QPointer<ScreenWakeLock> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [self](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (self)
                    self->m_requesting = false;
                if (reply.isError())
                    return;
                // The destructor had no cookie to give back while the answer was pending, so it is
                // given back here.
                if (!self) {
                    unInhibit(reply.value());
                    return;
                }
                self->m_cookie = reply.value();
                // Playback may have stopped while the service answered.
                if (!self->m_active)
                    self->release();
            });
}

void ScreenWakeLock::release()
{
    // Also the case while an answer is awaited: the handler in inhibit() calls this again once the
    // cookie is stored.
    if (!m_cookie)
        return;
    unInhibit(*m_cookie);
    m_cookie.reset();
}

void ScreenWakeLock::unInhibit(uint cookie)
{
    QDBusMessage message = call(QStringLiteral("UnInhibit"));
    message << cookie;
    QDBusConnection::sessionBus().asyncCall(message);
}
