/*
 * Fetches three lists as JSON text through the shared client and turns them into typed records.
 * Each request method awaits the text and passes it to its static reader, which needs no client
 * and can be run on any text. The reading is not moved to a worker: it happens on the thread that
 * resumes the coroutine.
 */
#include "event_service.h"

#include "api_client.h"
#include "json_records.h"

EventService::EventService(ApiClient &client)
    : m_client(client)
{ }

QList<EventItem> EventService::readEvents(QByteArrayView answer)
{
    // The helper handles the enclosing object and the array; EventItem::fromJson reads one
    // element.
    return JsonRecords::readMessageArray<EventItem>(answer, &EventItem::fromJson);
}

QList<TicketItem> EventService::readTickets(QByteArrayView answer)
{
    return JsonRecords::readMessageArray<TicketItem>(answer, &TicketItem::fromJson);
}

QList<NotificationItem> EventService::readNotifications(QByteArrayView answer)
{
    return JsonRecords::readMessageArray<NotificationItem>(answer, &NotificationItem::fromJson);
}

QCoro::Task<QList<EventItem>> EventService::getAllEvents()
{
    const auto answer = co_await m_client.getJsonText(QStringLiteral("getAllEvenement"));
    // The text is asked for only after ok().
    co_return answer.ok() ? readEvents(answer.value()) : QList<EventItem>();
}

QCoro::Task<QList<TicketItem>> EventService::getTicketsByUser(qint64 userId)
{
    const FormFields query = {{QStringLiteral("id_compte"), QString::number(userId)}};
    const auto answer = co_await m_client.getJsonText(QStringLiteral("getTicketByCompte"), query);
    co_return answer.ok() ? readTickets(answer.value()) : QList<TicketItem>();
}

QCoro::Task<QList<NotificationItem>> EventService::getAllNotifications()
{
    const auto answer = co_await m_client.getJsonText(QStringLiteral("getAllNotification"));
    co_return answer.ok() ? readNotifications(answer.value()) : QList<NotificationItem>();
}
