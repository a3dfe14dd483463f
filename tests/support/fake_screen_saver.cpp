#include "fake_screen_saver.h"

#include <QDBusConnection>

namespace TestSupport {

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

bool FakeScreenSaver::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_registered = bus.isConnected() && bus.registerService(service)
        && bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
    return m_registered;
}

FakeScreenSaver::~FakeScreenSaver()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(path);
    bus.unregisterService(service);
}

uint FakeScreenSaver::Inhibit(const QString &, const QString &)
{
    ++m_requests;
    m_held.append(++m_next);
    return m_next;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    m_held.removeOne(cookie);
}

} // namespace TestSupport
