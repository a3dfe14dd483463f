#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The origin of a web address (scheme, host and port), for the web views kept to one site.
// Usable from C++ and, as the singleton WebOrigin, from QML.
class WebOrigin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A valid http or https address with a host: what the media and the web pages may fetch.
    Q_INVOKABLE [[nodiscard]] static bool isWebAddress(const QUrl &address);
    // Both addresses valid, with the same scheme, host and port (a missing port being the
    // scheme's own).
    Q_INVOKABLE [[nodiscard]] static bool same(const QUrl &a, const QUrl &b);
    // The host an address leads to, as the user should read it (IDN shown as such).
    Q_INVOKABLE [[nodiscard]] static QString host(const QUrl &address);
};
