#pragma once

#include <QObject>
#include <QString>

namespace TestSupport {

// A desktop service a test stands in for: an object offered on the session bus under the
// service's name and path, until this goes.
class SessionBusName
{
public:
    SessionBusName(QString service, QString path);
    ~SessionBusName();
    SessionBusName(const SessionBusName &) = delete;
    SessionBusName &operator=(const SessionBusName &) = delete;

    // Offers the object's slots; false when there is no session bus or the name is taken.
    bool offer(QObject *object);

private:
    QString m_service;
    QString m_path;
    bool m_registered = false;
};

} // namespace TestSupport
