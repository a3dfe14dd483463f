#pragma once

#include "async_provider.h"
#include "provider_family.h"

class EventService;
class QObject;

// The providers of the events, tickets and notifications, made once by the application context.
// Each value is a QVariantList of the records, in the service's order.
namespace EventProviders {

// EventItem: watched by the events screen and by the tickets screen, which finds each ticket's
// event in it.
[[nodiscard]] AsyncProvider *events(EventService &service, QObject *parent);
// By user id: TicketItem.
[[nodiscard]] ProviderFamily *myTickets(EventService &service, QObject *parent);
// NotificationItem, the same for every user.
[[nodiscard]] AsyncProvider *notifications(EventService &service, QObject *parent);

} // namespace EventProviders
