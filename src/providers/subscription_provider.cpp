/*
 * Wraps the subscription service's answers as provider fetches: one provider for the prices, and
 * two families that make a fetch per user id. The service is kept by address and not owned, so it
 * must outlive the providers. The three answers differ in shape, so each coroutine does its own
 * conversion to QVariant.
 */
#include "subscription_provider.h"

#include "subscription_service.h"

namespace SubscriptionProviders {

namespace {

// Free coroutines rather than capturing lambdas: their arguments live in the coroutine frame, so
// nothing dangles should the provider go away while a request runs.
QCoro::Task<Result<QVariant>> fetchAmounts(SubscriptionService *service)
{
    co_return QVariant::fromValue(co_await service->getAmounts());
}

QCoro::Task<Result<QVariant>> fetchCurrentPlan(SubscriptionService *service, qint64 userId)
{
    const auto plan = co_await service->getPlanByUser(userId);
    // Having no plan is a successful answer holding an invalid QVariant, not a failure. A reader
    // should test the value's validity rather than look for an error.
    co_return plan ? QVariant(*plan) : QVariant();
}

QCoro::Task<Result<QVariant>> fetchHistory(SubscriptionService *service, qint64 userId)
{
    co_return recordList(co_await service->getSubscriptionsWithPayments(userId));
}

} // namespace

AsyncProvider *amounts(SubscriptionService &service, QObject *parent)
{
    return new AsyncProvider([service = &service] { return fetchAmounts(service); }, parent);
}

ProviderFamily *currentPlan(SubscriptionService &service, QObject *parent)
{
    // The outer lambda only binds the id; the request for the plan starts when the returned fetch
    // is called.
    return new ProviderFamily(
        [service = &service](qint64 userId) -> AsyncProvider::Fetch {
            return [service, userId] { return fetchCurrentPlan(service, userId); };
        },
        parent);
}

ProviderFamily *history(SubscriptionService &service, QObject *parent)
{
    return new ProviderFamily(
        [service = &service](qint64 userId) -> AsyncProvider::Fetch {
            return [service, userId] { return fetchHistory(service, userId); };
        },
        parent);
}

} // namespace SubscriptionProviders
