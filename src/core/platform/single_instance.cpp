#include "single_instance.h"

#include "window_placement.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{ }

SingleInstance::~SingleInstance()
{
    if (!m_owner)
        return;
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    m_bus.unregisterService(QString::fromLatin1(serviceName));
}

SingleInstance::Start SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Start::NoBus;
    const QString name = QString::fromLatin1(serviceName);
    // The object first: a start that finds the name taken calls it at once.
    m_bus.registerObject(QString::fromLatin1(objectPath), this,
                         QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return Start::First;
    }
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    if (!reply.isValid())
        return Start::NoBus;
    // XDG_ACTIVATION_TOKEN under Wayland, DESKTOP_STARTUP_ID under X11.
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(objectPath), name,
                                                       QStringLiteral("Activate"));
    call << token;
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, 5000);
    // A holder that does not answer (stopped in a debugger, hung) leaves this start to run.
    return answer.type() == QDBusMessage::ReplyMessage ? Start::AlreadyRunning : Start::NoBus;
}

void SingleInstance::setWindow(QWindow *window)
{
    m_window = window;
    if (m_pending)
        raise();
}

void SingleInstance::Activate(const QString &activationToken)
{
    // Qt's Wayland backend hands this token over on the next activation request.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    m_pending = true;
    if (m_window)
        raise();
}

void SingleInstance::raise()
{
    m_pending = false;
    WindowPlacement::bringForward(*m_window);
    Q_EMIT activated();
}
