/*
 * Matches a ticket with its event and derives the status and the text that the ticket's code
 * carries. sheet() does the main work through findEvent and isDateValid, with the present time
 * passed in; sheetNow and eventLine first convert QML's untyped list and then use the same rules.
 * Nothing is stored between calls.
 */
#include "ticket_format.h"

#include <QRegularExpression>

namespace {

QList<EventItem> eventsOf(const QVariantList &values)
{
    QList<EventItem> events;
    events.reserve(values.size());
    // An entry that is not an EventItem becomes a default one rather than being skipped.
    for (const QVariant &value : values)
        events.append(value.value<EventItem>());
    return events;
}

} // namespace

std::optional<QDateTime> TicketFormat::eventDate(const QString &date)
{
    // The pattern has no end anchor, which lets trailing text through, and parts may be short:
    // "9:5:0" reads as 09:05:00. Ranges are checked below, where month 13 or hour 25 makes the
    // date or time invalid.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]+)-([0-9]+)-([0-9]+) ([0-9]+):([0-9]+):([0-9]+)"));
    const QRegularExpressionMatch match = form.match(date);
    if (!match.hasMatch())
        return std::nullopt;
    const auto part = [&match](int index) { return match.captured(index).toInt(); };
    const QDate day(part(1), part(2), part(3));
    const QTime time(part(4), part(5), part(6));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::LocalTime);
}

bool TicketFormat::isDateValid(const QString &date, const QDateTime &now)
{
    const auto when = eventDate(date);
    return when && *when > now;
}

std::optional<EventItem> TicketFormat::findEvent(const QList<EventItem> &events, qint64 eventId)
{
    const auto found
        = std::find_if(events.cbegin(), events.cend(),
                       [eventId](const EventItem &event) { return event.id == eventId; });
    if (found == events.cend())
        return std::nullopt;
    return *found;
}

TicketSheet TicketFormat::sheet(const TicketItem &ticket, const QList<EventItem> &events,
                                const QDateTime &now)
{
    TicketSheet sheet;
    // The fields are filled in this order because each builds on the one before: event, validity,
    // status, payload.
    sheet.event = findEvent(events, ticket.idEvent);
    sheet.valid = sheet.event && isDateValid(sheet.event->date, now);
    sheet.status = !sheet.event ? QStringLiteral("Inconnu")
        : sheet.valid           ? QStringLiteral("Valide")
                                : QStringLiteral("Expiré");
    // Without an event the payload keeps all its labels, with the date and place left blank.
    const EventItem event = sheet.eventOrEmpty();
    sheet.payload = QStringLiteral("Ticket N°:") + QString::number(ticket.numero)
        + QStringLiteral("\nDate :") + event.date + QStringLiteral("\nLieu :") + event.lieu
        + QStringLiteral("\n ID :") + QString::number(ticket.id) + QStringLiteral("\n Statut :")
        + sheet.status;
    return sheet;
}

QString TicketFormat::eventLine(const TicketItem &ticket, const QVariantList &events)
{
    const auto event = findEvent(eventsOf(events), ticket.idEvent);
    return event ? QStringLiteral("Événement: ") + event->title
                 : QStringLiteral("Événement #") + QString::number(ticket.idEvent);
}

TicketSheet TicketFormat::sheetNow(const TicketItem &ticket, const QVariantList &events)
{
    return sheet(ticket, eventsOf(events), QDateTime::currentDateTime());
}
