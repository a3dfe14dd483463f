#pragma once

#include "event_records.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What a ticket's code sheet shows, worked out when it opens.
class TicketSheet
{
    Q_GADGET
    QML_VALUE_TYPE(ticketSheet)
    Q_PROPERTY(bool eventFound READ eventFound CONSTANT)
    Q_PROPERTY(EventItem event READ eventOrEmpty CONSTANT)
    Q_PROPERTY(bool valid MEMBER valid CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString payload MEMBER payload CONSTANT)

public:
    std::optional<EventItem> event;
    bool valid = false;
    // "Valide", "Expiré" or "Inconnu".
    QString status;
    // The text the ticket's code holds.
    QString payload;

    [[nodiscard]] bool eventFound() const { return event.has_value(); }
    [[nodiscard]] EventItem eventOrEmpty() const { return event.value_or(EventItem()); }
};

// The rules of "Mes Tickets": a ticket's event, whether it is still to come, and the text of the
// ticket's code. Usable from C++ and, as the singleton TicketFormat, from QML.
class TicketFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // An event's date, "yyyy-MM-dd HH:mm:ss" in local time, text after the seconds ignored;
    // nullopt when the text has another form or names no real day and time.
    [[nodiscard]] static std::optional<QDateTime> eventDate(const QString &date);
    // Yes when the event's date lies strictly after `now`; no when it is `now` or earlier, or
    // does not read.
    [[nodiscard]] static bool isDateValid(const QString &date, const QDateTime &now);
    // The first event of the list with the ticket's event id.
    [[nodiscard]] static std::optional<EventItem> findEvent(const QList<EventItem> &events,
                                                            qint64 eventId);
    [[nodiscard]] static TicketSheet sheet(const TicketItem &ticket, const QList<EventItem> &events,
                                           const QDateTime &now);

    // For QML: `events` is the events provider's value (a list of EventItem, or nothing yet).
    // The card's event line: "Événement: <title>" when found, "Événement #<id>" otherwise.
    Q_INVOKABLE [[nodiscard]] static QString eventLine(const TicketItem &ticket,
                                                       const QVariantList &events);
    // The sheet at the present moment.
    Q_INVOKABLE [[nodiscard]] static TicketSheet sheetNow(const TicketItem &ticket,
                                                          const QVariantList &events);
};
