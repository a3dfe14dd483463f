/*
 * Claims a service name on the session bus and exports one object under it, withdrawing both on
 * destruction after a successful offer.
 */
#include "session_bus_name.h"

#include <QDBusConnection>

namespace TestSupport {

SessionBusName::SessionBusName(QString service, QString path)
    : m_service(std::move(service))
    , m_path(std::move(path))
{ }

SessionBusName::~SessionBusName()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(m_path);
    bus.unregisterService(m_service);
}

bool SessionBusName::offer(QObject *object)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The steps stop at the first failure, so a taken name exports no object.
    m_registered = bus.isConnected() && bus.registerService(m_service)
        && bus.registerObject(m_path, object, QDBusConnection::ExportAllSlots);
    return m_registered;
}

} // namespace TestSupport
