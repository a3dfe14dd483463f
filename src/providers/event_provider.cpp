/*
 * Wraps EventService calls as fetches that yield a QVariant, and gives them to newly made
 * providers. The factories call no fetch themselves. Each fetch keeps the service's bare address,
 * so the service must outlive every provider made here.
 */
#include "event_provider.h"

#include "event_service.h"

namespace EventProviders {

namespace {

// Free coroutines: their arguments live in the coroutine frame (see subscription_provider.cpp).
QCoro::Task<Result<QVariant>> fetchEvents(EventService *service)
{
    co_return recordList(co_await service->getAllEvents());
}

QCoro::Task<Result<QVariant>> fetchTickets(EventService *service, qint64 userId)
{
    co_return recordList(co_await service->getTicketsByUser(userId));
}

QCoro::Task<Result<QVariant>> fetchNotifications(EventService *service)
{
    co_return recordList(co_await service->getAllNotifications());
}

} // namespace

AsyncProvider *events(EventService &service, QObject *parent)
{
    return new AsyncProvider([service = &service] { return fetchEvents(service); }, parent);
}

ProviderFamily *myTickets(EventService &service, QObject *parent)
{
    // Two steps: the family passes a user id to the outer lambda, which returns a fetch with that
    // id bound. Ids 7 and 9 thus give separate fetches, and each can be called again for the same
    // user.
    return new ProviderFamily(
        [service = &service](qint64 userId) -> AsyncProvider::Fetch {
            return [service, userId] { return fetchTickets(service, userId); };
        },
        parent);
}

AsyncProvider *notifications(EventService &service, QObject *parent)
{
    return new AsyncProvider([service = &service] { return fetchNotifications(service); }, parent);
}

} // namespace EventProviders
