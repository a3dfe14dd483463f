#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class JsonReader;

// One cinema event of the service.
class EventItem
{
    Q_GADGET
    QML_VALUE_TYPE(eventItem)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString date MEMBER date CONSTANT)
    Q_PROPERTY(QString lieu MEMBER lieu CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(qint64 total MEMBER total CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)
    Q_PROPERTY(QString annonce MEMBER annonce CONSTANT)

public:
    qint64 id = 0;
    // As the service writes it ("yyyy-MM-dd HH:mm:ss").
    QString date;
    QString lieu;
    QString title;
    QString content;
    // One ticket, FCFA.
    double price = 0.0;
    // Places offered.
    qint64 total = 0;
    // File names under the event picture and trailer addresses; no trailer when empty.
    QString image;
    QString annonce;

    // nullopt when the value is not an object or a text member holds another type.
    [[nodiscard]] static std::optional<EventItem> fromJson(JsonReader &json);

    friend bool operator==(const EventItem &, const EventItem &) = default;
};

// One ticket the user bought.
class TicketItem
{
    Q_GADGET
    QML_VALUE_TYPE(ticketItem)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 idEvent MEMBER idEvent CONSTANT)
    Q_PROPERTY(qint64 numero MEMBER numero CONSTANT)

public:
    qint64 id = 0;
    qint64 idEvent = 0;
    // The number shown to the user and encoded in the ticket's code.
    qint64 numero = 0;

    [[nodiscard]] static std::optional<TicketItem> fromJson(JsonReader &json);

    friend bool operator==(const TicketItem &, const TicketItem &) = default;
};

// One notification the service broadcasts to every user.
class NotificationItem
{
    Q_GADGET
    QML_VALUE_TYPE(notificationItem)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString date MEMBER date CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)

public:
    QString title;
    // As the service writes it, shown unchanged.
    QString date;
    QString content;

    [[nodiscard]] static std::optional<NotificationItem> fromJson(JsonReader &json);

    friend bool operator==(const NotificationItem &, const NotificationItem &) = default;
};

Q_DECLARE_METATYPE(EventItem)
Q_DECLARE_METATYPE(TicketItem)
Q_DECLARE_METATYPE(NotificationItem)
