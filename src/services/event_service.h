#pragma once

#include "event_records.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QList>

class ApiClient;

// The service's cinema events, the tickets an account bought and the notifications broadcast to
// every user. None of these reports an error: a failed request, text that is not JSON and an
// answer of another shape all read as the empty list.
class EventService
{
public:
    explicit EventService(ApiClient &client);

    QCoro::Task<QList<EventItem>> getAllEvents();
    QCoro::Task<QList<TicketItem>> getTicketsByUser(qint64 userId);
    QCoro::Task<QList<NotificationItem>> getAllNotifications();

    // How each answer is read: { "message": [ ... ] }, one unreadable element emptying the list.
    [[nodiscard]] static QList<EventItem> readEvents(QByteArrayView answer);
    [[nodiscard]] static QList<TicketItem> readTickets(QByteArrayView answer);
    [[nodiscard]] static QList<NotificationItem> readNotifications(QByteArrayView answer);

private:
    ApiClient &m_client;
};
